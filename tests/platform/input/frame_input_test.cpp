// A host's input between two drawn frames, handed to the ticks the frame
// runs: presses and releases in order, the pointer's path spread over them.
#include "platform/input/frame_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_ticks.h"

namespace {

using eng::FrameInput;
using eng::InputModule;
using eng::Key;

// What the game saw at each tick: the pointer's x and the edges of the moment.
class TickProbe : public eng::BehaviourOf<TickProbe> {
 public:
  std::vector<std::string> ticks;
  std::vector<int> widths;  // the screen's, each tick
  void Update() override {
    widths.push_back(eng::Screen::width());
    std::string seen = std::to_string(eng::Input::mousePosition().x).substr(0, 6);
    if (eng::Input::GetMouseButtonDown(0)) seen += " down";
    if (eng::Input::GetMouseButtonUp(0)) seen += " up";
    if (eng::Input::GetMouseButton(0)) seen += " held";
    if (eng::Input::GetKeyDown(Key::Space)) seen += " space";
    ticks.push_back(seen);
  }
};

class FrameInputTest : public testing::Test {
 protected:
  eng::Engine engine;
  InputModule& input = InputModule::Get();
  TickProbe* probe = engine.scene().CreateObject("Probe")->AddBehaviour<TickProbe>();
  FrameInput frame;

  // One drawn frame that runs `ticks` ticks, as a host's frame does.
  void RunFrame(int ticks) {
    frame.Spread(ticks, input);
    for (int i = 0; i < ticks; ++i) {
      frame.Feed(input, i);
      engine.Step(eng::TICK_SECONDS);
    }
  }
};

TEST_F(FrameInputTest, WithOneTickAFrameEveryEventReachesItAsIfFedDirectly) {
  frame.PointerDown(0, 10, 5);
  frame.PointerMove(20, 5);
  frame.KeyDown(Key::Space);
  RunFrame(1);
  frame.PointerMove(30, 5);
  frame.PointerUp(0, 40, 5);
  frame.PointerDown(0, 50, 5);  // released and pressed again within one frame: both edges show
  RunFrame(1);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"20.000 down held space", "50.000 down up held"}));
}

TEST_F(FrameInputTest, ADragInATwoTickFrameMovesHalfTheWayInEachTick) {
  frame.PointerDown(0, 100, 5);
  RunFrame(2);
  frame.PointerMove(140, 5);  // a 30 Hz frame's worth of finger travel
  RunFrame(2);
  frame.PointerMove(150, 5);
  frame.PointerMove(170, 5);
  frame.PointerUp(0, 180, 5);
  RunFrame(2);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"0.0000", "100.00 down held", "120.00 held", "140.00 held",
                                                    "160.00 held", "180.00 up"}));
}

TEST_F(FrameInputTest, ATapInsideOneFrameOfManyTicksIsPressedAndReleasedInTicksOfItsOwn) {
  frame.PointerDown(0, 10, 5);
  frame.PointerUp(0, 10, 5);
  RunFrame(4);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"0.0000", "10.000 down held", "10.000 held", "10.000 up"}));
}

TEST_F(FrameInputTest, APressJumpsToWhereItHappenedWithoutAPathLeadingThere) {
  frame.PointerMove(500, 5);  // the mouse hovering far away before the press
  RunFrame(1);
  frame.PointerDown(0, 10, 5);
  frame.PointerMove(30, 5);
  RunFrame(2);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"500.00", "10.000 down held", "30.000 held"}));
}

TEST_F(FrameInputTest, AFrameThatRunsNoTickKeepsItsEventsForTheNext) {
  frame.PointerDown(0, 10, 5);
  RunFrame(0);  // a 144 Hz frame shorter than a tick
  EXPECT_TRUE(probe->ticks.empty());
  EXPECT_FALSE(frame.Empty());
  EXPECT_TRUE(frame.Held(0));
  frame.PointerMove(20, 5);
  RunFrame(1);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"20.000 down held"}));
  EXPECT_TRUE(frame.Empty());
}

TEST_F(FrameInputTest, PointsBetweenEventsAreKeptToASixteenthOfAPixel) {
  frame.PointerDown(0, 0, 0);
  RunFrame(1);
  frame.PointerMove(1, 0);
  RunFrame(3);  // a third of a pixel a tick
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"0.0000 down held", "0.3125 held", "0.6875 held", "1.0000 held"}));
}

TEST_F(FrameInputTest, KeysLandInTheTickOfTheirPlaceInTheFrameAndANewScreenHoldsFromItsFirst) {
  frame.PointerMove(1, 1);
  frame.PointerMove(2, 2);
  frame.PointerMove(3, 3);
  frame.KeyDown(Key::Space);  // four of five events in: the last of two ticks
  frame.SetScreenSize(1080, 1920);
  RunFrame(2);
  EXPECT_EQ(probe->ticks, (std::vector<std::string>{"2.5000", "3.0000 space"}));
  EXPECT_EQ(probe->widths, (std::vector<int>{1080, 1080}));
}

}  // namespace
