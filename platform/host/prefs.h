// The preference store: 32-bit integers by string key, kept in a small JSON
// file so values survive a restart.
//
// Changes are kept in memory at once and saved at the end of the frame
// (PrefsModule), however many a frame makes. The frame only hands a copy of
// the values to the store's writer thread (save_writer.h) and goes on: the
// write, its sync to the disk and the rename happen off the frame, the
// newest copy replaces one still waiting, and the engine's end waits for the
// last write. Each write is atomic (a temporary file of its own, synced,
// renamed over the save, the folder synced): a crash at any moment leaves the
// last or the previous complete save, and two games sharing one save never
// see a half-written one.
//
// Only a regular file that holds a save is read, kept aside or written. A
// path that is anything else (a folder, a device, a pipe, one that cannot be
// read or is read-only, a link to nothing) is a setup problem: Open says so
// and leaves it alone. A link is followed once, at Open; the writer never
// writes through a link it did not find then. What a file must hold depends
// on whose path it is (SaveOwner): a path the player named is a save only
// when it is empty, {} or a JSON object holding one of the game's declared
// keys, and anything else is refused untouched; the game's own save, when it
// does not parse or is not an object, is kept aside under a new name and the
// store starts empty (callers see their defaults). In a save, every entry
// that reads as a 32-bit integer inside its key's declared range is kept;
// others are dropped and named once, after a copy of the file is kept aside.
// A save that cannot be written is warned about once, not at every change.
//
// In the browser build the "file" is the page's localStorage item named by
// the path, holding the same JSON text (see web_storage.h); it is always the
// game's own.
//
// Every engine with a PrefsModule has a save of its own, which Prefs reaches
// while that engine is current; two games side by side keep their own
// saves. A save opened outside any engine's (a host opens it before it makes
// its engine) is the process's, and the next PrefsModule made takes it over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine_module.h"

namespace eng {

// Whose path a save is.
enum class SaveOwner : uint8_t {
  Named,  // named by the player (--prefs): taken only when it looks like a save
  Game,   // the game's own place (DefaultPath): a damaged save there is the game's to mend
};

struct PrefsStore;  // one save: its values, its file and its writes

class Prefs {
 public:
  // Uses the save at `path` (created by the first write) and loads what it
  // holds; writes what the store in use before still had to write. False on a
  // setup problem: `problem` (or, without one, the log) names the path and
  // what is wrong, and the store keeps values in memory only.
  static bool Open(const std::string& path, std::string* problem = nullptr, SaveOwner owner = SaveOwner::Named);
  // Keeps values in memory only (the default until Open is called).
  static void OpenInMemory();
  // The per-user default location: prefs.json in the game's own data folder
  // (Application::persistentDataPath()).
  static std::string DefaultPath();
  // The save in use; empty when values are kept in memory only.
  static const std::string& Path();

  // ---- The keys the game keeps, declared before Open
  // A declared key's entry outside min..max is a bad entry (dropped and
  // named). Once any key is declared, a file the player names must hold one
  // of them (or nothing) to count as a save.
  static void DeclareKey(std::string_view key, int32_t min = INT32_MIN, int32_t max = INT32_MAX);
  static void ForgetDeclaredKeys();  // tests

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the values as they stand, here and now (after the writer has
  // finished what it was handed), if any changed since the last write.
  // False when the write failed (warned about once until a write works
  // again); the values stay unsaved, so the next Flush tries again even when
  // nothing changed in between.
  static bool Flush();
  // Hands the values to the writer thread if any changed since the last
  // write, and returns at once (what PrefsModule does at a frame's end).
  // False when nothing was handed over.
  static bool SaveInBackground();
  // Waits for the writer, then takes in what its writes came to (a failed
  // one makes the values unsaved again and is warned about once).
  static void WaitForWrites();
  // Takes in what the writer has done, without waiting: true when a write
  // handed over has failed since the last call. Called at each frame's end.
  static bool CollectWrites();
  // Values changed since the last write that is known to have worked
  // (a write still under way counts as not yet saved).
  static bool HasUnsavedChanges();
  // Writes that reached the save since the process started (tests, benchmarks).
  static int64_t WriteCount();
  // Copies handed to the writer since the process started (benchmarks).
  static int64_t HandedCount();

  // Test hook: the next write stops just before the rename, as a crash would.
  static void FailNextWriteBeforeRenameForTest();
  // Test hook: while held, the writer thread writes nothing, as a stalled
  // disk would (a waiting copy is still replaced by a newer one).
  static void HoldWritesForTest(bool held);
};

// One engine's save, written once at the end of every frame, from the values
// as that frame left them, through the save's own writer thread (started
// and ended with the module). While the save cannot be written it tries
// again at most once a second (of unscaled game time), so a failing disk
// does not cost every frame a write; the last try is made, and waited for,
// when the engine goes.
class PrefsModule : public EngineModule {
 public:
  static constexpr double RETRY_SECONDS = 1.0;
  PrefsModule();
  ~PrefsModule() override;
  void EndFrame() override;
  // This engine's save.
  PrefsStore& store() { return *_store; }

 private:
  std::unique_ptr<PrefsStore> _store;
  double _retryAt = 0;  // unscaled seconds; writes wait until then after a failure
};

}  // namespace eng
