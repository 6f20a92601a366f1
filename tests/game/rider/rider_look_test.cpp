/*
 * Checks how the rider looks: the stance layers, jump parameter, eased yaw and lean of
 * StateAnimator, and the materials, trail tint and particles of ModifyBodyColor. Each of the three
 * fixtures builds its own engine and scene in its constructor, so no scene state carries over
 * between tests. Results read straight after a call, with no frame run, pin effects that must be
 * immediate. Easing advances per frame, so those checks go through RunFrames, and their expected
 * values assume a frame of a sixtieth of a second.
 */
#include <gtest/gtest.h>

#include "game/rider/modify_body_color.h"
#include "game/rider/state_animator.h"
#include "platform/anim/animation_world.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/platform/anim/anim_fixture.h"

namespace {

// ---- Stance and jump parameter -------------------------------------------------------------

class StateAnimatorTest : public ::testing::Test {
 protected:
  StateAnimatorTest() {
    model = engine.scene().CreateObject("Model");
    animator = model->AddBehaviour<eng::Animator>();
    state = model->AddBehaviour<StateAnimator>();
  }
  eng::Engine engine;
  eng::SceneObject* model = nullptr;
  eng::Animator* animator = nullptr;
  StateAnimator* state = nullptr;
};

// No frame runs here, so the stance must be in place as soon as the behaviour is added. Layer 1 is
// the left stance and layer 2 the right: the chosen one gets 0.6 and the other drops to 0, so the
// two poses do not mix.
TEST_F(StateAnimatorTest, CreationTakesTheRightStanceWithRootMotionOff) {
  EXPECT_FALSE(animator->applyRootMotion);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1) << "layer 0 is never touched";
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 0.6f);
  EXPECT_TRUE(state->_isRight);
  state->SetDir(false);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.6f);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 0);
  EXPECT_FALSE(state->_isRight);
}

// The first read comes before any frame and shows that Jump writes the parameter at once. The
// later false then overwrites the true, and that is what the frame leaves behind.
TEST_F(StateAnimatorTest, TheLastJumpCallOfAFrameWins) {
  int id = eng::Animator::StringToHash("IsJump");
  EXPECT_EQ(state->jumpID, id);
  state->Jump(true);
  EXPECT_TRUE(animator->GetBool(id));
  state->Jump(false);
  engine.RunFrames(1);
  EXPECT_FALSE(animator->GetBool(id));
}

// The first frame covers 60 / 6 = 10 degrees. SetDir(false) in mid-turn moves the target from 60
// to 120 without ending the turn, and the easing goes on from the yaw already reached. _isRotate
// must drop once the yaw arrives, for which 300 frames leave ample time.
TEST_F(StateAnimatorTest, ATurnEasesTheYawToItsTargetAndASetDirRetargetsIt) {
  state->RotateToTarget(60);
  EXPECT_TRUE(state->_isRotate);
  engine.RunFrames(1);
  EXPECT_NEAR(model->localEulerAngles().y, 10, 1e-3) << "a sixth of the way at 60 frames a second";
  engine.RunFrames(2);
  EXPECT_LT(model->localEulerAngles().y, 60);
  state->SetDir(false);
  EXPECT_FLOAT_EQ(state->_targetAngle, 120);
  engine.RunFrames(300);
  EXPECT_FALSE(state->_isRotate);
  EXPECT_NEAR(model->localEulerAngles().y, 120, 1e-3);
}

// ---- Lean into the steering ------------------------------------------------------------

// Steers by a fixed share from its own Update, as the rider's controller does each frame.
class SteerEachFrame : public eng::BehaviourOf<SteerEachFrame> {
 public:
  eng::Ref<StateAnimator> state;
  float share = 0;
  // When false, Steer is not called at all, which is not the same as calling it with 0: the lean
  // has to relax from the absence of a call.
  bool steering = true;
  void Update() override {
    if (steering && state) state->Steer(share);
  }
};

class LeanTest : public ::testing::Test {
 protected:
  LeanTest() {
    auto model = animtest::TwoJointRig();
    auto& world = engine.Module<eng::AnimationWorld>();
    world.AddModel(model);
    // Layer order matters, because weights are read by index: Base is 0, the stances are 1 and 2,
    // LeanLeft is 3 and LeanRight is 4. The model and the controller are registered before the
    // animator asks for "Rider" by name.
    world.AddController(animtest::Controller(R"({ "model": "rig", "layers": [
        { "name": "Base", "states": [ { "name": "Idle", "clip": "Hold" } ] },
        { "name": "StanceLeft", "weight": 0, "states": [ { "name": "S", "clip": "Hold" } ] },
        { "name": "StanceRight", "weight": 0, "states": [ { "name": "S", "clip": "Hold" } ] },
        { "name": "LeanLeft", "weight": 0, "blending": "additive", "states": [ { "name": "L", "clip": "Shift" } ] },
        { "name": "LeanRight", "weight": 0, "blending": "additive", "states": [ { "name": "R", "clip": "Shift" } ] }
      ] })", model, "Rider"));
    eng::SceneObject* body = engine.scene().CreateObject("Body");
    animator = body->AddBehaviour<eng::Animator>();
    animator->controller = "Rider";
    animator->SetController("Rider");
    state = body->AddBehaviour<StateAnimator>();
    steer = engine.scene().CreateObject("Controller")->AddBehaviour<SteerEachFrame>();
    steer->state = state;
  }
  float Left() const { return animator->GetLayerWeight(3); }
  float Right() const { return animator->GetLayerWeight(4); }

  eng::Engine engine;
  eng::Animator* animator = nullptr;
  StateAnimator* state = nullptr;
  SteerEachFrame* steer = nullptr;
};

// The steps run in sequence on one body, so each starts from the weights the previous one left.
// Reordering the table changes what the single-frame step measures.
TEST_F(LeanTest, TheLeanEasesIntoTheSteeringTurnsWithTheBodyAndRelaxesWhenItStops) {
  struct Step {
    const char* what;
    float share;
    bool steering;
    float yaw;  // the body's turn
    int frames;
    float left, right;
  };
  // Full lean comes at a share of 0.5, so the weight aims at twice the share: 1/6 gives 1/3. One
  // frame covers a fifth of the way, hence 0.2 from rest; after 40 frames about 0.8^40, or 0.0001,
  // of the gap is left, well within the 0.02 tolerance. At a yaw of 180 the same share moves to
  // the other layer.
  const Step steps[] = {
      {"riding straight", 0, true, 0, 10, 0, 0},
      {"one frame of steering only starts the lean", 0.5f, true, 0, 1, 0, 0.2f},
      {"half the full steering leans all the way", 0.5f, true, 0, 40, 0, 1},
      {"a third of that, a third of the lean", 1.f / 6, true, 0, 40, 0, 1.f / 3},
      {"facing the camera, going right is leaning to its own left", 0.5f, true, 180, 40, 1, 0},
      {"nobody steering: the lean relaxes", 0.5f, false, 180, 40, 0, 0},
  };
  for (const Step& s : steps) {
    steer->share = s.share;
    steer->steering = s.steering;
    state->object().SetLocalEulerAngles({0, s.yaw, 0});
    engine.RunFrames(s.frames);
    EXPECT_NEAR(Left(), s.left, 0.02f) << s.what;
    EXPECT_NEAR(Right(), s.right, 0.02f) << s.what;
  }
}

// ---- Body colour ------------------------------------------------------------------------

class ModifyBodyColorTest : public ::testing::Test {
 protected:
  ModifyBodyColorTest() {
    eng::Log::SetEcho(false);
    eng::Scene& scene = engine.scene();
    eng::SceneObject* body = scene.CreateObject("Body");
    look = body->AddBehaviour<ModifyBodyColor>();
    // Blue sits first in the list and red second. Their alphas differ on purpose, so that the
    // trail tests can tell a scaled alpha from a fixed one.
    blue->color = {0, 0, 1, 1};
    red->color = {1, 0, 0, 0.5f};
    look->materials = {blue, red};
    for (const char* part : {"Torso", "Legs"}) {
      auto* r = scene.CreateObject(part, body)->AddBehaviour<eng::SkinnedMeshRenderer>();
      r->sharedMaterials = {authored};
      look->bodySkinnedMeshRenderers.push_back(r);
    }
    trail = scene.CreateObject("Trail", body)->AddBehaviour<eng::TrailRenderer>();
    // The trail gets a material of its own, apart from the body looks, so a tint can be told from
    // a change to blue or red.
    trail->sharedMaterials = {std::make_shared<eng::Material>()};
    look->trailRenderer = trail;
  }
  // Returns the bare pointer because the tests compare identity: the part must wear that very
  // material, not an equal copy. Index 0 is Torso and 1 is Legs, in the order they were pushed.
  eng::Material* Body(int i) const { return look->bodySkinnedMeshRenderers[i]->sharedMaterial().get(); }

  eng::Engine engine;
  eng::MaterialPtr blue = std::make_shared<eng::Material>();
  eng::MaterialPtr red = std::make_shared<eng::Material>();
  eng::MaterialPtr authored = std::make_shared<eng::Material>();
  ModifyBodyColor* look = nullptr;
  eng::TrailRenderer* trail = nullptr;
};

TEST_F(ModifyBodyColorTest, EachColourDressesBothBodyPartsAndTintsTheTrail) {
  look->SetColor(ColorType::Red);
  EXPECT_EQ(Body(0), red.get());
  EXPECT_EQ(Body(1), red.get());
  // The trail takes the look's colour with 0.8 of its alpha: 0.5 * 0.8 = 0.4 for red, and 1 * 0.8
  // = 0.8 for blue.
  EXPECT_EQ(trail->material()->color, (eng::Color{1, 0, 0, 0.4f}));
  look->SetColor(ColorType::Blue);
  EXPECT_EQ(Body(0), blue.get());
  EXPECT_EQ(Body(1), blue.get());
  EXPECT_EQ(trail->material()->color, (eng::Color{0, 0, 1, 0.8f}));
  EXPECT_EQ(look->colorType, ColorType::Blue);
  EXPECT_EQ(blue->color, (eng::Color{0, 0, 1, 1})) << "the shared look itself is untouched";
}

// The green trail and the authored material are planted after the first call as markers. If the
// second SetColor(Red) did any work, it would overwrite them.
TEST_F(ModifyBodyColorTest, TheColourAlreadyShownChangesNothingNotEvenTheTrail) {
  look->SetColor(ColorType::Red);
  trail->material()->color = {0, 1, 0, 1};
  look->bodySkinnedMeshRenderers[0]->SetMaterial(authored);
  look->SetColor(ColorType::Red);
  EXPECT_EQ(Body(0), authored.get());
  EXPECT_EQ(trail->material()->color, (eng::Color{0, 1, 0, 1}));
}

// 5 lies outside the two-entry materials list, so it must not be used as an index. The part keeps
// its authored material while colorType still stores the value.
TEST_F(ModifyBodyColorTest, AValueThatIsNeitherColourIsOnlyRemembered) {
  look->SetColor(static_cast<ColorType>(5));
  EXPECT_EQ(Body(0), authored.get());
  EXPECT_EQ(static_cast<int>(look->colorType), 5);
}

TEST_F(ModifyBodyColorTest, PlayFxSwitchesOnAndPlaysTheParticles) {
  eng::SceneObject* fxObject = engine.scene().CreateObject("Fx", &look->object());
  auto* fx = fxObject->AddBehaviour<eng::ParticleSystem>();
  // With play-on-awake off and the object inactive, playing can only be the result of PlayFx, not
  // of the activation itself.
  fx->playOnAwake = false;
  fxObject->SetActive(false);
  look->particleSystem = fx;
  eng::LogCapture log;
  look->PlayFx();
  EXPECT_TRUE(fxObject->activeSelf());
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_TRUE(log.Contains("--->Play Fx"));
}

}  // namespace
