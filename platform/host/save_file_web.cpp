#ifdef __EMSCRIPTEN__
// In the browser a save is the localStorage item named by the path; each
// item is set whole, so a write needs no temporary copy.
#include <ctime>

#include "platform/host/save_file.h"
#include "platform/host/web_storage.h"

namespace eng::save_file {

bool NameBelongsToTheGame() { return true; }

void RemoveStaleTemporaries(const std::string&) {}

ReadResult Read(const std::string& path, std::string& text, std::string& file, std::string&) {
  file = path;
  return WebStorage::Get(path, text) ? ReadResult::Read : ReadResult::Missing;
}

// The copy is made, and read back, inside the page: the item may be
// megabytes, or hold NUL characters that a C string would cut it at.
bool KeepAside(const std::string& path, const std::string&, std::string& asideName, std::string& why) {
  const std::string stem = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  asideName = stem;
  for (int n = 1; WebStorage::Has(asideName); ++n) asideName = stem + "-" + std::to_string(n);
  if (WebStorage::Copy(path, asideName)) return true;
  why = "the browser has no room for a copy";
  return false;
}

bool Replace(const std::string& path, const std::string& text, bool stopBeforeRename, std::string& why) {
  if (stopBeforeRename) {
    why = "stopped before the write";
    return false;
  }
  if (WebStorage::Set(path, text)) return true;
  why = "the browser refused to store it";
  return false;
}

}  // namespace eng::save_file
#endif
