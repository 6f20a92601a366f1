#include "game/rider/camera_follow.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/battle/people_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {

class CameraFollowTest : public ::testing::Test {
 protected:
  // The view of 55 and the target are set while the camera is inactive, because the follow
  // behaviour stores both the view and the offset when it is created. The offset is (1, 6, 2)
  // minus (1, 0, 10), which gives (0, 6, -8).
  CameraFollowTest() {
    eng::Log::SetEcho(false);
    engine.SetFixedFrameTime(1.f / 60.f);
    rider = engine.scene().CreateObject("Rider");
    rider->SetPosition({1, 0, 10});
    eng::SceneObject* cam = engine.scene().CreateObject("Main Camera");
    cam->SetActive(false);
    cam->SetPosition({1, 6, 2});
    camera = cam->AddBehaviour<eng::Camera>();
    camera->fieldOfView = 55;
    follow = cam->AddBehaviour<CameraFollow>();
    follow->target = rider;
    cam->SetActive(true);
  }
  eng::Vec3 CameraPos() const { return follow->object().position(); }

  eng::Engine engine;
  eng::SceneObject* rider = nullptr;
  eng::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, CreationRegistersTheCameraAndRemembersTheOffsetAndTheView) {
  EXPECT_TRUE(PeopleManager::Instance()->mainCamera.Get() == camera);
  EXPECT_EQ(follow->offset, eng::Vec3(0, 6, -8));
  EXPECT_FLOAT_EQ(follow->_fieldOfView, 55);
}

TEST_F(CameraFollowTest, TheCameraClosesAFifthOfTheGapPerSecondOfGameTime) {
  rider->SetPosition({1, 0, 16});
  engine.Step(0.1f);
  // Goal z is 8; the gap of 6 shrinks by 0.1 * 5.
  EXPECT_NEAR(CameraPos().z, 2 + 6 * 0.5f, 1e-4);
  eng::Quat turn = follow->object().rotation();
  // A whole second times 5 would cover the gap five times over. The share is capped at the full
  // gap, so the camera stops on 8.
  engine.Step(1.f);
  EXPECT_NEAR(CameraPos().z, 8, 1e-4) << "a long frame lands on the goal, never past it";
  // Only the position follows the target; the rotation is left as it was.
  EXPECT_EQ(follow->object().rotation(), turn);

  rider->SetPosition({1, 0, 30});
  eng::Time::SetTimeScale(0);
  engine.Step(0.1f);
  EXPECT_NEAR(CameraPos().z, 8, 1e-4) << "a frozen clock freezes the camera";
}

TEST_F(CameraFollowTest, AClosedCameraStaysWhereItIs) {
  follow->isOpen = false;
  rider->SetPosition({1, 0, 40});
  engine.RunFrames(30);
  EXPECT_EQ(CameraPos(), eng::Vec3(1, 6, 2));
}

// Zoomed in, the camera holds the jump square from behind: the rider's own
// x and z at the ride's distance, its height at the arc's middle; once the
// view has widened again it is back on the plain follow.
TEST_F(CameraFollowTest, ZoomedInTheCameraStandsSquareBehindTheRiderAndGoesBackAfter) {
  engine.RunFrames(120);  // settled on the plain follow
  EXPECT_NEAR(eng::Magnitude(CameraPos() - (rider->position() + follow->offset)), 0, 1e-3);
  follow->PlaySlowMotion(true);
  engine.RunFrames(70);
  ASSERT_TRUE(follow->_isAim);
  EXPECT_FLOAT_EQ(follow->ZoomShare(), 1);
  for (eng::Vec3 at : {eng::Vec3{3, 1, 20}, eng::Vec3{-2, 2.5f, 21}}) {
    rider->SetPosition(at);
    engine.RunFrames(1);
    EXPECT_NEAR(CameraPos().x, at.x, 1e-4);
    EXPECT_NEAR(CameraPos().z, at.z - eng::Magnitude(follow->offset), 1e-4) << "as far as in the ride";
    EXPECT_GT(CameraPos().y, 0.f + 1.9f) << "over the middle of the arc from the take-off height";
    EXPECT_LT(CameraPos().y, 0.f + 2.5f + 1.9f) << "under its top";
  }
  follow->PlaySlowMotion(false);
  engine.RunFrames(30);
  EXPECT_GT(follow->ZoomShare(), 0.1f) << "still on its way back";
  engine.RunFrames(180);
  EXPECT_EQ(follow->ZoomShare(), 0);
  EXPECT_NEAR(eng::Magnitude(CameraPos() - (rider->position() + follow->offset)), 0, 1e-3);
}

// A take-off while the view still widens after a landing narrows it again
// from where it is, and the widening does not carry on over it.
TEST_F(CameraFollowTest, ATakeOffWhileTheViewWidensNarrowsItAgain) {
  follow->PlaySlowMotion(true);
  engine.RunFrames(70);
  follow->PlaySlowMotion(false);
  engine.RunFrames(20);
  ASSERT_FALSE(follow->_isAim);
  ASSERT_GT(camera->fieldOfView, 17);
  ASSERT_LT(camera->fieldOfView, 55);
  follow->PlaySlowMotion(true);
  engine.RunFrames(120);
  EXPECT_TRUE(follow->_isAim);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 17);
}

// The slow-motion switch as a sequence of requests and waits. A request the
// current state does not take is dropped.
TEST(CameraFollowSlowMotion, FollowsItsStateTable) {
  // FULL_SPEED sets the clock directly without telling the switch. A later ON that is dropped then
  // leaves the scale at 1, while one that is taken brings it back to 0.2, so the two can be told
  // apart.
  enum Request { NONE, ON, OFF, FULL_SPEED };
  struct Step {
    Request request;
    float gameSeconds;  // waited after the request
    float timeScale;
    bool isAim;
  };
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  };
  // A zoom lasts 0.2 seconds of game time in either direction. A wait of 0.25 therefore sees it
  // through, while 0.1 stops halfway into it.
  const Scenario scenarios[] = {
      {"on, zoom arrives, off, zoom leaves",
       {{ON, 0, 0.2f, false}, {NONE, 0.25f, 0.2f, true}, {OFF, 0, 1, true}, {NONE, 0.25f, 1, false}}},
      {"off while zooming in is dropped", {{ON, 0.1f, 0.2f, false}, {OFF, 0, 0.2f, false}, {NONE, 0.15f, 0.2f, true}}},
      {"on while zooming out is dropped",
       {{ON, 0.25f, 0.2f, true}, {OFF, 0.05f, 1, true}, {ON, 0, 1, true}, {NONE, 0.25f, 1, false}}},
      {"on while slow is dropped", {{ON, 0.25f, 0.2f, true}, {FULL_SPEED, 0, 1, true}, {ON, 0, 1, true}}},
      {"off while normal is dropped", {{FULL_SPEED, 0, 1, false}, {OFF, 0.25f, 1, false}}},
      {"on while zooming in slows again",
       {{ON, 0.1f, 0.2f, false}, {FULL_SPEED, 0, 1, false}, {ON, 0, 0.2f, false}, {NONE, 0.25f, 0.2f, true}}},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    // A new engine and camera for each scenario start the switch from its normal state, so no row
    // depends on the one before.
    eng::Engine e;
    e.SetFixedFrameTime(1.f / 60.f);
    eng::SceneObject* cam = e.scene().CreateObject("Camera");
    cam->AddBehaviour<eng::Camera>();
    auto* f = cam->AddBehaviour<CameraFollow>();
    for (size_t i = 0; i < sc.steps.size(); ++i) {
      const Step& st = sc.steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i);
      if (st.request == ON) f->playSlow()(true);
      if (st.request == OFF) f->playSlow()(false);
      if (st.request == FULL_SPEED) eng::Time::SetTimeScale(1);
      e.RunForGameSeconds(st.gameSeconds);
      EXPECT_FLOAT_EQ(eng::Time::timeScale(), st.timeScale);
      // The aim flag changes when a zoom finishes, not when the request is taken. It is still
      // false right after ON and still true right after OFF.
      EXPECT_EQ(f->_isAim, st.isAim);
    }
  }
}

// The zoom-out's state change keeps the plain zoom's fifth of a second (a
// take-off within it gets no slow motion), while the view itself widens
// over a longer ease.
TEST_F(CameraFollowTest, TheZoomInTakesOneRealSecondAndTheZoomOutAFifthWhileTheViewWidensLonger) {
  follow->PlaySlowMotion(true);
  int frames = 0;
  while (!follow->_isAim && frames < 1000) {
    engine.RunFrames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 60, 1);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 17);
  follow->PlaySlowMotion(false);
  frames = 0;
  while (follow->_isAim && frames < 1000) {
    engine.RunFrames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 12, 1);
  EXPECT_LT(camera->fieldOfView, 40) << "still widening";
  while (camera->fieldOfView < 55 && frames < 1000) {
    engine.RunFrames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, CameraFollow::RETURN_SECONDS * 60, 1);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 55);
}

}  // namespace
