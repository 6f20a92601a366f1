// The screen-shape classifier, and whether the game runs in the authoring tool.
#pragma once

#include <cstdint>

enum class DeviceType : int32_t { iPad = 0, Normal = 1, AndroidNarrow = 2, iPhoneX = 3, SuperNarrow = 4 };

class DeviceInfo {
 public:
  // From the screen's height-to-width ratio.
  static DeviceType CurrentDevice();
  static DeviceType Classify(int width, int height);
  static bool IsEditor();
};
