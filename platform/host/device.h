// What the game may ask about the machine and the program: the operating
// system and device model texts, where the program keeps its data, its name
// and the platform it was built for. Tests set the values they need.
#pragma once

#include <string>

namespace eng {

class SystemInfo {
 public:
  // The operating system as the device describes it. On Android this reads
  // like "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)"; elsewhere
  // the kernel's name and release, such as "Linux 6.1.0-18-amd64".
  static const std::string& operatingSystem();
  static void SetOperatingSystem(std::string text);
  // The device's model ("PC" on desktops; "iPad8,1", "SM-G960F" on phones).
  static const std::string& deviceModel();
  static void SetDeviceModel(std::string text);
  // Back to the values this machine reports.
  static void Reset();
};

enum class RuntimePlatform {
  LinuxPlayer,
  LinuxEditor,
  WindowsPlayer,
  WindowsEditor,
  OSXPlayer,
  OSXEditor,
  WebGLPlayer,
  Android,
  IPhonePlayer,
};

class Application {
 public:
  // The game's own data folder: $XDG_DATA_HOME/<product> (or
  // ~/.local/share/<product>; the working directory when neither is known),
  // <product> being the product name in lower case without spaces.
  static std::string persistentDataPath();
  // Where the game's data lives, shaped like the authoring tool's project
  // path: "<persistentDataPath>/Assets". Code that strips "/Assets" from it
  // therefore lands in the game's own data folder.
  static std::string dataPath();
  static void SetDataPath(std::string path);
  // The game's name, which the app sets at start-up ("Game" until then).
  static const std::string& productName();
  static void SetProductName(std::string name);
  // The platform this build runs on (settable for tests).
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  // Running inside the authoring tool (any *Editor platform).
  static bool isEditor();
  // Back to this build's own values.
  static void Reset();
};

}  // namespace eng
