// The headless game: loads a content folder, plays it with a fixed frame
// time and a seed, with input from a script or the autoplayer, and reports
// every decided round. The same options give the same output.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/engine.h"

// The game's name as players see it (window title, save and screenshot folders).
inline constexpr const char* PRODUCT_NAME = "Twotone";

struct RunOptions {
  std::string contentDir;
  uint64_t seed = 1;
  float frameTime = 1.f / 60.f;
  int64_t frames = -1;  // stop after this many frames (-1: no limit)
  int rounds = -1;      // stop once this many rounds are decided and the next guide page is up
  std::string inputFile;
  bool bot = false;
  bool botLoses = false;         // the autoplayer steers into the other colour
  bool botPressesPages = true;   // off: it leaves the win and lose pages up
  std::string prefsFile;  // empty: the per-user default
  bool prefsInMemory = false;  // no save at all (prefsFile unused): runs that must leave no trace
  std::string logFile;    // opened by the caller (RunLog), before anything logs
  // A guard for runs that never end: with no --frames, a run in which no
  // round is decided for this many seconds of frames stops as stuck (0: no
  // guard, for people playing at their own pace).
  double stuckAfterSeconds = 30 * 60;
  std::string screenshotFile;  // a PNG of the last frame, when set
};

// Why a run stopped. Frames, rounds and a finished script are the ends a run
// asks for; stuck, or a script that ends before its rounds, is stopping short
// (HeadlessRunner::StoppedShort), which the command line reports as a failure.
enum class StopReason {
  None,         // still running
  Frames,       // --frames reached
  Rounds,       // --rounds decided, and the game waits at the next guide page
  ScriptEnded,  // the script has ended and the game has waited for a tap
  Stuck,        // no round decided for stuckAfterSeconds
};

struct RoundResult {
  int64_t level = 0;  // as the HUD shows it (saved index + 1)
  bool won = false;
  int blueAtFinish = 0;
  int redAtFinish = 0;
  int coins = 0;
  int64_t frames = 0;
  double gameSeconds = 0;
  std::string Line() const;
};

class HeadlessRunner {
 public:
  // How long a run driven by a finished script may sit on a page or the
  // guide before it stops by itself (seconds of frames).
  static constexpr double IDLE_SECONDS_AFTER_SCRIPT = 10.0;

  HeadlessRunner();
  ~HeadlessRunner();

  // Loads content and builds the scene; false with `problems` filled when the content is broken.
  bool Setup(const RunOptions& options, std::vector<std::string>& problems);
  // Plays until the options say stop (Stopped() says why); prints a line per
  // decided round to `out`.
  void Run(std::ostream& out);
  // One frame of `dt` seconds with the round bookkeeping of Run (a window
  // steps at its measured frame time).
  void StepFrame(float dt, std::ostream& out);
  // The options say stop (see StopReason).
  bool Finished() const { return _stop != StopReason::None; }
  StopReason Stopped() const { return _stop; }
  // Stopped short of what was asked: stuck, or a script that ended before its rounds.
  bool StoppedShort() const;
  const RunOptions& options() const { return _options; }
  const std::vector<RoundResult>& Rounds() const { return _rounds; }
  eng::Engine& engine() { return *_engine; }
  int64_t FramesRun() const { return _frames; }
  // The game waits for the tap that starts a round, its guide page up.
  bool WaitingAtGuide() const;

 private:
  void WatchCrowds();
  void RecordRound(bool won);
  bool PageUp() const;
  void UpdateStop();

  RunOptions _options;
  std::unique_ptr<eng::Engine> _engine;
  std::unique_ptr<eng::ContentLoader> _content;
  std::vector<RoundResult> _rounds;
  int64_t _frames = 0;
  size_t _printed = 0;
  bool _wasStart = false;
  StopReason _stop = StopReason::None;
  int64_t _lastDecisionFrame = 0;  // for the stuck guard
  int64_t _idleFrames = 0;  // frames a finished script has left the game waiting for a tap
  void WatchIdle();
  int64_t _roundStartFrame = 0;
  double _roundStartTime = 0;
  int _maxBlue = 0, _maxRed = 0;
  bool _roundOpen = false;  // from the start tap until the round's result is recorded, so it is recorded once
};

// Checks a content folder the way the game loads it; every problem, one a line.
std::vector<std::string> CheckContent(const std::string& dir);
