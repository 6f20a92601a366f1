/*
 * Sorts a screen into a shape class by height over width; a landscape screen, with a ratio below
 * 1, comes out as Normal.
 */
#include "game/devtools/device_info.h"

#include "platform/host/device.h"
#include "platform/input/input.h"

DeviceType DeviceInfo::CurrentDevice() { return Classify(eng::Screen::width(), eng::Screen::height()); }

DeviceType DeviceInfo::Classify(int width, int height) {
  // A width of zero or less is answered here, before it can divide.
  if (width <= 0) return DeviceType::Normal;
  float r = static_cast<float>(height) / static_cast<float>(width);
  // Strict bounds: a ratio exactly on a boundary falls through to Normal.
  if (r > 1.3f && r < 1.4f) return DeviceType::iPad;
  if (r > 1.7f && r < 1.8f) return DeviceType::Normal;
  if (r > 1.8f && r < 2.1f) return DeviceType::AndroidNarrow;
  // 1080 by 2340 gives about 2.17 and lands here; 1080 by 1920 gives about 1.78, Normal.
  if (r > 2.1f && r < 2.2f) return DeviceType::iPhoneX;
  if (r > 2.2f) return DeviceType::SuperNarrow;
  return DeviceType::Normal;
}

bool DeviceInfo::IsEditor() {
  switch (eng::Application::platform()) {
    case eng::RuntimePlatform::WindowsEditor:
    case eng::RuntimePlatform::OSXEditor:
    case eng::RuntimePlatform::LinuxEditor: return true;
    default: return false;
  }
}
