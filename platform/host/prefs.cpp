#include "platform/host/prefs.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/host/device.h"
#include "platform/host/save_file.h"

namespace eng {

namespace {

using Values = std::map<std::string, int32_t, std::less<>>;

struct Store {
  std::string path;     // empty: memory only
  Values values;
  bool dirty = false;    // changed since the last write
  bool failing = false;  // the last write failed and was warned about
  bool stopNextWrite = false;
  int64_t writes = 0;
};
Store& S() {
  static Store s;
  return s;
}

// What a file's text is, before any parsing: a save is a JSON object, so it
// starts with "{"; an empty file is a save with nothing in it yet.
enum class TextKind { Blank, Save, NotASave };

TextKind KindOfText(const std::string& text) {
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // an editor's byte-order mark
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i == text.size()) return TextKind::Blank;
  return text[i] == '{' ? TextKind::Save : TextKind::NotASave;
}

struct ParsedSave {
  bool parsed = false;
  std::string why;                   // when not parsed
  Values values;                     // the entries that read as 32-bit integers
  std::vector<std::string> dropped;  // the others, each with what is wrong with it
};

ParsedSave Parse(const std::string& text) {
  ParsedSave out;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    out.why = "not JSON";
    return out;
  }
  if (!j.is_object()) {
    out.why = "not a JSON object";
    return out;
  }
  out.parsed = true;
  for (auto& [k, v] : j.items()) {
    const std::string name = "\"" + k + "\"";
    if (!v.is_number_integer()) {
      out.dropped.push_back(name + " (not a whole number)");
      continue;
    }
    // Unsigned numbers past INT64_MAX would wrap to negatives as int64.
    bool tooBig = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX);
    auto n = v.get<int64_t>();
    if (tooBig || n < INT32_MIN || n > INT32_MAX) {
      out.dropped.push_back(name + " (out of the 32-bit range)");
      continue;
    }
    out.values[k] = static_cast<int32_t>(n);
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::string Serialize(const Values& values) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) j[k] = v;
  return j.dump(2) + "\n";
}

bool Refuse(const std::string& problem, std::string* out) {
  if (out) *out = problem;
  else Log::Error(problem);
  return false;
}

// A save with something wrong in it: a copy of the file as it was is kept
// aside first, then the save is rewritten with what could be kept. With no
// copy, nothing is written to it at all this run.
void Repair(const std::string& path, const std::string& text, const ParsedSave& save) {
  const std::string what = save.parsed ? "has entries that are not 32-bit integers: " + Joined(save.dropped)
                                       : "is unreadable (" + save.why + ")";
  std::string aside, why;
  S().values = save.values;
  if (!save_file::KeepAside(path, text, aside, why)) {
    Log::Warning("Prefs: " + path + " " + what + ", and no copy of it could be kept aside (" + why +
                 "); it is left as it is and this run's progress is kept in memory only");
    S().path.clear();
    return;
  }
  if (save.parsed)
    Log::Warning("Prefs: " + path + " " + what + "; they are dropped, the rest is kept, and the file as it was is in " +
                 aside);
  else
    Log::Warning("Prefs: " + path + " " + what + ", the file as it was is in " + aside + "; using defaults");
  S().dirty = true;
  Prefs::Flush();
}

}  // namespace

std::string Prefs::DefaultPath() { return Application::persistentDataPath() + "/prefs.json"; }

const std::string& Prefs::Path() { return S().path; }

bool Prefs::Open(const std::string& path, std::string* problem) {
  OpenInMemory();
  std::string text, why;
  switch (save_file::Read(path, text, why)) {
    case save_file::ReadResult::Missing:
      S().path = path;
      save_file::RemoveStaleTemporaries(path);
      return true;
    case save_file::ReadResult::SetupProblem:
      return Refuse("Prefs: " + why, problem);
    case save_file::ReadResult::Read:
      break;
  }
  const TextKind kind = KindOfText(text);
  if (kind == TextKind::NotASave && !save_file::NameBelongsToTheGame())
    return Refuse("Prefs: " + path + " does not hold a save (a save is a JSON object of whole numbers); it is left as it is",
                  problem);
  S().path = path;
  save_file::RemoveStaleTemporaries(path);
  if (kind == TextKind::Blank) return true;
  ParsedSave save = Parse(text);
  if (save.parsed && save.dropped.empty()) S().values = std::move(save.values);
  else Repair(path, text, save);
  return true;
}

void Prefs::OpenInMemory() {
  Flush();  // the store being left keeps what it was told
  Store& s = S();
  s.path.clear();
  s.values.clear();
  s.dirty = false;
  s.failing = false;
}

bool Prefs::Flush() {
  Store& s = S();
  if (!s.dirty) return true;
  if (s.path.empty()) {
    s.dirty = false;
    return true;
  }
  const bool stop = s.stopNextWrite;
  s.stopNextWrite = false;
  std::string why;
  if (save_file::Replace(s.path, Serialize(s.values), stop, why)) {
    s.dirty = false;
    s.failing = false;
    ++s.writes;
    return true;
  }
  if (stop) {  // a pretend crash: what it cut short is lost, as a real one would lose it
    s.dirty = false;
    return false;
  }
  if (!s.failing)
    Log::Warning("Prefs: cannot save to " + s.path + " (" + why +
                 "); progress is kept in memory and saving is tried again while the game runs");
  s.failing = true;
  return false;
}

void PrefsModule::EndFrame() {
  if (!Prefs::HasUnsavedChanges()) return;
  const double now = Time::unscaledTimePrecise();
  if (now < _retryAt) return;
  _retryAt = Prefs::Flush() ? 0 : now + RETRY_SECONDS;
}

bool Prefs::HasUnsavedChanges() { return S().dirty; }

int64_t Prefs::WriteCount() { return S().writes; }

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) {
  auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(std::string_view key, int32_t value) {
  auto it = S().values.find(key);
  if (it != S().values.end() && it->second == value) return;  // nothing new to keep
  if (it != S().values.end()) it->second = value;
  else S().values.emplace(std::string(key), value);
  S().dirty = true;
}

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

void Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return;
  S().values.erase(it);
  S().dirty = true;
}

void Prefs::DeleteAll() {
  if (S().values.empty()) return;
  S().values.clear();
  S().dirty = true;
}

void Prefs::FailNextWriteBeforeRenameForTest() { S().stopNextWrite = true; }

}  // namespace eng
