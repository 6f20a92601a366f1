#include <gtest/gtest.h>

#include "game/rider/camera_follow.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/time.h"

namespace {

TEST(CameraFollowReload, ALevelDestroyedInSlowMotionGivesTheClockBackItsPace) {
  eng::Engine engine;
  auto* target = engine.scene().CreateObject("Rider");
  auto* cameraObject = engine.scene().CreateTemplate("Camera");
  cameraObject->AddBehaviour<eng::Camera>();
  auto* follow = cameraObject->AddBehaviour<CameraFollow>();
  follow->target = target;
  engine.scene().AddToScene(cameraObject);
  follow->PlaySlowMotion(true);
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.2f);
  engine.scene().Destroy(cameraObject);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

}  // namespace
