// Where a run's log lines go. The --log file gets every line from the first
// one on (the save file's own warnings included), with its frame and game
// time. The terminal gets warnings and errors always, and the engine's
// ordinary lines only when asked for (--verbose): they are the game's log,
// not what a player reads.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

class RunLog {
 public:
  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog();

  // Attaches the file (none when `file` is empty) and the terminal echo.
  // False, with `problem` naming the path, when the file cannot be written:
  // a run whose log lines would all vanish is a setup problem.
  bool Open(const std::string& file, bool echoInfo, std::ostream& terminal, std::string& problem);
  // Flushes the file; false, with `problem` naming it, when any line could
  // not be written (a full disk): a log with lines missing is no log, and
  // the run says so and exits non-zero.
  bool Close(std::string& problem);

 private:
  std::string _path;
  std::ofstream _file;
  int _fileSink = 0;
  int _terminalSink = 0;
};
