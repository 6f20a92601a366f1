/*
 * Follows a board jump from contact to landing: the colour flip, the loss of control, the slowed
 * clock, the arc and the return to riding. The fixture adds a following camera, a landing point
 * and one board to the rider's scene. Most tests hand the board's collider straight to the rider's
 * OnTriggerEnter and then run frames until isMove is true again; the last one lets the physics
 * find the contact.
 */
#include <gtest/gtest.h>

#include "game/battle/people_manager.h"
#include "game/rider/camera_follow.h"
#include "game/rider/jump_board.h"
#include "platform/render/render.h"
#include "platform/core/time.h"
#include "tests/game/rider/rider_scene.h"

namespace {

class BoardJumpTest : public ::testing::Test {
 protected:
  BoardJumpTest() {
    eng::Scene& scene = s.engine.scene();
    eng::SceneObject* cam = scene.CreateObject("Main Camera");
    // Inactive while it is set up, because CameraFollow takes its offset from the camera's and
    // target's positions when it wakes.
    cam->SetActive(false);
    cam->SetPosition({0, 6, -8});
    camera = cam->AddBehaviour<eng::Camera>();
    follow = cam->AddBehaviour<CameraFollow>();
    follow->target = s.rider;
    cam->SetActive(true);

    // Must exist before MakeBoard, which stores the pointer in the board. Its height of 3 is there
    // to be ignored by the jump.
    landing = scene.CreateObject("Down");
    landing->SetPosition({1.5f, 3, 12});
    board = MakeBoard({0, 0, 4});
  }

  // Every board shares the one landing point, and boardShape refers to the board made last.
  eng::SceneObject* MakeBoard(const eng::Vec3& at) {
    eng::SceneObject* b = s.engine.scene().CreateObject("Board");
    b->SetTag("Jump");
    b->SetPosition(at);
    boardShape = b->AddBehaviour<eng::BoxCollider>();
    b->AddBehaviour<JumpBoard>()->jumpDownPos = landing;
    return b;
  }

  // Skips the physics, so the rider need not be anywhere near the board.
  void Enter(eng::SceneObject* b) { s.skids->OnTriggerEnter(*b->GetBehaviour<eng::BoxCollider>()); }
  // Frames until the rider takes up its run again.
  int FramesToLanding() {
    // Returns 0 if the rider is already running. The cap of 1000 makes a jump that never lands
    // fail a check instead of hanging the test.
    int frames = 0;
    while (!s.skids->isMove && frames < 1000) {
      s.Frame();
      ++frames;
    }
    return frames;
  }

  RiderScene s;
  eng::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
  eng::SceneObject* landing = nullptr;
  eng::SceneObject* board = nullptr;
  eng::BoxCollider* boardShape = nullptr;
};

TEST_F(BoardJumpTest, TakeOffFlipsTheColourHandsControlToTheJumpAndSlowsTheGame) {
  eng::LogCapture log;
  Enter(board);
  EXPECT_TRUE(log.Contains("AAA"));
  // Without the "Jump" tag, a later contact with this board is ignored.
  EXPECT_EQ(board->tag(), "Untagged");
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);
  EXPECT_FALSE(s.skids->IsPlayerControl);
  EXPECT_TRUE(s.skids->isJump);
  EXPECT_FALSE(s.skids->isMove);
  EXPECT_TRUE(s.skids->_isJump);
  EXPECT_TRUE(s.animator->GetBool(eng::Animator::StringToHash("IsJump")));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
  EXPECT_TRUE(s.skids->_cameraFollow.Get() == follow) << "found through the registered main camera";
}

TEST_F(BoardJumpTest, TheJumpArcsToTheLandingPointAtTakeOffHeightAndGivesControlBack) {
  float takeOffY = s.rider->position().y;
  float turnYaw = s.Yaw(s.turn);
  Enter(board);
  float highest = takeOffY;
  // Half a second at time scale 0.2 takes 2.5 real seconds, or 150 frames at 60 a second.
  int frames = 0;
  while (!s.skids->isMove && frames < 1000) {
    s.Frame();
    ++frames;
    highest = std::max(highest, s.rider->position().y);
  }
  // Half a second of game time at a fifth of the speed, the first 0.2 s of
  // it while the zoom arrives.
  EXPECT_NEAR(frames, 150, 3);
  eng::Vec3 p = s.rider->position();
  EXPECT_NEAR(p.x, 1.5f, 1e-4);
  EXPECT_NEAR(p.z, 12, 1e-4);
  EXPECT_NEAR(p.y, takeOffY, 1e-4) << "the landing point's own height does not matter";
  EXPECT_NEAR(highest, takeOffY + 2.5f, 0.05f);
  // The absolute difference accepts a half turn either way, such as 90 to -90.
  EXPECT_NEAR(std::fabs(s.Yaw(s.turn) - turnYaw), 180, 0.5f);
  EXPECT_TRUE(s.skids->IsPlayerControl);
  EXPECT_FALSE(s.skids->isJump);
  EXPECT_FALSE(s.skids->_isJump);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  // The aim state ends about 12 frames after landing, but the view widens for longer, so it is
  // checked only after 60 frames in all.
  s.Frames(20);
  EXPECT_FALSE(follow->_isAim);
  s.Frames(40);
  EXPECT_NEAR(camera->fieldOfView, 60, 1e-4) << "the view has widened again";
}

TEST_F(BoardJumpTest, ALandingUndoesAStopAndALossOfControlThatArriveMidJumpAndEndsTheDrag) {
  s.Press(300);
  s.DragTo(305);
  Enter(board);
  // Ten of about 150 frames, so the stop and the loss of control arrive well inside the jump.
  s.Frames(10);
  s.skids->StopMove();
  s.skids->IsPlayerControl = false;
  FramesToLanding();
  EXPECT_TRUE(s.skids->isMove);
  EXPECT_TRUE(s.skids->IsPlayerControl);
  EXPECT_FALSE(s.skids->_isDown);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0);
  s.DragTo(320);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0) << "the finger still down steers only after a new press";
}

TEST_F(BoardJumpTest, EachBoardLaunchesOnceAndTwoBoardsFlipTheColourBack) {
  Enter(board);
  FramesToLanding();
  Enter(board);
  EXPECT_TRUE(s.skids->isMove) << "a used board is just scenery";
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);

  s.Frames(30);  // let the zoom-out finish
  // It stands at z 20 but still sends the rider to the shared landing point at z 12.
  eng::SceneObject* second = MakeBoard({0, 0, 20});
  Enter(second);
  EXPECT_FALSE(s.skids->isMove);
  FramesToLanding();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Blue);
}

TEST_F(BoardJumpTest, ABoardEnteredOutsideTheRoundStillLaunches) {
  GameState::GameNone();
  Enter(board);
  EXPECT_FALSE(s.skids->isMove);
  // Outlasts the 150 frames of a jump, so the rider must have landed although no round is running.
  s.Frames(200);
  EXPECT_TRUE(s.skids->isMove);
}

// First a tag without the component, then the component without a tag. No frame runs in between,
// so a launch by either would still show in isMove.
TEST_F(BoardJumpTest, OnlyTaggedBoardsWithABoardComponentLaunch) {
  eng::SceneObject* plain = s.engine.scene().CreateObject("Box");
  plain->SetTag("Jump");
  auto* shape = plain->AddBehaviour<eng::BoxCollider>();
  s.skids->OnTriggerEnter(*shape);
  board->SetTag("Untagged");
  Enter(board);
  EXPECT_TRUE(s.skids->isMove);
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Blue);
  EXPECT_EQ(plain->tag(), "Jump");
}

TEST_F(BoardJumpTest, RidingIntoABoardLaunchesTheJumpThroughThePhysicsContact) {
  // A kinematic body lets the physics report trigger contacts while the controller goes on moving
  // the rider by its position.
  auto* body = s.rider->AddBehaviour<eng::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  s.rider->AddBehaviour<eng::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  s.rider->SetTag("Player");
  boardShape->isTrigger = true;
  // 4 units at 6 a second take about 0.67 s, or 40 frames, and the boxes touch sooner. The cap of
  // 120 ends the loop if no contact comes.
  int frames = 0;
  while (s.skids->isMove && frames < 120) {
    s.Frame();
    ++frames;
  }
  EXPECT_LT(frames, 60) << "the board is 4 units ahead at 6 units a second";
  EXPECT_EQ(board->tag(), "Untagged");
  EXPECT_TRUE(board->GetBehaviour<JumpBoard>()->isTriggerOnce);
  FramesToLanding();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);
}

}  // namespace
