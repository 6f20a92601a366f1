/*
 * Drives RotateSkids through RiderScene and checks steering, movement limits, body facing, colour
 * flips and slope alignment. Press, DragTo and Release each queue a pointer event and run one
 * frame, so the distance between two calls is the finger travel of one frame. The results show up
 * in dir, mDir, _isDown and the objects' transforms. GameState is reached through static calls
 * rather than through the scene: RiderScene starts the round at the end of its constructor and
 * resets it in its destructor, and tests that need another state must set it after construction.
 */
#include "game/rider/rotate_skids.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/presentation/ui_manager.h"
#include "platform/ui/ui.h"
#include "tests/game/rider/rider_scene.h"

namespace {

// The scene sets the "VIB" preference to 0, and a vibration request then leaves this line in the
// log. Counting the line counts the requests.
constexpr const char* VIB_OFF_LINE = "[VibratorManager]:VibratorEnable==False";

float Deg(float radians) { return radians * 57.29578f; }
// Yaw of a horizontal direction, degrees, positive toward +x.
float YawOf(const eng::Vec3& d) { return Deg(std::atan2(d.x, d.z)); }

class RotateSkidsTest : public ::testing::Test {
 protected:
  RiderScene s;
};

// ---- Steering -------------------------------------------------------------------------

TEST_F(RotateSkidsTest, FingerTravelPerFrameSetsTheSidewaysSpeedWithTheOverFastCap) {
  // Travel is first scaled to a 750-pixel-wide screen, then doubled. A scaled travel above 10 does
  // not clamp at 20 but falls back to 10 in the drag's direction.
  struct Case {
    int screenWidth;
    float travel;  // pixels in one frame
    float expected;
  };
  // On a 1500 screen, 20 pixels scale to 10 and give 20, while 21 scale to 10.5, pass the
  // threshold and give 10. On a 375 screen, 5 pixels also scale to 10 and give 20. The threshold
  // itself still counts as normal travel.
  const Case cases[] = {
      {750, 0, 0},        {750, 5, 10},       {750, 10, 20},     {750, -10, -20},
      {750, 10.5f, 10},   {750, -10.5f, -10}, {750, 100, 10},    {1500, 20, 20},
      {1500, 21, 10},     {375, 5, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.screenWidth << " travel " << c.travel);
    s.input->SetScreenSize(c.screenWidth, 1334);
    s.Press(200);
    EXPECT_FLOAT_EQ(s.skids->dir.x, 0) << "the frame a drag starts steers nothing";
    s.DragTo(200 + c.travel);
    EXPECT_FLOAT_EQ(s.skids->dir.x, c.expected);
    // Ending the drag makes the next case begin with a press of its own, so its travel is measured
    // from 200 and not from where this case stopped.
    s.Release(200 + c.travel);
  }
}

// The autoplayer works out the drag for the steering it wants with the
// rider's own conversion: dragging that far steers that much on any screen.
TEST_F(RotateSkidsTest, TheTravelForASteeringSteersThatMuch) {
  // For these values the travel is steering * width / 1500: a steering of 10 needs 10 pixels at
  // width 1500 and 2.5 at 375. Scaled to 750, none exceeds 5, so the over-fast rule does not come
  // into play.
  for (int width : {375, 750, 1080, 1500}) {
    for (float steering : {-8.f, 2.5f, 10.f}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " steering " << steering);
      s.input->SetScreenSize(width, 1334);
      const float travel = s.skids->TravelForSteering(steering, static_cast<float>(width));
      s.Press(200);
      s.DragTo(200 + travel);
      EXPECT_NEAR(s.skids->dir.x, steering, 1e-3f);
      s.Release(200 + travel);
    }
  }
}

// Steering follows the travel since the previous frame, not the distance from the press: 300 to
// 305 gives 10, no move gives 0, and 305 to 304 gives -2.
TEST_F(RotateSkidsTest, AFingerHeldStillStopsSteeringAndReleaseClearsItInTheSameFrame) {
  s.Press(300);
  s.DragTo(305);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 10);
  s.Frame();
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0) << "no travel since the last sample";
  s.DragTo(304);
  EXPECT_FLOAT_EQ(s.skids->dir.x, -2);
  float z = s.rider->position().z;
  // The move and the release fall into one frame. Release wins: the 6 pixels travelled would
  // otherwise have steered by 12.
  s.input->PointerMove(310, 600);
  s.Release(310);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0);
  EXPECT_FALSE(s.skids->_isDown);
  s.Frame();
  EXPECT_GT(s.rider->position().z, z) << "the rider keeps rolling forward";
}

TEST_F(RotateSkidsTest, APressStartsADragWithOneLightVibrationRequest) {
  eng::LogCapture log;
  s.Press(300);
  EXPECT_TRUE(s.skids->_isDown);
  EXPECT_EQ(log.Count(VIB_OFF_LINE), 1);
  s.DragTo(310);
  EXPECT_EQ(log.Count(VIB_OFF_LINE), 1) << "only the press asks for vibration";
}

TEST_F(RotateSkidsTest, APressOverTheInterfaceStartsNoDragAndNoVibration) {
  eng::SceneObject* hud = s.engine.scene().CreateObject("Canvas");
  hud->AddBehaviour<eng::Canvas>();
  eng::SceneObject* panel = s.engine.scene().CreateObject("Panel", hud);
  auto* rect = panel->AddBehaviour<eng::UIRect>();
  // Anchors at opposite corners with no size offset stretch the panel over the whole canvas, so
  // the press at 300 is bound to land on it.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  panel->AddBehaviour<eng::Image>();
  hud->AddBehaviour<UIManager>();
  // The check stops the test early if the UIManager singleton belongs to something other than this
  // canvas.
  ASSERT_EQ(UIManager::Instance()->object().name(), "Canvas");

  eng::LogCapture log;
  s.Press(300);
  s.DragTo(310);
  EXPECT_FALSE(s.skids->_isDown);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0);
  EXPECT_EQ(log.Count(VIB_OFF_LINE), 0);
}

// A drag begins from the frame in which the press happens, not from the pointer being down. That
// frame passes while the round is not running, so the later move finds no drag to continue, even
// though the finger never lifted.
TEST_F(RotateSkidsTest, APressMadeBeforeTheRoundStartsIsNotSeen) {
  GameState::GameNone();
  s.Press(300);
  GameState::GameStart();
  s.DragTo(310);
  EXPECT_FALSE(s.skids->_isDown);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0);
  s.Press(310);
  s.DragTo(315);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 10) << "the next press steers";
}

TEST(RotateSkidsStartTap, TheTapThatStartsTheRoundSteersNothingAndTheNextPressSteers) {
  eng::SceneObject* guide = nullptr;
  // The HUD updates before the rider, so the guide page is already closed
  // and the round running when the rider sees the starting press.
  RiderScene s([&guide](eng::Scene& scene) {
    eng::SceneObject* hud = scene.CreateObject("Canvas");
    // Kept inactive while it is built, so that guideUI is already assigned when the canvas and its
    // manager come to life.
    hud->SetActive(false);
    hud->AddBehaviour<eng::Canvas>();
    guide = scene.CreateObject("Guide", hud);
    auto* rect = guide->AddBehaviour<eng::UIRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    guide->AddBehaviour<eng::Image>();
    hud->AddBehaviour<UIManager>()->guideUI = guide;
    hud->SetActive(true);
  });
  // The scene's constructor ends by starting the round, so the state has to be put back before the
  // guide page can appear.
  GameState::GameNone();
  s.Frame();  // the guide page comes up
  ASSERT_TRUE(guide->activeSelf());

  eng::LogCapture log;
  s.Press(300);
  // These two conditions prove that this very frame closed the page and started the round. Without
  // them the checks below could pass simply because no round was running.
  ASSERT_TRUE(GameState::IsStateStart());
  ASSERT_FALSE(guide->activeSelf());
  EXPECT_FALSE(s.skids->_isDown);
  EXPECT_EQ(log.Count(VIB_OFF_LINE), 0) << "the starting tap asks for no vibration";
  s.DragTo(310);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 0);
  s.Release(310);
  s.Press(310);
  s.DragTo(315);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 10) << "the next press steers";
  // The log has been captured since before the starting tap, so the single line belongs to the
  // second press.
  EXPECT_EQ(log.Count(VIB_OFF_LINE), 1);
}

// Losing control neither zeroes the sideways speed nor ends the drag. The release goes unread,
// which is why _isDown is still true after the finger has lifted.
TEST_F(RotateSkidsTest, WithoutPlayerControlPressesAreIgnoredAndTheSidewaysSpeedFreezes) {
  s.Press(300);
  s.DragTo(305);
  s.skids->IsPlayerControl = false;
  s.DragTo(400);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 10);
  s.Release(400);
  EXPECT_TRUE(s.skids->_isDown) << "a drag in progress is not ended by losing control";
}

// ---- Motion and limits -------------------------------------------------------------------

TEST_F(RotateSkidsTest, TheRiderMovesOnlyInTheStartStateAndWhileMoving) {
  struct Case {
    bool start;
    bool isMove;
    bool moves;
  };
  // Both conditions are needed. At a moveSpeed of 6, 60 frames of 1/60 second make 6 units. Each
  // case measures from the rider's current z, since earlier cases have already moved it.
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " isMove " << c.isMove);
    if (c.start) GameState::GameStart();
    else GameState::GameNone();
    s.skids->isMove = c.isMove;
    float z = s.rider->position().z;
    s.Frames(60);
    if (c.moves) EXPECT_NEAR(s.rider->position().z - z, 6, 1e-3);
    else EXPECT_FLOAT_EQ(s.rider->position().z, z);
  }
}

// Sampling the finger and applying the speed are separate: dir.x reaches 10 as usual, yet x and z
// stay where they were.
TEST_F(RotateSkidsTest, StopMoveHaltsTheRiderButSteeringSamplesGoOn) {
  s.skids->StopMove();
  float z = s.rider->position().z;
  s.Press(300);
  s.DragTo(305);
  EXPECT_FLOAT_EQ(s.rider->position().z, z);
  EXPECT_FLOAT_EQ(s.skids->dir.x, 10);
  EXPECT_FLOAT_EQ(s.rider->position().x, 0);
}

TEST_F(RotateSkidsTest, TheRiderStaysInsideItsSideAndHeightLimits) {
  struct Case {
    eng::Vec3 start;
    eng::Vec3 speed;  // dir: x sideways, y vertical
    float expectedX;
    float expectedY;
  };
  // Each start lies 0.05 or 0.1 short of a limit, with a speed that pushes across it. The allowed
  // range is -5 to 5 sideways and 0 to 10 in height; the rider is held exactly at the edge.
  const Case cases[] = {
      {{4.95f, 0.1f, 0}, {20, 0, 0}, 5, 0.1f},    // pressed against the right limit
      {{-4.95f, 0.1f, 0}, {-20, 0, 0}, -5, 0.1f}, // and the left one
      {{0, 9.9f, 0}, {0, 30, 0}, 0, 10},           // the ceiling
      {{0, 0.05f, 0}, {0, -30, 0}, 0, 0},          // the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start x " << c.start.x << " y " << c.start.y);
    s.rider->SetPosition(c.start);
    // Written directly because no finger is down, and because a drag could not supply the vertical
    // part.
    s.skids->dir = c.speed;
    s.Frames(10);
    EXPECT_FLOAT_EQ(s.rider->position().x, c.expectedX);
    EXPECT_NEAR(s.rider->position().y, c.expectedY, 1e-5);
  }
}

TEST_F(RotateSkidsTest, TheFollowLineTrailsTheRiderButKeepsClearOfBothLimits) {
  s.Frame();
  eng::Vec3 rider = s.rider->position();
  // The line starts at the origin, so the gap equals the rider's z. After one frame the rider is
  // at 6 / 60 = 0.1 and the line at 0.02, which also shows that the line follows the position
  // already moved in that frame.
  EXPECT_NEAR(s.line->position().z, rider.z * 0.2f, 1e-5) << "a fifth of the gap each moving frame";

  for (float side : {5.f, -5.f}) {
    s.rider->SetPosition({side, RiderScene::RIDE_HEIGHT, s.rider->position().z});
    // Tracks the smallest clearance over all frames, so an overshoot that later corrects itself is
    // caught too. 10 is larger than any clearance measured here, which cannot exceed 5.
    float closest = 10;
    for (int i = 0; i < 120; ++i) {
      s.Frame();
      closest = std::min(closest, 5 - std::fabs(s.line->position().x));
    }
    EXPECT_NEAR(closest, 0.24f, 1e-5) << "side " << side;
    // The side limit of 5 less the clearance of 0.24 gives 4.76, though the rider itself stands on
    // the limit.
    EXPECT_NEAR(s.line->position().x, side > 0 ? 4.76f : -4.76f, 1e-5);
  }
}

// ---- Body facing ------------------------------------------------------------------------

TEST_F(RotateSkidsTest, OutsideADragTheBodyTurnsAlongTheRoadOrItsBackDoesInRed) {
  struct Case {
    ColorState state;
    float startYaw;
    float settledYaw;
  };
  // Blue settles with its front along the road and red with its back, hence 180. Each colour is
  // started from both sides, to show that the turn works either way round.
  const Case cases[] = {{ColorState::Blue, 40, 0}, {ColorState::Blue, -70, 0}, {ColorState::Red, 150, 180},
                        {ColorState::Red, -120, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.state) << " from " << c.startYaw);
    s.skids->ChangeStatus(c.state);
    s.body->SetRotation(eng::EulerDeg(0, c.startYaw, 0));
    s.Frames(180);
    // Absolute values are compared because 180 and -180 are the same heading, and atan2 may return
    // either.
    EXPECT_NEAR(std::fabs(YawOf(s.body->forward())), std::fabs(c.settledYaw), 0.5f);
  }
}

TEST_F(RotateSkidsTest, ABodyStrayingThirtySevenDegreesFromTheDragTurnsTowardTheFixedSideTarget) {
  // The drag direction comes from dir: x from the finger, z from content.
  struct Case {
    ColorState state;
    float bodyYaw;    // degrees
    float dragAngle;  // degrees between the reference direction and the drag
    eng::Vec3 expectedTarget;
  };
  // Half a degree either side of the 37-degree threshold.
  const float a36 = 36.5f, a38 = 37.5f;
  auto along = [](float deg) { return eng::Vec3{std::sin(deg / 57.29578f), 0, std::cos(deg / 57.29578f)}; };
  // Below the threshold the target is the drag direction itself, as a unit vector. Above it the
  // target becomes the fixed vector (1, 0, 3) or its mirror image, a yaw of about 18.4 degrees
  // whatever the drag angle.
  const Case cases[] = {
      {ColorState::Blue, 0, a36, along(a36)},
      {ColorState::Blue, 0, a38, {1, 0, 3}},
      {ColorState::Blue, 0, -a36, along(-a36)},
      {ColorState::Blue, 0, -a38, {-1, 0, 3}},
      {ColorState::Red, 180, a36, along(a36)},  // red measures from the body's back
      {ColorState::Red, 180, a38, {1, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.state) << " drag " << c.dragAngle);
    s.skids->ChangeStatus(c.state);
    s.body->SetRotation(eng::EulerDeg(0, c.bodyYaw, 0));
    // A drag whose sideways speed is 10 per frame of finger travel.
    s.Press(300);
    float dirX = c.dragAngle > 0 ? 10.f : -10.f;
    // Chooses the forward part so that the sideways 10 makes the wanted angle: for 37.5 degrees,
    // 10 / tan(37.5) is about 13.03. It must be set before DragTo, whose frame works out mDir.
    s.skids->dir.z = 10.f / std::tan(std::fabs(c.dragAngle) / 57.29578f);
    // The press was at 300, so 305 is 5 pixels to the right and gives 10, while 295 is 5 to the
    // left and gives -10.
    s.DragTo(305 + (dirX > 0 ? 0 : -10));
    ASSERT_FLOAT_EQ(s.skids->dir.x, dirX);
    eng::Vec3 got = s.skids->mDir;
    EXPECT_NEAR(got.x, c.expectedTarget.x, 1e-4);
    EXPECT_NEAR(got.z, c.expectedTarget.z, 1e-4);
    s.Release(305);
    // Cleared so that the next case's press frame starts without a forward part.
    s.skids->dir.z = 0;
  }
}

TEST_F(RotateSkidsTest, AHardDragTurnsTheBodyOnlyAsFarAsTheSideTarget) {
  s.Press(300);
  for (int i = 1; i <= 120; ++i) s.DragTo(300 + 5.f * i);  // 10 sideways, nothing forward
  EXPECT_NEAR(YawOf(s.body->forward()), YawOf({1, 0, 3}), 0.5f);
  s.skids->ChangeStatus(ColorState::Red);
  // Continues from the last finger position, so the steady 5 pixels a frame are not broken by a
  // jump that would count as over-fast. Red gets more frames because the body has to swing round
  // until its back leads.
  for (int i = 121; i <= 400; ++i) s.DragTo(300 + 5.f * i);
  EXPECT_NEAR(YawOf(-s.body->forward()), YawOf({1, 0, 3}), 0.5f) << "in red the back leads";
}

// Red would normally pull the body toward 180 degrees. An unchanged yaw of 40 after 30 frames
// shows that the flag suspends turning. The flag has no time limit here: it stays up until the
// ground probe hits, and then the animator's parameter drops with it.
TEST_F(RotateSkidsTest, WhileTheJumpFlagIsUpTheBodyHoldsStillUntilTheGroundIsHit) {
  s.rider->SetPosition({0, 3, 0});  // off the ground
  s.body->SetRotation(eng::EulerDeg(0, 40, 0));
  s.skids->RotateColor();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);
  int isJump = eng::Animator::StringToHash("IsJump");
  EXPECT_TRUE(s.animator->GetBool(isJump));
  s.Frames(30);
  EXPECT_NEAR(YawOf(s.body->forward()), 40, 1e-3);
  EXPECT_TRUE(s.skids->_isJump);

  s.rider->SetPosition({0, RiderScene::RIDE_HEIGHT, s.rider->position().z});
  s.Frame();
  EXPECT_TRUE(s.skids->isGround);
  EXPECT_FALSE(s.skids->_isJump);
  EXPECT_FALSE(s.animator->GetBool(isJump));
}

TEST_F(RotateSkidsTest, TwoFlipsReturnTheColourWhereItWas) {
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Blue);
  s.skids->RotateColor();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);
  s.skids->RotateColor();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Blue);
}

TEST_F(RotateSkidsTest, AHopOnTheGroundFlipsTheColourAndTheFlagDropsAtTheNextGroundHit) {
  auto* body = s.rider->AddBehaviour<eng::Rigidbody>();
  // With gravity off and the body not kinematic, the hop's force is the only source of vertical
  // velocity.
  body->useGravity = false;
  body->isKinematic = false;
  body->mass = 2;
  s.skids->Jump();
  EXPECT_EQ(s.skids->GetCurState(), ColorState::Red);
  EXPECT_TRUE(s.skids->_isJump);
  s.Frame();
  EXPECT_FALSE(s.skids->_isJump);
  s.Frames(2);  // at least one physics step
  // Velocity gained is force * time / mass, so a force of 2 on a mass of 2 adds one fixed step's
  // worth. An impulse of 2 would have left 1 instead. The force lasts for a single step, so
  // further steps within these frames add nothing.
  EXPECT_NEAR(body->velocity.y, 2 * eng::Time::fixedDeltaTime() / 2, 1e-5) << "a continuous force of 2";
}

// No frame runs between the two calls, so the flag is lowered by RotateColorFinsh itself and not
// by a ground hit.
TEST_F(RotateSkidsTest, RotateColorFinshLowersTheJumpFlagAndSaysSo) {
  eng::LogCapture log;
  s.skids->RotateColor();
  s.skids->RotateColorFinsh();
  EXPECT_FALSE(s.skids->_isJump);
  EXPECT_TRUE(log.Contains("旋转完成"));
}

// ---- Slope alignment -------------------------------------------------------------------

// A ramp above the road, tilted by `rise` degrees (rising ahead for
// positive), with the rider hovering a metre above it: off the ground, but
// within reach of the two slope probes.
void BuildRamp(RiderScene& s, float rise) {
  eng::SceneObject* ramp = s.engine.scene().CreateObject("Ramp");
  ramp->SetLayer(eng::Layers::NameToLayer("Ground"));
  ramp->SetPosition({0, 5, 0});
  // A positive turn about x dips the front, so the sign is reversed to make a positive rise climb
  // ahead.
  ramp->SetRotation(eng::EulerDeg(-rise, 0, 0));
  ramp->AddBehaviour<eng::BoxCollider>()->size = {10, 1, 60};
  s.rider->SetPosition({0, 6.5f, 0});  // below the height limit of 10
  // Standing still keeps the rider over the middle of the ramp, where its height above the surface
  // is about a metre.
  s.skids->moveSpeed = 0;
}

// Measured about the negative right axis so that nose up is positive, the same sign as a ramp's
// rise.
float Pitch(const RiderScene& s) { return eng::SignedAngle(eng::FORWARD, s.rider->forward(), -eng::RIGHT); }

TEST(RotateSkidsSlope, OffTheGroundTheRiderPitchesToTheSlopeBelow) {
  for (float rise : {12.f, -12.f}) {
    SCOPED_TRACE(rise);
    // Built anew for each slope, so the second one starts from a level rider and not from the
    // first one's pitch.
    RiderScene s;
    BuildRamp(s, rise);
    s.Frames(120);
    EXPECT_FALSE(s.skids->isGround);
    // The tolerance is a little over one degree, the size of slope that the next test shows to be
    // ignored, so the pitch may settle slightly short.
    EXPECT_NEAR(Pitch(s), rise, 1.1f);
    EXPECT_GT(Pitch(s) * rise, 0) << "nose up for a rising slope, down for a falling one";
  }
}

// 0.9 degrees lies just under the threshold. The pitch must remain exactly zero over all 60
// frames, not merely small, so a slow creep toward the slope would fail.
TEST(RotateSkidsSlope, ASlopeOfOneDegreeOrLessLeavesThePitchAlone) {
  RiderScene s;
  BuildRamp(s, 0.9f);
  s.Frames(60);
  EXPECT_FLOAT_EQ(Pitch(s), 0);
}

}  // namespace
