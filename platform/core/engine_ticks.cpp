/*
 * Turns drawn frames' real time into whole ticks, counting in integers; blend gives the share left
 * over.
 */
#include "platform/core/engine_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

int TickClock::Advance(double seconds) {
  // Past a year a frame is no frame (and would overflow the count).
  constexpr double MAX_FRAME_SECONDS = 365.0 * 24 * 3600;
  if (std::isfinite(seconds) && seconds > 0 && seconds < MAX_FRAME_SECONDS)
    _time += std::llround(seconds * TICKS_PER_SECOND * STEPS_PER_TICK);
  int64_t due = _time / STEPS_PER_TICK - _due;
  if (due <= 0) return 0;
  due = std::min<int64_t>(due, INT32_MAX);
  // With a limit of 8, a first frame of 0.35 s makes 21 ticks due: _due takes all 21, so the 13
  // dropped never come due again.
  _due += due;
  if (_maxTicks > 0 && due > _maxTicks) {
    _dropped += due - _maxTicks;
    due = _maxTicks;
  }
  return static_cast<int>(due);
}

float TickClock::blend() const {
  const int64_t past = std::clamp<int64_t>(_time - _due * STEPS_PER_TICK, 0, STEPS_PER_TICK);
  return static_cast<float>(past) / static_cast<float>(STEPS_PER_TICK);
}

}  // namespace eng
