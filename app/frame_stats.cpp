/*
 * Sorts each frame time into a fixed histogram as it arrives, with the count, sum and worst kept
 * exactly beside it. Percentiles are worked out only when asked for, by walking the steps from the
 * fastest up.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

FrameStats::FrameStats() : _steps(STEPS, 0) {}

void FrameStats::Add(double seconds) {
  if (!(seconds >= 0)) seconds = 0;  // a clock that stepped back (or NaN) counts as an instant frame
  // Truncation picks the step: 0.01675 s lands in step 167, which spans 16.7 to 16.8 ms.
  auto step = static_cast<int64_t>(seconds / STEP_SECONDS);
  ++_steps[static_cast<size_t>(std::clamp<int64_t>(step, 0, STEPS - 1))];
  ++_count;
  _sum += seconds;
  _worst = std::max(_worst, seconds);
}

double FrameStats::PercentileSeconds(double fraction) const {
  if (_count == 0) return 0;
  // Rounded up to a whole frame: 0.99 of 150 frames is 148.5, so 149 must lie within the result.
  auto wanted = static_cast<int64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(_count)));
  // For a fraction of 0, a target of no frames would be met by the first step even when it is
  // empty.
  wanted = std::max<int64_t>(wanted, 1);
  int64_t seen = 0;
  for (int i = 0; i < STEPS; ++i) {
    seen += _steps[static_cast<size_t>(i)];
    if (seen < wanted) continue;
    // The last step also holds everything slower: only the worst frame bounds it.
    return i == STEPS - 1 ? _worst : std::min(static_cast<double>(i + 1) * STEP_SECONDS, _worst);
  }
  return _worst;
}

std::string FrameStats::Line(const std::string& what) const {
  char text[160];
  // A long `what` is cut to fit the buffer, and the figures after it are lost first.
  std::snprintf(text, sizeof text, "%s: frames %lld, mean %.1f ms, 99th percentile %.1f ms, worst %.1f ms",
                what.c_str(), static_cast<long long>(_count), MeanSeconds() * 1e3, PercentileSeconds(0.99) * 1e3,
                WorstSeconds() * 1e3);
  return text;
}

std::string TickLine(const eng::TickClock& clock) {
  char text[160];
  std::snprintf(text, sizeof text, "ticks %lld, dropped %lld (%.2f s the game fell behind)",
                static_cast<long long>(clock.ticksRun()), static_cast<long long>(clock.droppedTicks()),
                clock.droppedSeconds());
  return text;
}
