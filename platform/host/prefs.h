// The preference store: 32-bit integers by string key, kept in a small JSON
// file so values survive a restart.
//
// Changes are kept in memory at once and written at the end of the frame
// (PrefsModule), however many a frame makes, so a frame waits for the disk
// at most once. Each write is atomic (a temporary file of its own, synced,
// renamed over the save, the folder synced): a crash at any moment leaves the
// last or the previous complete save, and two games sharing one save never
// see a half-written one.
//
// Only a regular file that holds a save is read, kept aside or written. A
// path that is anything else (a folder, a device, a pipe, a file of other
// text, one that cannot be read or is read-only) is a setup problem: Open
// says so and leaves it alone. In a save, every entry that reads as a 32-bit
// integer is kept; others are dropped and named once, after a copy of the
// file is kept aside under a new name. A save that does not parse at all is
// kept aside the same way and the store starts empty (callers see their
// defaults). A save that cannot be written is warned about once, not at every
// change.
//
// In the browser build the "file" is the page's localStorage item named by
// the path, holding the same JSON text (see web_storage.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace eng {

class Prefs {
 public:
  // Uses the save at `path` (created by the first write) and loads what it
  // holds; writes what the store in use before still had to write. False on a
  // setup problem: `problem` (or, without one, the log) names the path and
  // what is wrong, and the store keeps values in memory only.
  static bool Open(const std::string& path, std::string* problem = nullptr);
  // Keeps values in memory only (the default until Open is called).
  static void OpenInMemory();
  // The per-user default location: prefs.json in the game's own data folder
  // (Application::persistentDataPath()).
  static std::string DefaultPath();
  // The save in use; empty when values are kept in memory only.
  static const std::string& Path();

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the values as they stand if any changed since the last write.
  // False when the write failed (warned about once until a write works
  // again); the values stay unsaved, so the next Flush tries again even when
  // nothing changed in between.
  static bool Flush();
  // Values changed since the last write.
  static bool HasUnsavedChanges();
  // Writes that reached the save since the process started (tests, benchmarks).
  static int64_t WriteCount();

  // Test hook: the next write stops just before the rename, as a crash would.
  static void FailNextWriteBeforeRenameForTest();
};

// Writes the preference store once at the end of every frame, from the values
// as that frame left them. While the save cannot be written it tries again
// at most once a second (of unscaled game time), so a failing disk does not
// cost every frame a write; the last try is made when the engine goes.
class PrefsModule : public EngineModule {
 public:
  static constexpr double RETRY_SECONDS = 1.0;
  ~PrefsModule() override { Prefs::Flush(); }
  void EndFrame() override;

 private:
  double _retryAt = 0;  // unscaled seconds; writes wait until then after a failure
};

}  // namespace eng
