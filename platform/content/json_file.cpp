#include "platform/content/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/excerpt.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

// Escapes in one pass over the original characters, so an escape just written is not escaped
// again: "a/b~c" becomes "a~1b~0c".
std::string JsonPointerToken(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

namespace {

// Builds the document the way nlohmann's own DOM builder does, keeping the
// path of open containers so that a problem can name its JSON pointer.
class CheckedDomBuilder final : public nlohmann::json_sax<json> {
 public:
  CheckedDomBuilder(json& root, int maxDepth, std::vector<JsonFileProblem>& problems)
      : _root(root), _maxDepth(maxDepth), _problems(problems) {}

  bool null() override { return Put(json(nullptr)); }
  bool boolean(bool v) override { return Put(json(v)); }
  bool number_integer(number_integer_t v) override { return Put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Put(json(v)); }
  bool string(string_t& v) override { return Put(json(std::move(v))); }
  bool binary(binary_t& v) override { return Put(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Frame& f = _open.back();
    // Tested before the value arrives, because Slot then finds the existing entry and the new
    // value overwrites it. Parsing goes on, so several repeated keys are each reported.
    if (f.value->contains(k))
      _problems.push_back({Here() + "/" + JsonPointerToken(k),
                           "each key once in its object (\"" + Excerpt(k) + "\" is written again here)"});
    f.key = std::move(k);
    return true;
  }

  bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& e) override {
    _problems.push_back({"", "valid JSON (" + Reason(e.what(), lastToken) + ")"});
    return false;
  }

 private:
  struct Frame {
    // Points at the root or into the parent container. It stays valid because the parent gets no
    // new element until this container is closed.
    json* value;
    std::string token;  // this container's step in the JSON pointer
    std::string key;    // for an object: the key of the value to come
  };

  std::string Here() const {
    std::string p;
    // Skips frame 0, the root, whose token is empty: with "children" and then its element 2 open,
    // the result is "/children/2".
    for (size_t i = 1; i < _open.size(); ++i) p += "/" + _open[i].token;
    return p;
  }

  // Where the next value goes, and its pointer token.
  json* Slot(std::string& token) {
    if (_open.empty()) return &_root;
    Frame& f = _open.back();
    if (f.value->is_array()) {
      token = std::to_string(f.value->size());
      f.value->push_back(nullptr);
      return &f.value->back();
    }
    token = JsonPointerToken(f.key);
    return &(*f.value)[f.key];
  }

  bool Put(json v) {
    std::string token;
    *Slot(token) = std::move(v);
    return true;
  }

  bool Open(json container) {
    // Counts the containers already open, so with a limit of 64 the 65th nested one is refused.
    // Its token is worked out here without Slot, which would add an entry to the parent.
    if (static_cast<int>(_open.size()) >= _maxDepth) {
      std::string token;
      if (!_open.empty()) token = _open.back().value->is_array() ? std::to_string(_open.back().value->size())
                                                                 : JsonPointerToken(_open.back().key);
      _problems.push_back({Here() + (_open.empty() ? "" : "/" + token),
                           "lists and objects nested at most " + std::to_string(_maxDepth) +
                               " deep (this one is deeper)"});
      return false;
    }
    std::string token;
    json* slot = Slot(token);
    *slot = std::move(container);
    _open.push_back({slot, std::move(token), {}});
    return true;
  }

  bool Close() {
    _open.pop_back();
    return true;
  }

  // The parser's own words without its prefix, with the token it stopped at
  // quoted short (a 50 MB literal would otherwise land in the message whole).
  static std::string Reason(const std::string& what, const std::string& lastToken) {
    std::string text = what;
    if (size_t at = text.find("parse error "); at != std::string::npos) text = text.substr(at + 12);
    if (size_t read = text.find("; last read: '"); read != std::string::npos) {
      // Searched from the end, and accepted only after the token, because the quoted token may
      // itself contain these words.
      size_t expected = text.rfind("; expected ");
      std::string tail = expected != std::string::npos && expected > read ? Excerpt(text.substr(expected), 80) : "";
      text = text.substr(0, read) + "; last read: '" + Excerpt(lastToken, 30) + "'" + tail;
    }
    return Excerpt(text, 240);
  }

  json& _root;
  int _maxDepth;
  std::vector<JsonFileProblem>& _problems;
  std::vector<Frame> _open;
};

std::string SizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadContentFile(const std::string& path, size_t maxBytes, std::string& text, std::string& expected) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    expected = "a readable file (there is none)";
    return false;
  }
  // Looked at before it is opened: opening a pipe waits for a writer, and a
  // device may never end.
  if (!fs::is_regular_file(status)) {
    expected = "a regular file (this is a folder, a pipe or a device)";
    return false;
  }
  // Should the path turn into something else after the look, these flags
  // keep the opening from waiting; the look is made again on what was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    expected = std::string("a readable file (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    expected = "a regular file (this is a folder, a pipe or a device)";
  } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    expected = "a file of at most " + SizeText(maxBytes) + " (this one has " + std::to_string(st.st_size) + " bytes)";
    ok = false;
  } else {
    // Read to the end, but never past the limit, whatever the size said.
    text.clear();
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        expected = "a readable file (reading it failed)";
        ok = false;
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > maxBytes) {
        expected = "a file of at most " + SizeText(maxBytes) + " (this one grew past it while it was read)";
        ok = false;
        break;
      }
    }
  }
  close(fd);
  return ok;
}

bool ParseJsonFile(std::string_view text, int maxDepth, json& out, std::vector<JsonFileProblem>& problems) {
  // The document starts afresh, but `problems` is only appended to, so entries from an earlier
  // call stay in it.
  out = json();
  CheckedDomBuilder builder(out, maxDepth, problems);
  return json::sax_parse(text, &builder);
}

}  // namespace eng
