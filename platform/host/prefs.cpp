#include "platform/host/prefs.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/host/device.h"
#ifdef __EMSCRIPTEN__
#include "platform/host/web_storage.h"
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {
struct Store {
  std::string path;  // empty: memory only
  std::map<std::string, int32_t, std::less<>> values;
  bool failNextWrite = false;
};
Store& S() {
  static Store s;
  return s;
}

// Moves an unreadable file out of the way so the next write cannot destroy
// what a person might still want to recover by hand. False when it could
// not be kept aside: then it stays where it is, and nothing may write there.
std::string AsideName(const std::string& path, int n) {
  std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  return n == 0 ? aside : aside + "-" + std::to_string(n);
}

#ifdef __EMSCRIPTEN__
// In the browser the "file" is the localStorage item named by the path,
// holding the same JSON text. The copy is made and checked inside the page
// (the item may be megabytes, or hold NUL characters), and the original goes
// only once its copy is stored.
bool SetAside(const std::string& path, const std::string& why) {
  std::string aside = AsideName(path, 0);
  for (int n = 1; WebStorage::Has(aside); ++n) aside = AsideName(path, n);
  if (!WebStorage::Copy(path, aside)) {
    Log::Warning("Prefs: " + path + " is unreadable (" + why + ") and the browser has no room for a copy; it is left as it is, and progress is kept in memory only until it can be moved aside");
    return false;
  }
  WebStorage::Remove(path);
  Log::Warning("Prefs: " + path + " is unreadable (" + why + "), moved to " + aside + "; using defaults");
  return true;
}
#else
bool SetAside(const std::string& path, const std::string& why) {
  std::string aside = AsideName(path, 0);
  for (int n = 1; fs::exists(aside); ++n) aside = AsideName(path, n);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    Log::Warning("Prefs: " + path + " is unreadable (" + why + ") and cannot be moved aside (" + ec.message() + "); it is left as it is, and progress is kept in memory only");
    return false;
  }
  Log::Warning("Prefs: " + path + " is unreadable (" + why + "), moved to " + aside + "; using defaults");
  return true;
}
#endif

bool ParseInto(const std::string& text, std::map<std::string, int32_t, std::less<>>& out, std::string& why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) { why = "not JSON"; return false; }
  if (!j.is_object()) { why = "not a JSON object"; return false; }
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer()) { why = "value of \"" + k + "\" is not an integer"; return false; }
    // Unsigned numbers past INT64_MAX would wrap to negatives as int64.
    bool tooBig = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX);
    auto n = v.get<int64_t>();
    if (tooBig || n < INT32_MIN || n > INT32_MAX) { why = "value of \"" + k + "\" is out of range"; return false; }
    out[k] = static_cast<int32_t>(n);
  }
  return true;
}
}  // namespace

std::string Prefs::DefaultPath() { return Application::persistentDataPath() + "/prefs.json"; }

const std::string& Prefs::Path() { return S().path; }

void Prefs::Open(const std::string& path) {
  S().path = path;
  S().values.clear();
  Load();
}

void Prefs::OpenInMemory() {
  S().path.clear();
  S().values.clear();
}

void Prefs::Load() {
  const std::string path = S().path;
  // An unreadable store that could not be moved aside is never written over.
  auto setAside = [&](const std::string& why) {
    if (!SetAside(path, why)) S().path.clear();
  };
  std::string text;
#ifdef __EMSCRIPTEN__
  if (!WebStorage::Get(path, text)) return;
#else
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) { setAside("cannot be opened"); return; }
  std::stringstream ss;
  ss << in.rdbuf();
  in.close();
  text = ss.str();
#endif
  std::map<std::string, int32_t, std::less<>> values;
  std::string why;
  if (!ParseInto(text, values, why)) { setAside(why); return; }
  S().values = std::move(values);
}

bool Prefs::Write() {
  Store& s = S();
  if (s.path.empty()) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : s.values) j[k] = v;
  std::string text = j.dump(2) + "\n";

#ifdef __EMSCRIPTEN__
  if (WebStorage::Set(s.path, text)) return true;
  Log::Warning("Prefs: the browser refused to store " + s.path + "; the change is kept in memory only");
  return false;
#else
  fs::path target(s.path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = s.path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) { Log::Warning("Prefs: cannot write " + tmp + "; the change is kept in memory only"); return false; }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  std::fclose(f);
  if (s.failNextWrite) {  // simulated crash: the temporary file is left behind
    s.failNextWrite = false;
    return false;
  }
  if (!ok) { Log::Warning("Prefs: writing " + tmp + " failed; the change is kept in memory only"); return false; }
  fs::rename(tmp, target, ec);
  if (ec) { Log::Warning("Prefs: cannot replace " + s.path + " (" + ec.message() + ")"); return false; }
  return true;
#endif
}

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) {
  auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(std::string_view key, int32_t value) {
  auto it = S().values.find(key);
  if (it != S().values.end() && it->second == value) return;  // nothing new to keep
  S().values[std::string(key)] = value;
  Write();
}

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

void Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return;
  S().values.erase(it);
  Write();
}

void Prefs::DeleteAll() {
  S().values.clear();
  Write();
}

void Prefs::FailNextWriteBeforeRenameForTest() { S().failNextWrite = true; }

}  // namespace eng
