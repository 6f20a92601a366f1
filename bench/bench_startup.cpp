// Start-up, by the wall clock:
//
//   ./build/release/bench/bench_startup
//
//   BM_ContentLoad           reading and checking the content folder into
//                            templates (no scene yet)
//   BM_SetupToFirstFrame     in this process: content, scene, managers and
//                            the first frame, as the headless game does them
//   BM_ProcessToFirstFrame   the game itself started as a new process,
//                            headless, playing one frame and exiting
//   BM_ProcessWithoutFrames  the same with no frame: what the first frame adds
//                            is the difference
//
// Save files go to a RAM disk (/dev/shm when there is one).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/content_types.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string RamPrefs() {
  std::error_code e;
  std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", e) ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
  return (folder / "twotone-bench-startup-prefs.json").string();
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_ContentLoad(benchmark::State& state) {
  eng::Log::SetEcho(false);
  for (auto _ : state) {
    eng::Engine engine;
    const auto start = Clock::now();
    RegisterGameContent(engine);
    eng::ContentLoader loader(engine.scene());
    loader.Load(TWOTONE_CONTENT_DIR);
    state.SetIterationTime(Since(start));
    if (!loader.Problems().empty()) state.SkipWithError("content has problems");
  }
}

void BM_SetupToFirstFrame(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const std::string prefs = RamPrefs();
  for (auto _ : state) {
    std::filesystem::remove(prefs);
    const auto start = Clock::now();
    GameSession runner;
    RunOptions o;
    o.contentDir = TWOTONE_CONTENT_DIR;
    o.prefsFile = prefs;
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) {
      state.SkipWithError("content did not load");
      break;
    }
    std::ostringstream out;
    runner.StepFrame(o.frameTime, out);
    state.SetIterationTime(Since(start));
  }
  std::filesystem::remove(prefs);
}

// Runs the game binary with `frames` frames; false when it did not exit cleanly.
bool RunGame(const std::string& prefs, int frames) {
  std::vector<std::string> args = {TWOTONE_APP,   "--headless", "--quiet",         "--frames",
                                   std::to_string(frames), "--prefs",    prefs, "--content", TWOTONE_CONTENT_DIR};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, TWOTONE_APP, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Process(benchmark::State& state, int frames) {
  const std::string prefs = RamPrefs();
  for (auto _ : state) {
    std::filesystem::remove(prefs);
    const auto start = Clock::now();
    const bool ok = RunGame(prefs, frames);
    state.SetIterationTime(Since(start));
    if (!ok) {
      state.SkipWithError("the game did not run");
      break;
    }
  }
  std::filesystem::remove(prefs);
}

void BM_ProcessToFirstFrame(benchmark::State& state) { Process(state, 1); }
void BM_ProcessWithoutFrames(benchmark::State& state) { Process(state, 0); }

}  // namespace

BENCHMARK(BM_ContentLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessWithoutFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
