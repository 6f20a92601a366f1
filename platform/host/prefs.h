// The preference store: 32-bit integers by string key, kept in a small JSON
// file so values survive a restart.
//
// Every change is written through at once, atomically (temporary file, flush,
// rename), so a crash mid-write leaves the previous file whole. A file that
// cannot be read or parsed is moved aside under a new name, the problem is
// logged, and the store starts empty (callers see their defaults).
//
// In the browser build the "file" is the page's localStorage item named by
// the path, holding the same JSON text (see web_storage.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace eng {

class Prefs {
 public:
  // Uses the file at `path` (created on first write). Loads what it holds.
  static void Open(const std::string& path);
  // Keeps values in memory only (the default until Open is called).
  static void OpenInMemory();
  // The per-user default location: prefs.json in the game's own data folder
  // (Application::persistentDataPath()).
  static std::string DefaultPath();
  static const std::string& Path();

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Test hook: the next write stops just before the rename, as a crash would.
  static void FailNextWriteBeforeRenameForTest();

 private:
  static void Load();
  static bool Write();
};

}  // namespace eng
