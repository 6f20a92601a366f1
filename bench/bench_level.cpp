// Whole levels played headless by the autoplayer at 1/60 s frames, timed by
// the wall clock frame by frame:
//
//   ./build/release/bench/bench_level
//
//   BM_Level/L        one round of level L (0 is the first): frames per second
//                     of real time, the mean, 99th-percentile and worst frame
//   BM_FightPhase/L   the same rounds, only the frames of the two fights
//                     (from the rider reaching the attack point to the outcome)
//   BM_FiftyRounds    fifty rounds in a row from the first level: frame cost,
//                     memory, live objects and enabled renderers at rounds 1,
//                     25 and 50 (headless nothing is drawn; the enabled
//                     renderers are what a window would draw)
//   BM_WorstFrameWithSaves  level 1 and its win into level 2 saving to a real
//                     file: the slowest frame, the 99th percentile, the
//                     slowest frame that saved beside the slowest that did
//                     not, the saves handed to the writer and the writes
//                     that reached the file a run, and how many saves a
//                     frame made at most (one: the changes of a frame are
//                     saved together at its end, and written off the frame)
//
// Except for the last case the save file lives on a RAM disk (/dev/shm when
// there is one), so a save costs what the code costs, not what the disk does.
// Loading the content is outside the timing (bench_startup times it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/attack_point.h"
#include "game/battle/people_manager.h"
#include "game/flow/game_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "platform/render/render.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int LEVELS = 5;

// A folder in memory for save files, or the temporary folder where there is none.
std::filesystem::path RamFolder() {
  std::error_code e;
  if (std::filesystem::is_directory("/dev/shm", e)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Resident memory in MB from /proc/self/status ("VmRSS" now, "VmHWM" the peak); 0 elsewhere.
double MemoryMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

// Frame times in seconds, and what they add up to.
struct FrameTimes {
  std::vector<double> frames;
  void Add(double s) { frames.push_back(s); }
  double Total() const {
    double t = 0;
    for (double f : frames) t += f;
    return t;
  }
  double Percentile(double p) const {
    if (frames.empty()) return 0;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[i];
  }
  double Worst() const { return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()); }
  void Report(benchmark::State& state) const {
    const double total = Total();
    state.counters["fps"] = total > 0 ? static_cast<double>(frames.size()) / total : 0;
    state.counters["mean_us"] = frames.empty() ? 0 : total * 1e6 / static_cast<double>(frames.size());
    state.counters["p99_us"] = Percentile(0.99) * 1e6;
    state.counters["worst_us"] = Worst() * 1e6;
    state.counters["frames"] = static_cast<double>(frames.size());
  }
};

// A headless game on a save file in memory, starting at `level`.
struct Game {
  std::string prefs = (RamFolder() / "twotone-bench-prefs.json").string();
  GameSession runner;
  std::ostringstream out;

  Game(int level, int rounds, benchmark::State& state) {
    eng::Log::SetEcho(false);
    std::ofstream(prefs) << "{\"CUR_LEVEL\": " << level << "}\n";
    RunOptions o;
    o.contentDir = TWOTONE_CONTENT_DIR;
    o.prefsFile = prefs;
    o.bot = true;
    o.rounds = rounds;
    o.seed = 7;
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) state.SkipWithError("content did not load");
  }
  ~Game() { std::filesystem::remove(prefs); }

  // One frame, timed; true while the fights are on (the rider has reached
  // the attack point and the round is not yet decided).
  double TimedFrame(bool& fighting) {
    fighting = Fighting();
    const auto start = Clock::now();
    runner.StepFrame(1.f / 60.f, out);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  static bool Fighting() {
    AttackPoint* point = PeopleManager::Instance()->attackPoint.Get();
    return point && point->isAttack && GameState::IsStateStart();
  }
};

void PlayRounds(benchmark::State& state, bool fightOnly) {
  const int level = static_cast<int>(state.range(0));
  FrameTimes times;
  for (auto _ : state) {
    Game game(level, 1, state);
    double timed = 0;
    while (!game.runner.Finished()) {
      bool fighting = false;
      const double s = game.TimedFrame(fighting);
      if (fightOnly && !fighting) continue;
      times.Add(s);
      timed += s;
    }
    state.SetIterationTime(timed);
  }
  times.Report(state);
}

void BM_Level(benchmark::State& state) { PlayRounds(state, false); }
void BM_FightPhase(benchmark::State& state) { PlayRounds(state, true); }

// Renderers a window would draw: enabled ones on active objects.
double EnabledRenderers(eng::Scene& scene) {
  double n = 0;
  scene.ForEachActive<eng::Renderer>([&](eng::Renderer* r) { n += r->enabled(); });
  return n;
}

void BM_FiftyRounds(benchmark::State& state) {
  const int marks[] = {1, 25, 50};
  for (auto _ : state) {
    Game game(0, 50, state);
    FrameTimes round;
    double total = 0;
    size_t decided = 0;
    while (!game.runner.Finished()) {
      bool fighting = false;
      const double s = game.TimedFrame(fighting);
      round.Add(s);
      total += s;
      if (game.runner.Rounds().size() == decided) continue;
      decided = game.runner.Rounds().size();
      for (int m : marks) {
        if (static_cast<size_t>(m) != decided) continue;
        const std::string r = "r" + std::to_string(m) + "_";
        eng::Scene& scene = game.runner.engine().scene();
        state.counters[r + "frame_us"] = round.Total() * 1e6 / static_cast<double>(round.frames.size());
        state.counters[r + "worst_us"] = round.Worst() * 1e6;
        state.counters[r + "rss_MB"] = MemoryMb("VmRSS");
        state.counters[r + "peak_MB"] = MemoryMb("VmHWM");
        state.counters[r + "objects"] = static_cast<double>(scene.LiveObjectCount());
        state.counters[r + "renderers"] = EnabledRenderers(scene);
      }
      round.frames.clear();
    }
    state.SetIterationTime(total);
    state.counters["rounds"] = static_cast<double>(decided);
  }
  if (state.counters.count("r1_frame_us") && state.counters.count("r50_frame_us"))
    state.counters["r50_over_r1"] = state.counters["r50_frame_us"] / state.counters["r1_frame_us"];
  state.counters["peak_rss_MB"] = MemoryMb("VmHWM");
}

void Levels(benchmark::internal::Benchmark* b) {
  for (int l = 0; l < LEVELS; ++l) b->Arg(l);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_WorstFrameWithSaves(benchmark::State& state) {
  eng::Log::SetEcho(false);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "twotone-bench-saves";
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.json").string();
  double worstSaving = 0, worstOther = 0;
  int64_t saves = 0, mostInAFrame = 0;
  const int64_t writesBefore = eng::Prefs::WriteCount();
  FrameTimes all;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(prefs) << "{\"CUR_LEVEL\": " << state.range(0) << "}\n";
    GameSession runner;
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
      const int64_t savesBefore = eng::Prefs::HandedCount();
      auto start = std::chrono::steady_clock::now();
      runner.StepFrame(o.frameTime, out);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const int64_t saved = eng::Prefs::HandedCount() - savesBefore;
      (saved > 0 ? worstSaving : worstOther) = std::max(saved > 0 ? worstSaving : worstOther, ms);
      mostInAFrame = std::max(mostInAFrame, saved);
      saves += saved;
      all.Add(ms / 1000);
    }
  }
  eng::Prefs::WaitForWrites();
  // The slowest frame that saved against the slowest that did not: what
  // saving adds to a frame on this disk.
  state.counters["worst_saving_frame_ms"] = worstSaving;
  state.counters["worst_other_frame_ms"] = worstOther;
  state.counters["worst_frame_ms"] = all.Worst() * 1000;
  state.counters["p99_frame_ms"] = all.Percentile(0.99) * 1000;
  const double runs = static_cast<double>(state.iterations());
  state.counters["saves_per_run"] = static_cast<double>(saves) / runs;
  state.counters["writes_per_run"] = static_cast<double>(eng::Prefs::WriteCount() - writesBefore) / runs;
  state.counters["most_saves_in_a_frame"] = static_cast<double>(mostInAFrame);
  fs::remove_all(dir);
}
BENCHMARK(BM_WorstFrameWithSaves)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK(BM_Level)->Apply(Levels);
// Each round is played whole for a few timed frames: a fixed number of rounds.
BENCHMARK(BM_FightPhase)->Apply(Levels)->Iterations(10);
BENCHMARK(BM_FiftyRounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
