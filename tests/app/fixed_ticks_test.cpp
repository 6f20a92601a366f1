// One game on every display: the logic runs in ticks of 1/60 s whatever the
// host draws, a host's pointer path is spread over the ticks of each frame,
// and long headless frames run every tick they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/app/run_helpers.h"

namespace {

// A finger as a person moves it: a tap on the guide page, then half a
// minute of quick sweeps from side to side, then lifted. At its fastest a
// sweep moves the pointer 7 pixels a tick: a steering sample of 14, under
// the clamp at 20 that a 30 Hz frame's 14 pixels taken in one tick would
// cross (and be cut to 10).
struct Finger {
  bool down = false;
  float x = 0, y = 0;
};

Finger FingerAt(double t) {
  constexpr double SWEEP_SECONDS = 1.65, SWEEP_PIXELS = 110;
  if (t >= 0.5 && t < 0.55) return {true, 375, 667};
  if (t < 1.0 || t >= 31.0) return {};
  const double phase = 2 * 3.141592653589793 * (t - 1.0) / SWEEP_SECONDS;
  return {true, static_cast<float>(375 + SWEEP_PIXELS * std::sin(phase)), 400};
}

// The rider's x at the end of every tick.
class RiderPath : public eng::BehaviourOf<RiderPath> {
 public:
  std::vector<float>* xs = nullptr;
  void LateUpdate() override {
    Player* player = PeopleManager::Instance()->player.Get();
    xs->push_back(player ? player->object().position().x : 0.f);
  }
};

struct HostRun {
  std::string round;
  std::vector<float> path;
};

// Plays the finger on a host drawing `fps` frames a second: at each frame it
// feeds what changed since the last one, as a window's events would, until
// the round is decided.
HostRun PlayOnAHostDrawing(int fps) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.maxTicksPerFrame = eng::MAX_TICKS_PER_DRAWN_FRAME;
  GameSession runner;
  std::vector<std::string> problems;
  EXPECT_TRUE(runner.Setup(o, problems));
  HostRun run;
  runner.engine().scene().CreateObject("Path")->AddBehaviour<RiderPath>()->xs = &run.path;
  eng::FrameInput& input = runner.frameInput();
  std::ostringstream out;
  Finger last;
  for (int64_t k = 1; runner.Rounds().empty() && k < 90LL * fps; ++k) {
    const Finger f = FingerAt(static_cast<double>(k) / fps);
    if (f.down && !last.down) input.PointerDown(0, f.x, f.y);
    else if (!f.down && last.down) input.PointerUp(0, last.x, last.y);
    else if (f.down && f.x != last.x) input.PointerMove(f.x, f.y);
    last = f;
    runner.StepFrame(1.0 / fps, out);
  }
  if (!runner.Rounds().empty()) run.round = runner.Rounds()[0].Line();
  return run;
}

TEST(FixedTicks, ADragPlayedOnDisplaysOfAnyRateRidesTheSameRound) {
  const HostRun at60 = PlayOnAHostDrawing(60);
  ASSERT_FALSE(at60.round.empty()) << "the round is decided";
  RotateSkids limits;
  const float roadWidth = limits.rightLimitX - limits.leftLimitX;
  float swing = 0;
  for (float x : at60.path) swing = std::max(swing, std::fabs(x));
  EXPECT_GT(swing, 2.f) << "the drag steers the rider well off the middle";
  for (int fps : {30, 120, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    const HostRun run = PlayOnAHostDrawing(fps);
    EXPECT_EQ(run.round, at60.round);
    ASSERT_NEAR(static_cast<double>(run.path.size()), static_cast<double>(at60.path.size()), 8);
    float worst = 0;
    size_t worstTick = 0;
    for (size_t i = 0; i < std::min(run.path.size(), at60.path.size()); ++i)
      if (std::fabs(run.path[i] - at60.path[i]) > worst) {
        worst = std::fabs(run.path[i] - at60.path[i]);
        worstTick = i;
      }
    EXPECT_LE(worst, 0.01f * roadWidth) << "worst at tick " << worstTick;
  }
}

// Frames of half a second run thirty ticks each: the rider meets the same
// boards and people as at sixty frames a second, instead of passing
// through them.
TEST(FixedTicks, HalfSecondFramesHitTheBoardsOfTheRound) {
  std::string line[2];
  int boards[2] = {0, 0};
  const float frameTimes[2] = {1.f / 60.f, 0.5f};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("frame time " + std::to_string(frameTimes[i]));
    ContentCopy content;
    RunOptions o = BotRun(content, 1);
    o.frameTime = frameTimes[i];
    eng::LogCapture log;
    GameSession runner;
    Play(runner, o);
    ASSERT_EQ(runner.Rounds().size(), 1u);
    line[i] = runner.Rounds()[0].Line();
    boards[i] = log.Count("AAA");  // the rider's entry into a jump board
  }
  EXPECT_GT(boards[0], 0);
  EXPECT_EQ(boards[1], boards[0]);
  EXPECT_EQ(line[1], line[0]);
}

}  // namespace
