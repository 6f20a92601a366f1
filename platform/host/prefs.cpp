#include "platform/core/engine.h"
#include "platform/host/prefs.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/host/device.h"
#include "platform/host/save_file.h"
#include "platform/host/save_writer.h"

namespace eng {

namespace {

using Values = SaveWriter::Values;

struct Range {
  int32_t min = INT32_MIN;
  int32_t max = INT32_MAX;
};

}  // namespace

// One save: the values, where they go and how their writes stand.
struct PrefsStore {
  std::string path;  // as it was named; empty: memory only
  std::string file;  // what is written: the path, or the file its link led to at Open
  Values values;
  bool dirty = false;    // changed since the last copy was handed over or written
  bool failing = false;  // the last write failed and was warned about
  bool stopNextWrite = false;
  // The latest copy handed to the writer whose outcome is not yet known
  // (0: none), and whether it was a pretend crash.
  uint64_t pending = 0;
  bool pendingStops = false;
  bool failureToReport = false;  // a write failed since CollectWrites last said so
  std::unique_ptr<SaveWriter> writer;  // while the store is an engine's
};

namespace {

using Store = PrefsStore;

// The save in use: the current engine's (its PrefsModule's), else the
// process's, which the next PrefsModule made takes over.
Store& OutsideEngines() {
  static Store s;
  return s;
}
Store& S() {
  if (Engine::HasCurrent())
    if (PrefsModule* m = Engine::Current().GetModule<PrefsModule>()) return m->store();
  return OutsideEngines();
}

// The keys the game declares are the game's, the same for every save.
std::map<std::string, Range, std::less<>>& Declared() {
  static std::map<std::string, Range, std::less<>> declared;
  return declared;
}
int64_t g_handed = 0;  // copies handed to any writer since the process started

std::string WithoutByteOrderMark(const std::string& text) {
  return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;  // an editor's byte-order mark
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A number past every double ("1e400") stops the JSON parser outright, which
// would cost a save all its entries for one bad one: such numbers become
// null, a value like any other that is not a whole number.
std::string WithoutHugeNumbers(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      inString = c == '"';
      out += c;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos) ++end;
    const std::string number = text.substr(i, end - i);
    out += std::isinf(std::strtod(number.c_str(), nullptr)) ? "null" : number;
    i = end - 1;
  }
  return out;
}

struct ParsedSave {
  bool parsed = false;
  std::string why;                   // when not parsed
  bool hasDeclaredKey = false;       // one of the game's own keys is there
  bool empty = false;                // {}
  Values values;                     // the entries that can be kept
  std::vector<std::string> dropped;  // the others, each with what is wrong with it
};

ParsedSave Parse(const std::string& text) {
  ParsedSave out;
  nlohmann::json j = nlohmann::json::parse(WithoutHugeNumbers(text), nullptr, false);
  if (j.is_discarded()) {
    out.why = "not JSON";
    return out;
  }
  if (!j.is_object()) {
    out.why = "not a JSON object";
    return out;
  }
  out.parsed = true;
  out.empty = j.empty();
  const auto& declared = Declared();
  for (auto& [k, v] : j.items()) {
    const std::string name = "\"" + k + "\"";
    auto range = declared.find(k);
    if (range != declared.end()) out.hasDeclaredKey = true;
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
    if (range != declared.end() && (n < range->second.min || n > range->second.max)) {
      out.dropped.push_back(name + " (" + std::to_string(n) + " is outside " + std::to_string(range->second.min) +
                            " to " + std::to_string(range->second.max) + ")");
      continue;
    }
    out.values[k] = static_cast<int32_t>(n);
  }
  return out;
}

// A file the player named is taken as a save only when it is one: an empty
// object, or an object holding one of the game's own keys (any object while
// the game has declared none).
bool LooksLikeASave(const ParsedSave& save, std::string& why) {
  if (!save.parsed) {
    why = "a save is a JSON object of whole numbers; this is " + save.why;
    return false;
  }
  if (save.empty || save.hasDeclaredKey || Declared().empty()) return true;
  std::string keys;
  for (auto& [k, range] : Declared()) keys += (keys.empty() ? "" : ", ") + k;
  why = "a save holds the game's own keys (" + keys + "); this JSON object has none of them";
  return false;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

bool Refuse(const std::string& problem, std::string* out) {
  if (out) *out = problem;
  else Log::Error(problem);
  return false;
}

void WarnOnce(Store& s, const std::string& why) {
  if (!s.failing)
    Log::Warning("Prefs: cannot save to " + s.path + " (" + why +
                 "); progress is kept in memory and saving is tried again while the game runs");
  s.failing = true;
}

// A save with something wrong in it: a copy of the file as it was is kept
// aside first, then the save is rewritten with what could be kept. With no
// copy, nothing is written to it at all this run.
void Repair(const std::string& path, const std::string& text, const ParsedSave& save) {
  const std::string what = save.parsed ? "has entries it cannot use: " + Joined(save.dropped)
                                       : "is unreadable (" + save.why + ")";
  std::string aside, why;
  S().values = save.values;
  if (!save_file::KeepAside(path, text, aside, why)) {
    Log::Warning("Prefs: " + path + " " + what + ", and no copy of it could be kept aside (" + why +
                 "); it is left as it is and this run's progress is kept in memory only");
    S().path.clear();
    S().file.clear();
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

void Prefs::DeclareKey(std::string_view key, int32_t min, int32_t max) { Declared()[std::string(key)] = {min, max}; }

void Prefs::ForgetDeclaredKeys() { Declared().clear(); }

bool Prefs::Open(const std::string& path, std::string* problem, SaveOwner owner) {
  OpenInMemory();
  std::string text, file, why;
  switch (save_file::Read(path, text, file, why)) {
    case save_file::ReadResult::Missing:
      S().path = path;
      S().file = file;
      save_file::RemoveStaleTemporaries(file);
      return true;
    case save_file::ReadResult::SetupProblem:
      return Refuse("Prefs: " + why, problem);
    case save_file::ReadResult::Read:
      break;
  }
  const std::string json = WithoutByteOrderMark(text);
  ParsedSave save;
  if (!IsBlank(json)) {
    save = Parse(json);
    const bool gameOwns = owner == SaveOwner::Game || save_file::NameBelongsToTheGame();
    if (!gameOwns && !LooksLikeASave(save, why))
      return Refuse("Prefs: " + path + " does not hold a save (" + why + "); it is left as it is", problem);
  }
  S().path = path;
  S().file = file;
  save_file::RemoveStaleTemporaries(file);
  if (IsBlank(json)) return true;
  if (save.parsed && save.dropped.empty()) S().values = std::move(save.values);
  else Repair(path, text, save);
  return true;
}

void Prefs::OpenInMemory() {
  Flush();  // the store being left keeps what it was told
  Store& s = S();
  s.path.clear();
  s.file.clear();
  s.values.clear();
  s.dirty = false;
  s.failing = false;
  s.failureToReport = false;
}

namespace {

// Takes in what the writer did with the latest copy, once it is done.
void TakeOutcome(Store& s) {
  if (!s.writer || s.pending == 0) return;
  const SaveWriter::Outcome o = s.writer->Latest();
  if (o.number < s.pending) return;  // still under way; an older failure is made good by it
  s.pending = 0;
  if (o.ok) {
    s.failing = false;
    return;
  }
  s.failureToReport = true;
  if (s.pendingStops) return;  // a pretend crash loses what it cut short
  s.dirty = true;              // the values in memory are at least as new as the ones lost
  WarnOnce(s, o.why);
}

void WaitForStoreWrites(Store& s) {
  if (s.writer) s.writer->Wait();
  TakeOutcome(s);
}

bool FlushStore(Store& s) {
  WaitForStoreWrites(s);
  if (!s.dirty) return true;
  if (s.path.empty()) {
    s.dirty = false;
    return true;
  }
  const bool stop = s.stopNextWrite;
  s.stopNextWrite = false;
  const SaveWriter::Outcome o = SaveWriter::Write({s.file, s.values, stop, 0});
  if (o.ok) {
    s.dirty = false;
    s.failing = false;
    return true;
  }
  if (stop) {  // a pretend crash: what it cut short is lost, as a real one would lose it
    s.dirty = false;
    return false;
  }
  WarnOnce(s, o.why);
  return false;
}

bool HandToWriter(Store& s) {
  if (!s.dirty) return false;
  if (s.path.empty()) {
    s.dirty = false;
    return false;
  }
  if (!s.writer) {
    FlushStore(s);
    return true;
  }
  s.pendingStops = s.stopNextWrite;
  s.stopNextWrite = false;
  s.pending = s.writer->Hand(s.file, s.values, s.pendingStops);
  s.dirty = false;
  ++g_handed;
  return true;
}

bool CollectStoreWrites(Store& s) {
  TakeOutcome(s);
  const bool failed = s.failureToReport;
  s.failureToReport = false;
  return failed;
}

}  // namespace

bool Prefs::Flush() { return FlushStore(S()); }

bool Prefs::SaveInBackground() { return HandToWriter(S()); }

bool Prefs::CollectWrites() { return CollectStoreWrites(S()); }

void Prefs::WaitForWrites() { WaitForStoreWrites(S()); }

bool Prefs::HasUnsavedChanges() { return S().dirty || S().pending != 0; }

int64_t Prefs::WriteCount() { return SaveWriter::Written(); }

int64_t Prefs::HandedCount() { return g_handed; }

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

void Prefs::HoldWritesForTest(bool held) {
  if (S().writer) S().writer->Hold(held);
}

// ---- The module ---------------------------------------------------------------------------

PrefsModule::PrefsModule() : _store(std::make_unique<PrefsStore>()) {
  // The save opened before the engine (a host opens it first) becomes this engine's.
  Store& before = OutsideEngines();
  WaitForStoreWrites(before);
  *_store = std::move(before);
  before = Store{};
  _store->writer = std::make_unique<SaveWriter>();
}

PrefsModule::~PrefsModule() {
  FlushStore(*_store);  // waits for the writer, then writes what is still unsaved
  _store->writer.reset();
}

void PrefsModule::EndFrame() {
  const double now = Time::unscaledTimePrecise();
  if (CollectStoreWrites(*_store)) _retryAt = now + RETRY_SECONDS;
  if (now < _retryAt) return;
  HandToWriter(*_store);
}

}  // namespace eng
