/*
 * Checks two pieces of track: a JumpBoard that sends up an effect when the rider reaches it, and a
 * Torus that puts a colour's material on its ring. Contacts with the board are made by calling its
 * callbacks by hand. isTriggerOnce goes up at once but the effect appears in a later frame, so
 * tests run frames before counting. The ring does its work on activation, so its fields are filled
 * in while it is inactive.
 */
#include <gtest/gtest.h>

#include "game/battle/people_manager.h"
#include "game/rider/jump_board.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/torus.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render.h"

namespace {

class JumpBoardTest : public ::testing::Test {
 protected:
  JumpBoardTest() {
    eng::Log::SetEcho(false);
    eng::Scene& scene = engine.scene();
    effect = scene.CreateTemplate("UpEffect");
    effect->AddBehaviour<eng::ParticleSystem>()->duration = 1.f;
    // The board is given no effect of its own; the template reaches it through this shared
    // instance.
    PeopleManager::Instance()->UpEffect = effect;

    eng::SceneObject* b = scene.CreateObject("Board");
    b->SetTag("Jump");
    b->SetPosition({1, 0, 30});
    // Added before the JumpBoard, which turns the shape into a trigger as it is created.
    shape = b->AddBehaviour<eng::BoxCollider>();
    board = b->AddBehaviour<JumpBoard>();

    rider = scene.CreateObject("Rider");
    rider->SetTag("Player");
    rider->AddBehaviour<RotateSkids>();
    riderShape = rider->AddBehaviour<eng::BoxCollider>();
  }
  // Copies are found among the scene's roots by the template's name. The template itself does not
  // count, as the tests expect 0 before the board fires.
  int Effects() {
    int n = 0;
    for (eng::SceneObject* o : engine.scene().Roots()) n += o->name() == "UpEffect" ? 1 : 0;
    return n;
  }

  eng::Engine engine;
  eng::SceneObject* effect = nullptr;
  eng::BoxCollider* shape = nullptr;
  JumpBoard* board = nullptr;
  eng::SceneObject* rider = nullptr;
  eng::BoxCollider* riderShape = nullptr;
};

TEST_F(JumpBoardTest, TheBoardsShapeBecomesATriggerAtCreation) {
  EXPECT_TRUE(shape->isTrigger);
  EXPECT_FALSE(board->isTriggerOnce);
}

TEST_F(JumpBoardTest, TheRiderFiresTheUpwardEffectOnceAFrameOrMoreAfterTheContact) {
  board->OnTriggerEnter(*riderShape);
  EXPECT_TRUE(board->isTriggerOnce);
  EXPECT_EQ(Effects(), 0) << "not in the frame of the contact";
  engine.RunFrames(2);
  ASSERT_EQ(Effects(), 1);
  // The board has already fired, so neither a second trigger contact nor a solid one may add
  // another effect.
  board->OnTriggerEnter(*riderShape);
  board->OnCollisionEnter(*riderShape);
  engine.RunFrames(3);
  EXPECT_EQ(Effects(), 1);

  for (eng::SceneObject* o : engine.scene().Roots()) {
    if (o->name() != "UpEffect") continue;
    EXPECT_EQ(o->position(), eng::Vec3(1, 0, 30));
    // Forward along y and up along z together fix the whole orientation, roll included.
    EXPECT_NEAR(o->forward().y, 1, 1e-5) << "it shoots upward";
    EXPECT_NEAR(o->up().z, 1, 1e-5);
    EXPECT_EQ(o->parent(), nullptr);
  }
}

TEST_F(JumpBoardTest, ASolidTouchCountsAsReachingTheBoard) {
  board->OnCollisionEnter(*riderShape);
  engine.RunFrames(2);
  EXPECT_EQ(Effects(), 1);
}

TEST_F(JumpBoardTest, OnlyATaggedRiderWithTheControllerFiresTheBoard) {
  eng::SceneObject* stranger = engine.scene().CreateObject("Stranger");
  stranger->SetTag("Player");
  auto* strangerShape = stranger->AddBehaviour<eng::BoxCollider>();
  // This one has the tag but no RotateSkids, and the rider below has RotateSkids but no tag.
  // Neither may use up the board's single firing.
  board->OnTriggerEnter(*strangerShape);
  rider->SetTag("Untagged");
  board->OnTriggerEnter(*riderShape);
  engine.RunFrames(2);
  EXPECT_FALSE(board->isTriggerOnce);
  EXPECT_EQ(Effects(), 0);
}

// ---- Colour ring ------------------------------------------------------------------------

TEST(Torus, TheRingShowsItsColourInTheSecondSlotAndSaysWhichAtCreation) {
  struct Case {
    ColorState state;
    int expectedLook;  // index into materials; -1 keeps the authored slot
    const char* line;
  };
  // Red takes entry 1 and Blue entry 0. A value that is neither keeps the authored material and
  // logs its number.
  const Case cases[] = {{ColorState::Red, 1, "--->Red"}, {ColorState::Blue, 0, "--->Blue"},
                        {static_cast<ColorState>(7), -1, "--->7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    eng::Engine engine;
    eng::LogCapture log;
    auto base = std::make_shared<eng::Material>();
    auto authored = std::make_shared<eng::Material>();
    std::vector<eng::MaterialPtr> looks{std::make_shared<eng::Material>(), std::make_shared<eng::Material>()};

    eng::SceneObject* ring = engine.scene().CreateObject("Ring");
    ring->SetActive(false);
    auto* renderer = ring->AddBehaviour<eng::MeshRenderer>();
    // Slot 0 starts empty, so finding the base material there shows that the ring filled it.
    renderer->sharedMaterials = {nullptr, authored};
    auto* torus = ring->AddBehaviour<Torus>();
    torus->materials = looks;
    torus->baseMaterial = base;
    torus->curColorState = c.state;
    ring->SetActive(true);

    EXPECT_EQ(renderer->sharedMaterials[0], base);
    EXPECT_EQ(renderer->sharedMaterials[1], c.expectedLook < 0 ? authored : looks[c.expectedLook]);
    EXPECT_TRUE(log.Contains(c.line));
  }
}

}  // namespace
