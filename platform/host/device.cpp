/*
 * Keeps two process-wide sets of values, one about the machine and one about the program, and
 * answers questions from them. Each set is made on first use with its defaults; setters overwrite
 * single fields and Reset assigns a fresh set. Folder paths are worked out from the current
 * product name at each call, except a data path that was set.
 */
#include "platform/host/device.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/utsname.h>
#endif

namespace eng {

namespace {
std::string MachineOperatingSystem() {
#if defined(__unix__) || defined(__APPLE__)
  utsname u{};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
#endif
#if defined(_WIN32)
  return "Windows";
#else
  return "Unknown";
#endif
}

// A folder name from a product name: lower case, letters and digits only.
std::string FolderNameOf(const std::string& productName) {
  // The casts matter because isalnum and tolower are undefined for negative char values. "My Game
  // 2!" becomes "mygame2".
  std::string out;
  for (char c : productName)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out.empty() ? std::string("game") : out;
}

std::string UserDataFolder(const std::string& productName) {
  const std::string folder = FolderNameOf(productName);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/" + folder;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/" + folder;
  // With an error_code a failed lookup does not throw. The product's folder name is not appended
  // in this last case.
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : cwd;
}

constexpr RuntimePlatform BUILD_PLATFORM =
#if defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__EMSCRIPTEN__)
    RuntimePlatform::WebGLPlayer;
#elif defined(_WIN32)
    RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    RuntimePlatform::OSXPlayer;
#else
    RuntimePlatform::LinuxPlayer;
#endif

struct SystemValues {
  std::string operatingSystem = MachineOperatingSystem();
  std::string deviceModel = "PC";
};
SystemValues& System() {
  static SystemValues v;
  return v;
}

struct ApplicationValues {
  std::string productName = "Game";
  std::string dataPath;  // empty: derived from the product name
  RuntimePlatform platform = BUILD_PLATFORM;
};
ApplicationValues& App() {
  static ApplicationValues v;
  return v;
}
}  // namespace

const std::string& SystemInfo::operatingSystem() { return System().operatingSystem; }
void SystemInfo::SetOperatingSystem(std::string text) { System().operatingSystem = std::move(text); }
const std::string& SystemInfo::deviceModel() { return System().deviceModel; }
void SystemInfo::SetDeviceModel(std::string text) { System().deviceModel = std::move(text); }
// Building new values asks the machine again. The assignment keeps the same object, so references
// returned earlier stay valid and show the new text.
void SystemInfo::Reset() { System() = SystemValues{}; }

std::string Application::persistentDataPath() { return UserDataFolder(App().productName); }
std::string Application::dataPath() {
  // With HOME=/home/u, no XDG_DATA_HOME and the name "Game", the derived path is
  // "/home/u/.local/share/game/Assets".
  return App().dataPath.empty() ? persistentDataPath() + "/Assets" : App().dataPath;
}
void Application::SetDataPath(std::string path) { App().dataPath = std::move(path); }
const std::string& Application::productName() { return App().productName; }
void Application::SetProductName(std::string name) { App().productName = std::move(name); }
RuntimePlatform Application::platform() { return App().platform; }
void Application::SetPlatform(RuntimePlatform p) { App().platform = p; }

// No build starts as an editor, so this is false until SetPlatform picks one.
bool Application::isEditor() {
  switch (App().platform) {
    case RuntimePlatform::LinuxEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
      return true;
    default:
      return false;
  }
}

// The product name returns to "Game" too, which moves the derived paths until it is set again.
void Application::Reset() { App() = ApplicationValues{}; }

}  // namespace eng
