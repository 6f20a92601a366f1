// A whole level played headless by the autoplayer at 1/60 s frames: how many
// simulated frames a second of real time buys, and the process's peak memory.
// BM_WorstFrameWithSaves plays level 1 and its win into level 2 saving to a
// real file, and reports the slowest frame that saved beside the slowest
// that did not, and how many saves a frame made at most (one: the changes of
// a frame are written together at its end).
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
#include "platform/host/prefs.h"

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
  double worstSaving = 0, worstOther = 0;
  int64_t writes = 0, mostInAFrame = 0;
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
      const int64_t writesBefore = eng::Prefs::WriteCount();
      auto start = std::chrono::steady_clock::now();
      runner.StepFrame(o.frameTime, out);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const int64_t written = eng::Prefs::WriteCount() - writesBefore;
      (written > 0 ? worstSaving : worstOther) = std::max(written > 0 ? worstSaving : worstOther, ms);
      mostInAFrame = std::max(mostInAFrame, written);
      writes += written;
    }
  }
  // The slowest frame that saved against the slowest that did not: what
  // saving adds to a frame on this disk.
  state.counters["worst_saving_frame_ms"] = worstSaving;
  state.counters["worst_other_frame_ms"] = worstOther;
  state.counters["saves_per_run"] = static_cast<double>(writes) / static_cast<double>(state.iterations());
  state.counters["most_saves_in_a_frame"] = static_cast<double>(mostInAFrame);
  fs::remove_all(dir);
}
BENCHMARK(BM_WorstFrameWithSaves)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
