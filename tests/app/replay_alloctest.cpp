// What a window or a page does each tick beside the game, for replays and
// fixed ticks, must not touch the heap once started: spreading a host's
// input over a frame's ticks, recording each tick's input, and the state
// checksum taken every second.
#include <gtest/gtest.h>

#include "app/replay_recording.h"
#include "app/state_checksum.h"
#include "platform/core/engine_ticks.h"
#include "platform/input/frame_input.h"
#include "platform/input/input.h"
#include "tests/alloc_counter.h"

namespace {

TEST(ReplayAllocations, SpreadingRecordingAndCheckingTicksAllocateNothing) {
  eng::Engine engine;
  eng::InputModule& input = *engine.AddModule<eng::InputModule>();
  auto* recorder = engine.AddModule<InputRecorder>(engine);
  for (int i = 0; i < 300; ++i) {
    eng::SceneObject* o = engine.scene().CreateObject("Thing");
    o->SetPosition({static_cast<float>(i), 0, 0});
    engine.scene().CreateObject("Part", o);
  }
  eng::FrameInput frame;
  // A 30 Hz host: a drag's few events a frame, two ticks each.
  auto hostFrame = [&](int k) {
    if (k % 50 == 0) frame.PointerDown(0, 100, 200);
    for (int e = 0; e < 3; ++e) frame.PointerMove(100.f + static_cast<float>(k % 50) * 7 + static_cast<float>(e), 200);
    if (k % 50 == 49) frame.PointerUp(0, 400, 200);
    frame.Spread(2, input);
    for (int t = 0; t < 2; ++t) {
      frame.Feed(input, t);
      engine.Step(eng::TICK_SECONDS);
    }
  };
  for (int k = 0; k < 20; ++k) hostFrame(k);
  g_allocations = 0;
  uint32_t sum = 0;
  g_counting = true;
  for (int k = 20; k < 1000; ++k) {
    hostFrame(k);
    if (k % 30 == 0) sum ^= StateChecksum(engine);
  }
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  EXPECT_GT(recorder->changes().size(), 1000u) << "the drag changed the input most ticks";
  EXPECT_NE(sum, 0u);
}

}  // namespace
