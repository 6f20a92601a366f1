// A rider steered by a held drag, followed by the chase camera and carried
// along a rail, must not touch the heap frame after frame.
#include <gtest/gtest.h>

#include "game/rider/camera_follow.h"
#include "game/rider/guard_bar.h"
#include "tests/alloc_counter.h"
#include "tests/game/rider/rider_scene.h"

namespace {

TEST(RiderAllocations, RidingSteeringAndFollowingAllocateNothingPerFrame) {
  RiderScene s;
  eng::Scene& scene = s.engine.scene();
  eng::SceneObject* cam = scene.CreateObject("Main Camera");
  cam->SetActive(false);
  cam->AddBehaviour<eng::Camera>();
  cam->AddBehaviour<CameraFollow>()->target = s.rider;
  cam->SetActive(true);

  eng::SceneObject* rail = scene.CreateObject("Rail");
  rail->SetActive(false);
  rail->SetPosition({4, 0, 0});
  scene.CreateObject("pStart", rail)->SetLocalPosition({0.5f, 0, 0});
  scene.CreateObject("pEnd", rail)->SetLocalPosition({0.5f, 0, 1});
  GuardBar* bar = rail->AddBehaviour<GuardBar>();
  rail->SetActive(true);
  bar->JumpToWall(s.rider);

  s.Press(300);
  s.Frames(30);  // the pull-in completes; the first frames settle every lookup
  ASSERT_TRUE(bar->_isOnWall);

  float x = 300;
  g_allocations = 0;
  for (int i = 0; i < 300; ++i) {
    x += (i % 40 < 20) ? 3.f : -3.f;  // swaying from side to side
    s.input->PointerMove(x, 600);
    g_counting = true;
    s.Frame();
    g_counting = false;
  }
  EXPECT_EQ(g_allocations, 0);
  EXPECT_TRUE(s.skids->_isDown);
  EXPECT_GT(s.rider->position().z, 25);
}

}  // namespace
