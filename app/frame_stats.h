// Frame times of a run, for `--stats`: how many frames, their mean, the 99th
// percentile and the worst one. Kept as a histogram of 0.1 ms steps, so a
// frame's record allocates nothing however long the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine_ticks.h"

class FrameStats {
 public:
  FrameStats();

  void Add(double seconds);

  int64_t Count() const { return _count; }
  double MeanSeconds() const { return _count ? _sum / static_cast<double>(_count) : 0; }
  double WorstSeconds() const { return _worst; }
  // The time that `fraction` (0..1) of the frames stay within, to the 0.1 ms
  // step above it (never past the worst frame).
  double PercentileSeconds(double fraction) const;

  // "frames 1200, mean 16.7 ms, 99th percentile 18.2 ms, worst 33.4 ms", after `what`.
  std::string Line(const std::string& what) const;

 private:
  static constexpr double STEP_SECONDS = 1e-4;
  static constexpr int STEPS = 10000;  // up to 1 s; slower frames count in the last step
  std::vector<int64_t> _steps;
  int64_t _count = 0;
  double _sum = 0;
  double _worst = 0;
};

// "ticks 2570, dropped 12 (0.20 s the game fell behind)": the ticks a window
// or the page ran and those it dropped for frames that held more than it runs.
std::string TickLine(const eng::TickClock& clock);
