// A whole level played headless by the autoplayer at 1/60 s frames: how many
// simulated frames a second of real time buys, and the process's peak memory.
// BM_WorstFrameWithSaves plays the same level saving to a real file and
// reports its slowest frame: every coin and level change reaches the disk,
// and a frame must not wait for the disk more than once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "platform/core/log.h"

namespace {

// Peak resident set size in kB (Linux), 0 where unknown.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BM_WholeLevelWithBot(benchmark::State& state) {
  eng::Log::SetEcho(false);
  std::string prefs = (std::filesystem::temp_directory_path() / "twotone-bench-prefs.json").string();
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream(prefs) << "{\"CUR_LEVEL\": " << state.range(0) << "}\n";
    }
    HeadlessRunner runner;
    RunOptions o;
    o.contentDir = TWOTONE_CONTENT_DIR;
    o.prefsFile = prefs;
    o.bot = true;
    o.rounds = 1;
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) {
      state.SkipWithError("content did not load");
      return;
    }
    std::ostringstream out;
    state.ResumeTiming();
    runner.Run(out);
    frames += runner.FramesRun();
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
  std::remove(prefs.c_str());
}
BENCHMARK(BM_WholeLevelWithBot)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_WorstFrameWithSaves(benchmark::State& state) {
  eng::Log::SetEcho(false);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "twotone-bench-saves";
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.json").string();
  double worstMs = 0, totalMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(prefs) << "{\"CUR_LEVEL\": " << state.range(0) << "}\n";
    HeadlessRunner runner;
    RunOptions o;
    o.contentDir = TWOTONE_CONTENT_DIR;
    o.prefsFile = prefs;
    o.bot = true;
    o.rounds = 2;  // the win's NEXT press saves the level as well
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) {
      state.SkipWithError("content did not load");
      return;
    }
    std::ostringstream out;
    state.ResumeTiming();
    while (!runner.Finished()) {
      auto start = std::chrono::steady_clock::now();
      runner.StepFrame(o.frameTime, out);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worstMs = std::max(worstMs, ms);
      totalMs += ms;
      ++frames;
    }
  }
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["mean_frame_ms"] = frames ? totalMs / static_cast<double>(frames) : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_WorstFrameWithSaves)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
