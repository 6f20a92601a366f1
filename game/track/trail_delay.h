// How many recorded steps a trail link holds back: its delay time over the
// frame time measured when the link is filled.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/time.h"

inline int32_t TrailDelaySteps(float delayTime) {
  float frame = eng::Time::deltaTime();
  // Before the first frame, or with time frozen, there is no frame time to
  // divide by; one physics step stands in for it.
  if (frame <= 0) frame = eng::Time::fixedDeltaTime();
  float steps = std::floor(delayTime / frame);
  return steps > 0 ? static_cast<int32_t>(steps) : 0;
}
