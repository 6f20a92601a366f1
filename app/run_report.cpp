/*
 * Builds the text a run shows its user and turns the way it stopped into an exit code. RunHeader
 * describes the options and the saved level. ReportStop asks the session whether it has finished
 * and whether it stopped short, picks the stream from that, and prints the line StopLine composes
 * from the stop reason and the session's counters.
 */
#include "app/run_report.h"

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "app/version.h"
#include "game/flow/data.h"
#include "platform/host/prefs.h"

namespace {

// The level as the HUD counts it (the saved index from 0; 64 bits, so the
// largest index does not overflow).
int64_t ShownLevel() { return static_cast<int64_t>(Data::GetCurLevel()) + 1; }

// The order sets the precedence: a replay hides the autoplayer, which hides an input file. A
// person is assumed only when none of them is set.
std::string WhoPlays(const RunOptions& o) {
  if (o.replay) return (o.replayName.empty() ? std::string("a replay") : o.replayName) + " replays";
  if (o.bot) return "the autoplayer plays";
  if (!o.inputFile.empty()) return std::filesystem::path(o.inputFile).filename().string() + " plays";
  return "you play";
}

std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
std::string Rounds(int64_t n) { return Count(n, "round", "rounds"); }

}  // namespace

std::string RunHeader(const RunOptions& o, const std::string& where) {
  std::ostringstream s;
  s << "twotone " << TwotoneVersion() << ", " << where << ": " << WhoPlays(o) << " level " << ShownLevel()
    << (o.bot && !o.persona.empty() ? " as " + o.persona : "") << ", seed " << o.seed << "\n"
    << "save: "
    << (o.replay ? std::string("the replay's own, in memory")
                 : eng::Prefs::Path().empty() ? std::string("kept in memory, no file") : eng::Prefs::Path());
  return s.str();
}

std::string StopLine(const GameSession& runner) {
  const RunOptions& o = runner.options();
  int64_t decided = static_cast<int64_t>(runner.Rounds().size());
  std::ostringstream s;
  switch (runner.Stopped()) {
    case StopReason::None:
      return "";
    case StopReason::Frames:
      s << "stopped after " << Count(runner.FramesRun(), "frame", "frames") << " (--frames)";
      break;
    case StopReason::Rounds:
      s << "stopped after " << Rounds(decided) << ", at the guide page of level " << ShownLevel();
      // The next run is mentioned only when the save is not in memory and o.level is 0.
      if (o.level == 0 && !o.prefsInMemory) s << ": the next run on this save plays it";
      break;
    case StopReason::ScriptEnded:
      s << "stopped after "
        << (o.rounds > decided ? std::to_string(decided) + " of " + Rounds(o.rounds) : Rounds(decided))
        << ": the script has ended and nothing has pressed for " << GameSession::IDLE_SECONDS_AFTER_SCRIPT << " s";
      break;
    case StopReason::ReplayEnded:
      s << "the replay has ended after " << Count(runner.TicksRun(), "tick", "ticks") << " and "
        << Rounds(decided);
      if (o.verify) s << "; every state checksum it recorded agrees";
      break;
    case StopReason::Desync:
      s << runner.desync().Line();
      break;
    case StopReason::Stuck:
      // The limit is held in seconds, so 1800 prints as 30 minutes.
      s << "stopped after " << Rounds(decided) << " at frame " << runner.FramesRun() << ": no round was decided in "
        << o.stuckAfterSeconds / 60 << " minutes of ticks, the game looks stuck";
      break;
  }
  return s.str();
}

int ReportStop(const GameSession& runner, bool quiet, std::ostream& out, std::ostream& err) {
  // A session still running has an empty StopLine, so returning here avoids printing a blank line.
  if (!runner.Finished()) return 0;
  // Tested before quiet, so stopping short is reported even in a quiet run.
  if (runner.StoppedShort()) {
    err << "twotone: " << StopLine(runner) << std::endl;
    return 1;
  }
  if (!quiet) out << StopLine(runner) << std::endl;
  return 0;
}
