// twotone: the game's command line. Headless runs play with a fixed frame
// time and a seed, so the same options print the same rounds.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/audio_setup.h"
#include "app/desktop.h"
#include "app/headless_capture.h"
#include "app/runner.h"
#include "platform/core/log.h"

#ifndef TWOTONE_DEFAULT_CONTENT
#define TWOTONE_DEFAULT_CONTENT "content"
#endif

int main(int argc, char** argv) {
  CLI::App app{"Twotone: steer the rider, grow the crowd, beat the bosses."};
  RunOptions o;
  o.contentDir = TWOTONE_DEFAULT_CONTENT;
  bool headless = false;
  bool sound = false;
  std::string check;
  bool quiet = false;
  app.add_flag("--headless", headless, "Play without a window");
  app.add_flag("--sound", sound, "Play sound even when headless (on by default with a window)");
  app.add_option("--content", o.contentDir, "Content folder");
  app.add_option("--check-content", check, "Check a content folder, print every problem, and exit");
  app.add_option("--seed", o.seed, "Random seed");
  app.add_option("--frame-time", o.frameTime, "Seconds per frame")->check(CLI::Range(0.001f, 0.5f));
  app.add_option("--frames", o.frames, "Stop after this many frames");
  app.add_option("--rounds", o.rounds, "Stop once this many rounds are decided and their page is up");
  app.add_option("--input", o.inputFile, "Scripted input file (timed pointer and key events)");
  app.add_flag("--bot", o.bot, "Let the autoplayer play");
  app.add_option("--prefs", o.prefsFile, "Save file");
  app.add_option("--log", o.logFile, "Write every engine log line, with frame and game time, to this file");
  app.add_flag("--quiet", quiet, "Do not echo engine log lines to standard error");
  app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame (offscreen when headless)");
  CLI11_PARSE(app, argc, argv);

  if (!check.empty()) {
    auto problems = CheckContent(check);
    for (auto& p : problems) std::cout << p << "\n";
    if (problems.empty()) std::cout << "content OK: " << check << "\n";
    return problems.empty() ? 0 : 1;
  }
  eng::Log::SetEcho(!quiet && o.logFile.empty());
  InstalledAudio audio = InstallAudio(sound || !headless);
  std::string why;
  if (!headless) {
    int code = 0;
    if (PlayInWindow(o, code, why)) return code;
    // Nobody can touch a game without a window: unless a script plays, the
    // autoplayer does, for one round.
    if (o.inputFile.empty() && !o.bot) {
      o.bot = true;
      if (o.rounds < 0) o.rounds = 1;
    }
    std::cerr << "twotone: " << why << "; playing headless" << (o.bot ? " with the autoplayer" : "") << "\n";
  }
  HeadlessCapture capture;
  if (!o.screenshotFile.empty() && !capture.Open(why)) {
    std::cerr << "twotone: no screenshot: " << why << "\n";
    return 1;
  }
  HeadlessRunner runner;
  std::vector<std::string> problems;
  if (!runner.Setup(o, problems)) {
    for (auto& p : problems) std::cerr << p << "\n";
    return 1;
  }
  capture.Attach(runner.engine());
  runner.Run(std::cout);
  if (!o.screenshotFile.empty() && !capture.Save(runner.engine(), o.screenshotFile, why)) {
    std::cerr << "twotone: " << why << "\n";
    return 1;
  }
  return 0;
}
