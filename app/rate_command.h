// `twotone rate`: plays every chosen level many times per persona, in
// parallel worker processes, and says how hard each level is: a table on
// standard output, rating.json and difficulty.png in --out. Exit status: 0
// every level in its bands and the personas in order; 1 a level outside its
// band, personas out of order, or a setup problem; 2 a bad command line.
#pragma once

#include <ostream>
#include <string>

struct RateCommandSetup {
  std::string defaultContent;  // the content folder without --content
  std::string program;         // the worker executable (this program)
  bool progress = false;       // a progress line on `err` (a terminal)
};

// `argv[0]` is "rate"; the rest are its options.
int RateCommand(int argc, const char* const argv[], const RateCommandSetup& setup, std::ostream& out,
                std::ostream& err);
