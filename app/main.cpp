// twotone: the game's command line. Headless runs play in fixed ticks
// with a seed, so the same options print the same rounds.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <iostream>

#include "app/audio_setup.h"
#include "app/content_hash.h"
#include "app/version.h"
#include "app/command_line.h"
#include "app/desktop.h"
#include "app/frame_stats.h"
#include "app/headless_capture.h"
#include "app/rate_command.h"
#include "app/rate_pool.h"
#include "app/replay.h"
#include "app/run_log.h"
#include "app/run_report.h"
#include "app/game_session.h"
#include "app/state_checksum.h"
#include "platform/core/log.h"

#ifndef TWOTONE_DEFAULT_CONTENT
#define TWOTONE_DEFAULT_CONTENT "content"
#endif

namespace {

int CheckContentFolder(const std::string& dir) {
  auto problems = CheckContent(dir);
  for (auto& p : problems) std::cout << p << "\n";
  if (problems.empty()) std::cout << "content OK: " << dir << "\n";
  return problems.empty() ? 0 : 1;
}

std::string ChecksumText(uint32_t c) { return HashText(c).substr(8); }

uint32_t StateChecksumNow(GameSession& runner) { return StateChecksum(runner.engine()); }

bool Record(GameSession& runner, const std::string& path, bool quiet) {
  const Replay replay = runner.Recording();
  std::string problem;
  if (!WriteReplayFile(path, replay, problem)) {
    std::cerr << "twotone: " << problem << "\n";
    return false;
  }
  if (!quiet)
    std::cout << "replay: " << path << ", " << replay.ticks << " ticks in " << WriteReplay(replay).size()
              << " bytes" << std::endl;
  return true;
}

// Reads --replay's file into the options: 0 when it can be played, else
// the exit code (the problem on standard error): 1 for a file that is no
// sound replay, REPLAY_MISFIT for one of another game version or content.
int LoadReplay(CommandLine& cl) {
  if (cl.replayFile.empty()) return 0;
  auto replay = std::make_shared<Replay>();
  std::string problem;
  if (!ReadReplayFile(cl.replayFile, *replay, problem)) {
    std::cerr << "twotone: " << problem << "\n";
    return 1;
  }
  cl.run.replayName = std::filesystem::path(cl.replayFile).filename().string();
  if (!CheckFits(*replay, TwotoneVersion(), ContentHash(cl.run.contentDir), problem)) {
    std::cerr << "twotone: " << cl.run.replayName << ": " << problem << "\n";
    return REPLAY_MISFIT;
  }
  cl.run.replay = replay;
  return 0;
}

int PlayHeadless(const CommandLine& cl) {
  const RunOptions& o = cl.run;
  HeadlessCapture capture;
  std::string why;
  if (!o.screenshotFile.empty() && !capture.Open(why)) {
    std::cerr << "twotone: no screenshot: " << why << "\n";
    return 1;
  }
  GameSession runner;
  std::vector<std::string> problems;
  if (!runner.Setup(o, problems)) {
    for (auto& p : problems) std::cerr << p << "\n";
    return 1;
  }
  capture.Attach(runner.engine());
  if (!cl.quiet) std::cout << RunHeader(runner.options(), "headless") << std::endl;
  FrameStats work;
  while (!runner.Finished()) {
    auto start = std::chrono::steady_clock::now();
    runner.StepFrame(o.frameTime, std::cout);
    work.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  int code = ReportStop(runner, cl.quiet, std::cout, std::cerr);
  if (o.replay) std::cout << "state checksum " << ChecksumText(StateChecksumNow(runner)) << std::endl;
  if (!cl.recordFile.empty() && !Record(runner, cl.recordFile, cl.quiet)) code = 1;
  if (cl.stats) std::cout << work.Line("headless work per frame") << std::endl;
  if (!o.screenshotFile.empty() && !capture.Save(runner.engine(), o.screenshotFile, why)) {
    std::cerr << "twotone: " << why << "\n";
    return 1;
  }
  return code;
}

// A log that lost lines (a full disk) fails the run, whatever else it did.
int CloseLog(RunLog& log, int exitCode) {
  std::string problem;
  if (log.Close(problem)) return exitCode;
  std::cerr << "twotone: " << problem << "\n";
  return exitCode != 0 ? exitCode : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "rate") {
    RateCommandSetup setup{TWOTONE_DEFAULT_CONTENT, OwnProgram(argv[0]), isatty(STDERR_FILENO) == 1};
    return RateCommand(argc - 1, argv + 1, setup, std::cout, std::cerr);
  }
  CommandLine cl;
  cl.run.contentDir = TWOTONE_DEFAULT_CONTENT;
  int exitCode = 0;
  if (!ParseCommandLine(argc, argv, cl, exitCode, std::cout, std::cerr)) return exitCode;
  if (cl.checkContent) return CheckContentFolder(cl.checkContentDir);
  if (int code = LoadReplay(cl)) return code;
  cl.run.record = !cl.recordFile.empty();

  // The log first, so it holds every line (the save file's included).
  eng::Log::SetEcho(false);
  RunLog log;
  std::string problem;
  if (!log.Open(cl.run.logFile, cl.verbose, std::cerr, problem)) {
    std::cerr << "twotone: " << problem << "\n";
    return 1;
  }
  InstalledAudio audio = InstallAudio(cl.sound || !cl.headless);
  if (!cl.headless) {
    RunOptions windowed = cl.run;
    windowed.seed = WindowSeed(cl);
    windowed.record = !windowed.replay;  // every round a window plays is kept as a replay
    WindowOptions look{cl.windowWidth, cl.windowHeight, cl.stats, cl.quiet, cl.recordFile, cl.replaySpeed};
    std::string why;
    if (PlayInWindow(windowed, look, exitCode, why)) return CloseLog(log, exitCode);
    // Nobody can touch a game without a window: unless a script plays, the
    // autoplayer does, for one round.
    if (cl.run.inputFile.empty() && !cl.run.replay) cl.run.bot = true;
    if (cl.run.bot && cl.run.rounds < 0 && cl.run.frames < 0) cl.run.rounds = 1;
    std::cerr << "twotone: " << why << "; playing headless" << (cl.run.bot ? " with the autoplayer" : "") << "\n";
  }
  return CloseLog(log, PlayHeadless(cl));
}
