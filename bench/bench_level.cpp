// A whole level played headless by the autoplayer at 1/60 s frames: how many
// simulated frames a second of real time buys, and the process's peak memory.
#include <benchmark/benchmark.h>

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

}  // namespace
