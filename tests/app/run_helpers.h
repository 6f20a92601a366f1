// Runs of the headless game for tests: options on a scratch content copy
// (with its own save file), and a run played to its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "tests/app/content_copy.h"

// A run on the copy's content and its own save, nobody pressing yet.
inline RunOptions OptionsFor(const ContentCopy& content) {
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  return o;
}

// The autoplayer plays `rounds` rounds.
inline RunOptions BotRun(const ContentCopy& content, int rounds, uint64_t seed = 1) {
  RunOptions o = OptionsFor(content);
  o.bot = true;
  o.rounds = rounds;
  o.seed = seed;
  return o;
}

// Only a scripted input file, written into the content copy, presses.
inline RunOptions ScriptRun(const ContentCopy& content, const std::string& script) {
  content.WriteText("input.txt", script);
  RunOptions o = OptionsFor(content);
  o.inputFile = content.path("input.txt");
  return o;
}

// The guide page's tap in the middle of the default screen.
inline const char* const GUIDE_TAP = "0.5 down 375 667\n0.55 up 375 667\n";

// Sets the runner up (a failed setup fails the test) and plays to the end;
// returns what it printed.
inline std::string Play(GameSession& runner, const RunOptions& o) {
  std::vector<std::string> problems;
  EXPECT_TRUE(runner.Setup(o, problems)) << (problems.empty() ? "" : problems[0]);
  std::ostringstream out;
  runner.Run(out);
  return out.str();
}

inline int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}
