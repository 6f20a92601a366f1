// The game's command line, read into plain values. Numbers are read
// strictly (decimal digits in range; nothing clamped or guessed) so a typo is
// an error message, not a different game.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/game_session.h"

// The exit status of a run refused a replay of another game version or
// other content (tests skip on it: a replay to record again, not a fault).
inline constexpr int REPLAY_MISFIT = 3;

struct CommandLine {
  RunOptions run;
  bool headless = false;
  bool sound = false;
  bool quiet = false;    // only round lines and warnings
  bool verbose = false;  // the engine's own log lines on standard error too
  bool stats = false;    // frame-time figures when the run ends
  bool seedGiven = false;
  int windowWidth = 450;
  int windowHeight = 800;
  bool checkContent = false;  // check `checkContentDir` and exit
  std::string checkContentDir;
  std::string recordFile;  // write the run as a replay here when it ends
  std::string replayFile;  // play this replay instead
  double replaySpeed = 1;  // a replay in a window runs this many times as fast
};

// Decimal digits only, at most `max`: no sign, no hex, no exponent, no
// saturation at the type's end. Empty for anything else.
std::optional<uint64_t> WholeNumber(const std::string& text, uint64_t max);

// Reads argv into `cl`, starting from `cl`'s values (the content folder's
// default among them). True: go on and run. False: exit now with `exitCode`:
// 0 after --help or --version (their text written to `out`), 2 after a bad
// command line (the problem written to `err`). A run in which nothing will
// ever press (headless, no --bot, no --input) is refused unless --frames
// bounds it; then `err` gets one line saying so.
bool ParseCommandLine(int argc, const char* const argv[], CommandLine& cl, int& exitCode, std::ostream& out,
                      std::ostream& err);

// The seed of a game played in a window: the one given with --seed, else a
// fresh one from the system's randomness, so each launch deals other troops.
// (Headless runs keep the fixed default: the same command, the same rounds.)
uint64_t WindowSeed(const CommandLine& cl);
