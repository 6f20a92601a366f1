// What a run tells the person who started it: a header before the first
// frame (what plays, which level, the seed, where the save is) and one line
// saying why it stopped.
#pragma once

#include <ostream>
#include <string>

#include "app/game_session.h"

// `where` is "headless" or the window's description, e.g. "a 450x800 window".
// Call once the session is set up: the level is the saved one.
std::string RunHeader(const RunOptions& options, const std::string& where);

// Why `runner` stopped, as one line; empty while it runs.
std::string StopLine(const GameSession& runner);

// Tells why `runner` stopped: on `out` (unless `quiet`) when it did what was
// asked, on `err` when it stopped short. Returns the exit code (1: short).
int ReportStop(const GameSession& runner, bool quiet, std::ostream& out, std::ostream& err);
