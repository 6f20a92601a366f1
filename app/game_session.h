// A game session: one engine with its content folder, save and clock,
// played in fixed ticks from a seed with input from a script, the
// autoplayer, a replay or a host's own pointer, reporting every decided
// round. Headless runs step it as fast as it goes; a window and the page
// drive the same session frame by frame with their own real time. The same
// options give the same output.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

#include "app/replay.h"
#include "platform/content/content.h"
#include "platform/core/engine_ticks.h"
#include "platform/input/frame_input.h"

namespace eng {
class Engine;
}

// The game's name as players see it (window title, save and screenshot folders).
inline constexpr const char* PRODUCT_NAME = "Twotone";

struct RunOptions {
  std::string contentDir;
  uint64_t seed = 1;
  float frameTime = 1.f / 60.f;  // seconds of real time a headless frame stands for
  // Ticks a frame may run at most (0: every tick its time holds; a window
  // and the page hold it at 8, past which the game slows down).
  int maxTicksPerFrame = 0;
  int64_t frames = -1;  // stop after this many frames (-1: no limit)
  int rounds = -1;      // stop once this many rounds are decided and the next guide page is up
  std::string inputFile;
  bool bot = false;
  bool botLoses = false;         // the autoplayer steers into the other colour
  bool botPressesPages = true;   // off: it leaves the win and lose pages up
  // The autoplayer plays as this persona of the content's personas.json
  // (empty: its own best play).
  std::string persona;
  // Plays this level (as the HUD counts them, from 1) on a save kept in
  // memory, leaving every save file alone; 0: the saved level of prefsFile.
  int64_t level = 0;
  std::string prefsFile;  // empty: the per-user default
  bool prefsInMemory = false;  // no save at all (prefsFile unused): runs that must leave no trace
  std::string logFile;    // opened by the caller (RunLog), before anything logs
  // A guard for runs that never end: with no --frames, a run in which no
  // round is decided for this many seconds of frames stops as stuck (0: no
  // guard, for people playing at their own pace).
  double stuckAfterSeconds = 30 * 60;
  std::string screenshotFile;  // a PNG of the last frame, when set
  // Replays (replay.h). `record` keeps the run's input and state checksums
  // so Recording() can give it as a replay. `replay` plays one instead of
  // any other input (its seed and its save stand in for the options' own;
  // the save is kept in memory, the person's own is never touched), named
  // `replayName` in the header; `verify` stops it at the first checksum the
  // replay recorded that the game does not reach (a desync).
  bool record = false;
  std::shared_ptr<const Replay> replay;
  std::string replayName;
  bool verify = false;
};

// Why a run stopped. Frames, rounds and a finished script are the ends a run
// asks for; stuck, or a script that ends before its rounds, is stopping short
// (GameSession::StoppedShort), which the command line reports as a failure.
enum class StopReason {
  None,         // still running
  Frames,       // --frames reached
  Rounds,       // --rounds decided, and the game waits at the next guide page
  ScriptEnded,  // the script has ended and the game has waited for a tap
  Stuck,        // no round decided for stuckAfterSeconds
  ReplayEnded,  // every tick of the replay has been played (and, verifying, every checksum agreed)
  Desync,       // verifying a replay, the state at a tick is not the one it recorded
};

// Where a replay being verified went another way than the one recorded.
struct Desync {
  int64_t tick = 0;          // the first tick whose checksum differs
  int64_t agreedUntil = 0;   // the last tick checked that agreed (0: none)
  uint32_t recorded = 0, played = 0;
  std::string Line() const;
};

struct RoundResult {
  int64_t level = 0;  // as the HUD shows it (saved index + 1)
  bool won = false;
  int blueAtFinish = 0;
  int redAtFinish = 0;
  int coins = 0;
  int64_t frames = 0;  // ticks, from the start tap to the decision
  double gameSeconds = 0;
  std::string Line() const;
};

class GameSession {
 public:
  // How long a run driven by a finished script may sit on a page or the
  // guide before it stops by itself (seconds of ticks).
  static constexpr double IDLE_SECONDS_AFTER_SCRIPT = 10.0;

  GameSession();
  ~GameSession();

  // Loads content and builds the scene; false with `problems` filled when the content is broken.
  bool Setup(const RunOptions& options, std::vector<std::string>& problems);
  // Plays until the options say stop (Stopped() says why); prints a line per
  // decided round to `out`.
  void Run(std::ostream& out);
  // One drawn frame that took `seconds` of real time: runs the ticks it
  // holds (see engine_ticks.h), each with the round bookkeeping of Run,
  // handing them the host's input of the frame (frameInput()). A window and
  // the page step at their measured frame time.
  void StepFrame(double seconds, std::ostream& out);
  // Runs `ticks` ticks now, whatever the clock says (a paused replay's step).
  void RunTicks(int ticks, std::ostream& out);
  // Where a host feeds what happened between two frames.
  eng::FrameInput& frameInput() { return _frameInput; }
  // How far the clock has gone past the last tick run, as a share of a tick (drawing blends by it).
  float TickBlend() const { return _clock.blend(); }
  const eng::TickClock& tickClock() const { return _clock; }
  // The options say stop (see StopReason).
  bool Finished() const { return _stop != StopReason::None; }
  StopReason Stopped() const { return _stop; }
  // Stopped short of what was asked: stuck, or a script that ended before its rounds.
  bool StoppedShort() const;
  const RunOptions& options() const { return _options; }
  const std::vector<RoundResult>& Rounds() const { return _rounds; }
  eng::Engine& engine() { return *_engine; }
  int64_t FramesRun() const { return _frames; }
  int64_t TicksRun() const { return _ticks; }
  // The game waits for the tap that starts a round, its guide page up.
  bool WaitingAtGuide() const;

  // ---- Replays
  // The run so far as a replay (with options().record; the checksum of the
  // state now as its last).
  Replay Recording();
  // The run up to the tick the last round was decided, as a replay: the
  // same whatever frames the host drew meanwhile (empty before any round).
  Replay RoundRecording() const;
  // The content's hash (worked out when recording or replaying).
  uint64_t contentHash() const { return _contentHash; }
  // Verifying: the desync that stopped the run, if one did.
  const Desync& desync() const { return _desync; }

 private:
  void WatchCrowds();
  void RecordRound(bool won);
  bool PageUp() const;
  void UpdateStop();
  void StepTick(std::ostream& out);
  bool SetUpReplay(std::vector<std::string>& problems);
  void CheckTick();

  RunOptions _options;
  std::unique_ptr<eng::Engine> _engine;
  std::unique_ptr<eng::ContentLoader> _content;
  std::vector<RoundResult> _rounds;
  eng::TickClock _clock;
  eng::FrameInput _frameInput;
  int64_t _frames = 0;  // drawn frames
  int64_t _ticks = 0;
  size_t _printed = 0;
  bool _wasStart = false;
  StopReason _stop = StopReason::None;
  int64_t _lastDecisionTick = 0;  // for the stuck guard
  int64_t _idleTicks = 0;  // ticks a finished script has left the game waiting for a tap
  void WatchIdle();
  int64_t _roundStartTick = 0;
  double _roundStartTime = 0;
  int _maxBlue = 0, _maxRed = 0;
  bool _roundOpen = false;  // from the start tap until the round's result is recorded, so it is recorded once
  uint64_t _contentHash = 0;
  std::vector<std::pair<std::string, int32_t>> _saved;  // the save's values as the run began
  std::vector<uint32_t> _checksums;  // recorded every Replay::DEFAULT_CHECKSUM_EVERY ticks
  Replay RecordingUntil(int64_t tick, uint32_t finalChecksum) const;
  // The tick the last round was decided at, and the state's checksum then.
  int64_t _roundEndTick = 0;
  uint32_t _roundEndChecksum = 0;
  Desync _desync;
};

// Checks a content folder the way the game loads it; every problem, one a line.
std::vector<std::string> CheckContent(const std::string& dir);
