/*
 * Runs a three-link position queue through a real engine and checks how far each follower lags the
 * one ahead. One fixture builds the chain; a second derives from it and adds a camera, a collider
 * and pointer input. Tests set the head's position or the pointer first and then run a frame,
 * because the frame is what carries the change down the chain.
 */
#include "game/track/queue_pos.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace {

eng::Vec3 HeadAt(int t) { return {0, 0, 50.f + static_cast<float>(t)}; }

// A head and two followers, authored as a chain of successors.
struct QueueTrail : ::testing::Test {
  QueueTrail() {
    // With 0.02 s steps, a 0.2 s delay is 10 queued positions, the count the tests expect.
    engine.SetFixedFrameTime(0.02f);
    head = Make("Head", HeadAt(1));
    first = Make("First", {5, 0, 0});
    second = Make("Second", {6, 0, 0});
    head->nextQueue = first;
    first->nextQueue = second;
  }

  QueuePos* Make(const char* name, const eng::Vec3& at) {
    eng::SceneObject* o = scene.CreateObject(name);
    o->SetPosition(at);
    return o->AddBehaviour<QueuePos>();
  }

  eng::Engine engine;
  // Bound from engine, so it must stay declared after it: members initialise in declaration order.
  eng::Scene& scene = engine.scene();
  QueuePos* head;
  QueuePos* first;
  QueuePos* second;
};

TEST_F(QueueTrail, TheHeadsFirstFrameLinksTheChainAndSizesEveryQueue) {
  engine.RunFrames(1);
  EXPECT_FALSE(head->headQueue);
  EXPECT_EQ(first->headQueue.Get(), head);
  EXPECT_EQ(second->headQueue.Get(), first);
  for (QueuePos* q : {head, first, second}) {
    EXPECT_EQ(q->maxCount, 10);
    EXPECT_FLOAT_EQ(q->delayTime, 0.2f);
    EXPECT_EQ(q->QueueCount(), 10u) << q->object().name();
  }
}

TEST_F(QueueTrail, FollowersStandTenAndTwentyOneStepsBehindAndTheTailTrimsItself) {
  head->delayTime = 0.2f;
  eng::LogCapture log;
  // Starting at 1 repeats the place the fixture gave the head, so the first step adds no jump.
  for (int t = 1; t <= 40; ++t) {
    head->object().SetPosition(HeadAt(t));
    engine.RunFrames(1);
    // At t = 12 the first follower should be at HeadAt(2), z 52. The second lags 11 steps more, so
    // it reaches that same place at t = 23.
    if (t >= 12) {
      EXPECT_EQ(first->object().position(), HeadAt(t - 10)) << "step " << t;
    }
    if (t >= 23) {
      EXPECT_EQ(second->object().position(), HeadAt(t - 21)) << "step " << t;
    }
  }
  EXPECT_EQ(log.Count("autoRelease"), 40) << "only the tail has no successor to consume its queue";
  EXPECT_EQ(second->QueueCount(), 10u);
}

TEST_F(QueueTrail, InitFillsTheChainFromAGivenPlace) {
  // No frame has run yet, so Init itself must link the chain and pass the delay down to the tail.
  head->Init({1, 1, 1}, 0.1f);
  EXPECT_EQ(second->headQueue.Get(), first);
  EXPECT_FLOAT_EQ(second->delayTime, 0.1f);
  EXPECT_EQ(first->GetLastPos(), eng::Vec3(1, 1, 1));
}

// The main camera looks down +z from 10 units in front of the head.
struct DraggedTrail : QueueTrail {
  DraggedTrail() {
    eng::SceneObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 0, 40});
    camera = cam->AddBehaviour<eng::Camera>();
    head->object().AddBehaviour<eng::BoxCollider>();
    input = &eng::InputModule::Get();
    input->SetScreenSize(800, 800);
    engine.RunFrames(1);
  }

  eng::Camera* camera;
  eng::InputModule* input;
};

TEST_F(DraggedTrail, APressOnTheHeadDragsItAtItsDepthUntilRelease) {
  eng::Vec3 onHead = camera->WorldToScreenPoint(head->object().position(), eng::Screen::size());
  input->PointerDown(0, onHead.x, onHead.y);
  engine.RunFrames(1);
  ASSERT_TRUE(head->IsDragged());
  // Depth along the view: head z 51 minus camera z 40.
  EXPECT_NEAR(head->sreenPos.z, 11.f, 1e-4f);

  input->PointerMove(onHead.x + 100, onHead.y);
  engine.RunFrames(1);
  eng::Vec3 expected = camera->ScreenToWorldPoint({onHead.x + 100, onHead.y, head->sreenPos.z}, eng::Screen::size());
  EXPECT_NEAR(head->object().position().x, expected.x, 1e-4f);
  EXPECT_NEAR(head->object().position().z, 51.f, 1e-4f);

  input->PointerUp(0, onHead.x + 100, onHead.y);
  engine.RunFrames(1);
  EXPECT_FALSE(head->IsDragged());
}

TEST_F(DraggedTrail, APressAwayFromTheHeadDragsNothing) {
  eng::Vec3 before = head->object().position();
  // Near a corner of the 800 by 800 screen, while the head lies on the camera's axis.
  input->PointerDown(0, 5, 5);
  engine.RunFrames(1);
  EXPECT_FALSE(head->IsDragged());
  input->PointerUp(0, 5, 5);
  engine.RunFrames(1);
  EXPECT_EQ(head->object().position(), before);
}

// Each dragged frame moves the trail once in the physics step and once more
// in the drag, so the first follower is 10 moves but only 5 frames behind.
TEST_F(DraggedTrail, DraggingMovesTheTrailTwiceAFrameSoFollowersCatchUpFaster) {
  eng::Vec3 onHead = camera->WorldToScreenPoint(head->object().position(), eng::Screen::size());
  input->PointerDown(0, onHead.x, onHead.y);
  std::vector<float> headX;
  for (int i = 0; i < 12; ++i) {
    input->PointerMove(onHead.x + static_cast<float>(i) * 10, onHead.y);
    engine.RunFrames(1);
    headX.push_back(head->object().position().x);
  }
  ASSERT_TRUE(head->IsDragged());
  // Ten moves at two a frame take 5 frames; the last index is 11, so this reads headX[6]. One move
  // a frame would give headX[1], and the next check makes sure the two places differ.
  EXPECT_FLOAT_EQ(first->object().position().x, headX[12 - 5 - 1]);
  EXPECT_GT(headX[12 - 5 - 1], headX[12 - 10 - 1]);
}

}  // namespace
