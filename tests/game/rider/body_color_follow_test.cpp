// The rider's body and trail show its colour: the look follows the colour
// state, and a board jump's flip shows at the half turn of the board.
#include "game/rider/body_color_follow.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "game/rider/modify_body_color.h"
#include "tests/game/rider/rider_scene.h"

namespace {

eng::MaterialPtr Look(eng::Color c) {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  return m;
}

class BodyColorFollowTest : public ::testing::Test {
 protected:
  BodyColorFollowTest() {
    // The look component already exists on the body; this only gives it two materials, two body
    // parts and a trail to paint.
    auto* look = s.body->GetBehaviour<ModifyBodyColor>();
    look->materials = {blue, red};
    for (const char* part : {"Torso", "Head"}) {
      auto* r = s.engine.scene().CreateObject(part, s.body)->AddBehaviour<eng::SkinnedMeshRenderer>();
      look->bodySkinnedMeshRenderers.emplace_back(r);
      parts.push_back(r);
    }
    trail = s.engine.scene().CreateObject("Trail", s.rider)->AddBehaviour<eng::TrailRenderer>();
    // White matches neither rider colour, so a blue or red trail must have been set by the code
    // under test.
    trail->SetSharedMaterial(Look({1, 1, 1, 1}));
    look->trailRenderer = trail;
    s.skids->rotateTarget = s.turn;
    s.body->AddBehaviour<BodyColorFollow>();
  }
  // True only when each body part carries this very material. Pointers are compared, so an equal
  // colour in another material does not pass.
  bool Shows(const eng::MaterialPtr& m) const {
    for (auto* r : parts)
      if (r->sharedMaterial() != m) return false;
    return true;
  }
  // Sets the board's yaw outright, so a test can put it on either side of the quarter turn without
  // running a jump.
  void TurnTo(float yawDegrees) { s.turn->SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), eng::UP)); }

  RiderScene s;
  eng::MaterialPtr blue = Look({0, 0, 1, 1}), red = Look({1, 0, 0, 1});
  std::vector<eng::SkinnedMeshRenderer*> parts;
  eng::TrailRenderer* trail = nullptr;
};

TEST_F(BodyColorFollowTest, TheFirstFrameShowsTheRidersColourOnBodyAndTrail) {
  s.Frame();
  EXPECT_TRUE(Shows(blue));
  // The trail takes the colour but not the material's full alpha: 1 becomes 0.8.
  EXPECT_EQ(trail->material()->color, (eng::Color{0, 0, 1, 0.8f}));
}

TEST_F(BodyColorFollowTest, ABoardJumpsFlipShowsOnceTheBoardHasTurnedHalfWay) {
  s.Frame();
  s.skids->ChangeStatus(ColorState::Red);
  // The jump flag is set by hand, so the look has to wait for the board's yaw. At 85 degrees it is
  // still blue, and at 95, past the middle of the half turn, it is red.
  s.skids->isJump = true;
  for (float yaw : {0.f, 40.f, 85.f}) {
    TurnTo(yaw);
    s.Frame();
    EXPECT_TRUE(Shows(blue)) << "still blue at " << yaw << " degrees";
  }
  TurnTo(95);
  s.Frame();
  EXPECT_TRUE(Shows(red));
  EXPECT_EQ(trail->material()->color, (eng::Color{1, 0, 0, 0.8f}));
}

TEST_F(BodyColorFollowTest, AFlipWithoutATurnShowsAfterTheTimeOfHalfATurn) {
  s.Frame();
  s.skids->ChangeStatus(ColorState::Red);
  // Stops two frames short of the waiting time; the three frames that follow end one frame past
  // it, which leaves room for rounding.
  s.Frames(static_cast<int>(BodyColorFollow::HALF_TURN_SECONDS * 60) - 2);
  EXPECT_TRUE(Shows(blue));
  s.Frames(3);
  EXPECT_TRUE(Shows(red));
}

}  // namespace
