/*
 * Destroys a camera while it holds the game in slow motion and checks that the global time scale
 * returns to 1, since nothing else would reset it for the next level.
 */
#include <gtest/gtest.h>

#include "game/rider/camera_follow.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/core/time.h"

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
  // The check comes after a frame, which lets the destruction run its course.
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

}  // namespace
