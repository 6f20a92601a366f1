// A blob shadow stays on the road under a rider in the air, smaller and
// fainter the higher the rider is.
#include "game/presentation/ground_shadow.h"

#include <gtest/gtest.h>

#include "game/content_types.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

// The shadow is a child of the rider and would rise with it, so the component has to put it back
// on the road. Its size and alpha are measured against the values it was authored with.
TEST(GroundShadow, StaysOnTheRoadAndFadesWithTheHeightAbove) {
  eng::Engine engine;
  RegisterGameContent(engine);
  eng::Scene& scene = engine.scene();
  eng::SceneObject* road = scene.CreateObject("Road");
  road->SetLayer(eng::Layers::NameToLayer("Ground"));
  // The box is 1 high and centred at -0.5, so the road's surface lies at height 0.
  road->SetPosition({0, -0.5f, 0});
  road->AddBehaviour<eng::BoxCollider>()->size = {20, 1, 100};
  eng::SceneObject* rider = scene.CreateObject("Rider");
  eng::SceneObject* shadow = scene.CreateObject("Shadow", rider);
  shadow->SetLocalScale({1, 2, 1});
  auto* r = shadow->AddBehaviour<eng::MeshRenderer>();
  auto m = std::make_shared<eng::Material>();
  m->color = {0, 0, 0, 0.4f};
  r->SetSharedMaterial(m);
  auto* ground = shadow->AddBehaviour<GroundShadow>();
  engine.RunFrames(2);
  EXPECT_NEAR(shadow->position().y, GroundShadow::LIFT, 1e-4f);
  EXPECT_FLOAT_EQ(shadow->localScale().y, 2);

  // At this height the factor is one half: the scale goes from 2 to 1 and the alpha from 0.4 to
  // 0.2.
  rider->SetPosition({1, ground->halfAtHeight, 5});
  engine.RunFrames(1);
  EXPECT_NEAR(shadow->position().y, GroundShadow::LIFT, 1e-4f) << "on the road, not under the rider's feet";
  EXPECT_FLOAT_EQ(shadow->position().x, 1);
  EXPECT_NEAR(shadow->localScale().y, 1, 1e-4f) << "half its size at halfAtHeight";
  EXPECT_NEAR(r->material()->color.a, 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(m->color.a, 0.4f) << "the shared look is not changed";
}

}  // namespace
