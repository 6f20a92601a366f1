// Fixed ticks: the real time of drawn frames becomes whole ticks of 1/60 s,
// at most so many a frame, with the share of a tick left over for drawing.
#include "platform/core/engine_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using eng::TickClock;

std::vector<int> TicksOfFrames(TickClock& clock, double frameSeconds, int frames) {
  std::vector<int> ticks;
  for (int i = 0; i < frames; ++i) ticks.push_back(clock.Advance(frameSeconds));
  return ticks;
}

TEST(TickClock, EachDisplayRateRunsSixtyTicksASecond) {
  struct Case {
    const char* name;
    double frame;  // seconds, as a host passes them
    int frames;    // a whole number of seconds' worth
    std::vector<int> firstTicks;
  } cases[] = {
      {"headless 1/60 as a float", 1.f / 60.f, 60 * 600, {1, 1, 1, 1}},
      {"30 Hz", 1.0 / 30, 30 * 10, {2, 2, 2, 2}},
      {"120 Hz", 1.0 / 120, 120 * 10, {0, 1, 0, 1}},
      {"144 Hz", 1.0 / 144, 144 * 10, {0, 0, 1, 0, 1}},
      {"headless 0.5 s", 0.5f, 2 * 100, {30, 30, 30}},
      {"0.35 s as a float (a hair short of 21 ticks)", 0.35f, 20 * 100, {21, 21, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TickClock clock;
    std::vector<int> ticks = TicksOfFrames(clock, c.frame, c.frames);
    ASSERT_GE(ticks.size(), c.firstTicks.size());
    EXPECT_EQ(std::vector<int>(ticks.begin(), ticks.begin() + static_cast<long>(c.firstTicks.size())), c.firstTicks);
    int64_t total = 0;
    for (int t : ticks) total += t;
    EXPECT_EQ(total, std::llround(c.frame * c.frames * 60));
    EXPECT_EQ(clock.ticksRun(), total);
    EXPECT_EQ(clock.droppedTicks(), 0);
  }
}

TEST(TickClock, AFrameHoldingMoreThanTheLimitRunsTheLimitAndDropsTheRest) {
  TickClock clock(eng::MAX_TICKS_PER_DRAWN_FRAME);
  EXPECT_EQ(clock.Advance(1.0), 8);  // a second's stall
  EXPECT_EQ(clock.droppedTicks(), 52);
  EXPECT_DOUBLE_EQ(clock.droppedSeconds(), 52.0 / 60);
  EXPECT_EQ(clock.Advance(1.0 / 60), 1) << "after the stall the game goes on at its pace";
  EXPECT_EQ(clock.ticksRun(), 9);

  TickClock unlimited;
  EXPECT_EQ(unlimited.Advance(1.0), 60);
  EXPECT_EQ(unlimited.droppedTicks(), 0);
}

TEST(TickClock, TheBlendIsTheShareOfATickPastTheLastOne) {
  TickClock clock;
  EXPECT_FLOAT_EQ(clock.blend(), 0);
  EXPECT_EQ(clock.Advance(1.0 / 120), 0);
  EXPECT_NEAR(clock.blend(), 0.5f, 1e-6);
  EXPECT_EQ(clock.Advance(1.0 / 120), 1);
  EXPECT_NEAR(clock.blend(), 0, 1e-6);
  EXPECT_EQ(clock.Advance(1.25 / 60), 1);
  EXPECT_NEAR(clock.blend(), 0.25f, 1e-6);

  TickClock capped(2);
  capped.Advance(3.5 / 60);  // two run, one dropped, half a tick over
  EXPECT_NEAR(capped.blend(), 0.5f, 1e-6);
}

TEST(TickClock, ATimeThatIsNoTimeRunsNothing) {
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
    TickClock clock;
    EXPECT_EQ(clock.Advance(bad), 0) << bad;
    EXPECT_EQ(clock.Advance(1.0 / 60), 1) << "and the clock goes on from where it was";
  }
}

}  // namespace
