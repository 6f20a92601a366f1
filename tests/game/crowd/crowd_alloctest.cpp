// Two crowds trailing a moving rider must not touch the heap frame after
// frame: every follower steps itself, every formation moves its points, the
// head counts follow their crowds, and the physics step checks the rider's
// trigger against all of them.
#include <gtest/gtest.h>

#include <cmath>

#include "game/crowd/crowd_count_label.h"
#include "game/crowd/road_people.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/core/log.h"
#include "tests/alloc_counter.h"
#include "tests/game/crowd/crowd_fixture.h"

namespace {

TEST(CrowdAllocations, FollowingCrowdsAllocateNothingPerFrame) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  CrowdRig rig(engine.scene());
  engine.Step(1.f / 60);  // the formations make their first points
  // The head counts beside both crowds follow them every frame too.
  for (ColorType colour : {ColorType::Red, ColorType::Blue}) {
    eng::SceneObject* label = engine.scene().CreateObject("Count");
    eng::SceneObject* badge = engine.scene().CreateObject("Badge", label);
    badge->AddBehaviour<eng::Canvas>();
    engine.scene().CreateObject("Number", badge)->AddBehaviour<eng::Text>();
    label->AddBehaviour<CrowdCountLabel>()->colorType = colour;
  }
  rig.Recruit(ColorState::Red, 150);
  rig.Recruit(ColorState::Blue, 150);
  rig.push->velocity = {0, 0, 8};
  // Five seconds for the crowds to string out behind the rider: until then
  // the physics step's z buckets still grow with the spread of the colliders.
  for (int i = 0; i < 300; ++i) engine.Step(1.f / 60);
  const eng::Vec3 riderBefore = rig.rider->position();

  EXPECT_EQ(CountFrameAllocations(engine, 300), 0);

  EXPECT_GT(rig.rider->position().z, riderBefore.z + 30.f);
  // The crowds kept up: the newest front rows are close behind the rider.
  PeopleItem* front = rig.player->redListQueue.back().front().Get();
  EXPECT_LT(std::abs(front->object().position().z - rig.rider->position().z), 4.f);
}

// The road's people list: people come onto the road with their piece and
// leave it when the piece is switched off, frame after frame, without the
// list growing on the heap.
TEST(CrowdAllocations, PeopleComingOntoTheRoadAndLeavingItAllocateNothing) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  CrowdRig rig(engine.scene());
  eng::SceneObject* piece = engine.scene().CreateObject("RoadPiece");
  for (int i = 0; i < 300; ++i) rig.MakePerson(ColorState::Red, {0, 0, 20})->object().SetParent(piece);
  engine.Step(1.f / 60);
  ASSERT_TRUE(RoadPeople::Find(engine));
  ASSERT_EQ(RoadPeople::Find(engine)->Count(), 300u);
  piece->SetActive(false);
  engine.Step(1.f / 60);
  piece->SetActive(true);
  engine.Step(1.f / 60);

  g_allocations = 0;
  for (int i = 0; i < 100; ++i) {
    g_counting = true;
    piece->SetActive(i % 2 == 1);
    engine.Step(1.f / 60);
    g_counting = false;
  }
  EXPECT_EQ(g_allocations, 0);
  EXPECT_EQ(RoadPeople::Find(engine)->Count(), 300u);
}

}  // namespace
