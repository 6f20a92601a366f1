// A long game: the autoplayer plays 200 rounds in one process at 1/60 s
// frames. What one round leaves behind (effects, objects, memory) would make
// later rounds slower and the process bigger; the counters show the mean
// time of a frame (the thread's CPU time, steadier than the clock on a busy
// machine) and the resident memory at rounds 1, 100 and 200.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "platform/core/log.h"

namespace {

constexpr int ROUNDS = 200;
constexpr int REPORTED[] = {1, 100, 200};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A field of /proc/self/status in kB (Linux), 0 where unknown.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

void BM_TwoHundredRounds(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const std::string prefs = (std::filesystem::temp_directory_path() / "twotone-bench-long-prefs.json").string();
  for (auto _ : state) {
    std::remove(prefs.c_str());
    GameSession runner;
    RunOptions o;
    o.contentDir = TWOTONE_CONTENT_DIR;
    o.prefsFile = prefs;
    o.bot = true;
    o.rounds = ROUNDS;
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) {
      state.SkipWithError("content did not load");
      return;
    }
    std::ostringstream out;
    // A round's frames: from the frame after the previous decision to its own.
    double roundSeconds = 0;
    int64_t roundFrames = 0;
    size_t decided = 0;
    while (!runner.Finished()) {
      const double begin = ThreadCpuSeconds();
      runner.StepFrame(o.frameTime, out);
      roundSeconds += ThreadCpuSeconds() - begin;
      ++roundFrames;
      if (runner.Rounds().size() == decided) continue;
      decided = runner.Rounds().size();
      for (int reported : REPORTED) {
        if (static_cast<int>(decided) != reported) continue;
        const std::string round = "round" + std::to_string(reported);
        state.counters[round + "_level"] = runner.Rounds().back().level;
        state.counters[round + "_frame_us"] = 1e6 * roundSeconds / static_cast<double>(roundFrames);
        state.counters[round + "_rss_MB"] = static_cast<double>(StatusKb("VmRSS")) / 1024.0;
      }
      roundSeconds = 0;
      roundFrames = 0;
    }
    state.counters["rounds"] = static_cast<double>(decided);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(StatusKb("VmHWM")) / 1024.0;
  std::remove(prefs.c_str());
}
BENCHMARK(BM_TwoHundredRounds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
