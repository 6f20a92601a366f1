#ifdef __EMSCRIPTEN__
// In the browser a save is the localStorage item named by the path; each
// item is set whole, so a write needs no temporary copy.
#include <ctime>

#include "platform/host/save_file.h"
#include "platform/host/web_storage.h"

namespace eng::save_file {

bool NameBelongsToTheGame() { return true; }

void RemoveStaleTemporaries(const std::string&) {}

ReadResult Read(const std::string& path, std::string& text, std::string&) {
  return WebStorage::Get(path, text) ? ReadResult::Read : ReadResult::Missing;
}

bool KeepAside(const std::string& path, const std::string& text, std::string& asideName, std::string& why) {
  const std::string stem = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string taken;
  asideName = stem;
  for (int n = 1; WebStorage::Get(asideName, taken); ++n) asideName = stem + "-" + std::to_string(n);
  if (WebStorage::Set(asideName, text)) return true;
  why = "the browser refused to store a copy";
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
