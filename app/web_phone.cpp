#include "app/web_phone.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/browser_android_bridge.h"
#include "platform/host/device.h"

// Browsers without vibration (desktops, iOS) lack navigator.vibrate; some
// refuse it until the page has been touched. Either way the game goes on.
EM_JS(void, twotone_vibrate, (const int32_t* pattern, int count), {
  if (typeof navigator.vibrate !== "function") return;
  var times = [];
  for (var i = 0; i < count; ++i) times.push(HEAP32[(pattern >> 2) + i]);
  try {
    navigator.vibrate(times.length ? times : 0);
  } catch (e) {
  }
});

namespace {
void Vibrate(const std::vector<int64_t>& pattern) {
  static std::vector<int32_t> times;
  times.clear();
  for (int64_t t : pattern) times.push_back(static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
  twotone_vibrate(times.data(), static_cast<int>(times.size()));
}
}  // namespace

eng::AndroidBridge& InstallWebPhone() {
  static eng::BrowserAndroidBridge phone(Vibrate);
  eng::AndroidBridge::SetCurrent(&phone);
  eng::SystemInfo::SetOperatingSystem(WEB_OPERATING_SYSTEM);
  eng::Application::SetPlatform(eng::RuntimePlatform::WebGLPlayer);
  return phone;
}
