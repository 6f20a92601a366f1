// A hit on a boss reads from the fight camera: its body is knocked back and
// springs forward again, and a hit number rises over it.
#include "game/battle/boss_hit_feedback.h"

#include <gtest/gtest.h>

#include "game/battle/boss.h"
#include "game/flow/level_manager.h"
#include "game/presentation/text_effect.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace {

// A boss with its body as a child object, so the knock can be read from the body's local position,
// and a hit number template for the feedback to copy. The behaviours are wired up before the root
// joins the scene, and one frame runs before the first hit.
struct BossHitFeedbackTest : ::testing::Test {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  Boss* boss = nullptr;
  BossHitFeedback* feedback = nullptr;
  eng::SceneObject* body = nullptr;

  BossHitFeedbackTest() {
    eng::SceneObject* number = scene.CreateTemplate("HitNumber");
    eng::SceneObject* rise = scene.CreateTemplate("Rise", number);
    // Red and green are both 1, so a test can tell from these two parts that a copy kept the
    // template's own colour.
    scene.CreateTemplate("Label", rise)->AddBehaviour<eng::Text>()->color = {1, 1, 0, 0};
    number->AddBehaviour<TextEffect>();

    eng::SceneObject* root = scene.CreateTemplate("Boss");
    root->SetPosition({2, 0, 30});
    body = scene.CreateTemplate("Body", root);
    body->AddBehaviour<eng::Animator>();
    body->AddBehaviour<eng::SkinnedMeshRenderer>()->SetSharedMaterial(std::make_shared<eng::Material>());
    boss = root->AddBehaviour<Boss>();
    // Each test hits once, which leaves 3 hit points, so the boss never falls here.
    boss->hp = 4;
    feedback = root->AddBehaviour<BossHitFeedback>();
    feedback->body = body;
    feedback->hitNumber = number;
    scene.AddToScene(root);
    engine.RunFrames(1);
  }
  // Looks at root objects only, so a number placed inside a level is not found here. One already
  // being destroyed counts as gone.
  std::vector<eng::SceneObject*> Numbers() const {
    std::vector<eng::SceneObject*> out;
    for (eng::SceneObject* o : scene.Roots())
      if (o->name() == "HitNumber" && !o->IsDestroying()) out.push_back(o);
    return out;
  }
};

TEST_F(BossHitFeedbackTest, AHitRaisesOneNumberOverTheBossInItsOwnColour) {
  EXPECT_TRUE(Numbers().empty());
  boss->SubHp();
  engine.RunFrames(1);
  auto numbers = Numbers();
  ASSERT_EQ(numbers.size(), 1u);
  eng::Vec3 at = numbers[0]->position();
  EXPECT_FLOAT_EQ(at.x, 2);
  EXPECT_GT(at.y, 2) << "over the boss's body";
  auto* label = numbers[0]->GetBehaviourInChildren<eng::Text>();
  EXPECT_EQ(label->text, "-1");
  EXPECT_EQ(label->color.r, 1);
  EXPECT_EQ(label->color.g, 1) << "the template's colour, not a crowd's";
  engine.RunFrames(60);
  EXPECT_TRUE(Numbers().empty()) << "the number goes as pop-ups do";
}

TEST_F(BossHitFeedbackTest, ANumberStillUpWhenTheLevelIsClearedGoesWithIt) {
  eng::SceneObject* holder = scene.CreateObject("ReadLevel");
  eng::SceneObject* level = scene.CreateObject("Level1", holder);
  // Once a level is held here, a new number becomes a child of that level instead of a root
  // object.
  LevelManager::Instance()->readLevel = holder;
  boss->SubHp();
  engine.RunFrames(1);
  std::vector<eng::SceneObject*> inLevel;
  for (int c = 0; c < level->childCount(); ++c)
    if (level->GetChild(c)->name() == "HitNumber") inLevel.push_back(level->GetChild(c));
  ASSERT_EQ(inLevel.size(), 1u) << "placed inside the level being played";
  EXPECT_FLOAT_EQ(inLevel[0]->position().x, 2) << "still over the boss";
  // The reference gives null once the object is gone, whereas the plain pointer in inLevel would
  // be left dangling after the level is destroyed.
  eng::ObjectRef number(inLevel[0]);
  scene.Destroy(level);
  engine.RunFrames(1);
  EXPECT_EQ(number.Get(), nullptr);
}

// A boss shows one number at a time, so numbers never rise one over the
// other; its last one does not outstay the fall by long.
TEST_F(BossHitFeedbackTest, ANewHitsNumberReplacesTheLastAndTheLastGoesSoonAfterTheFall) {
  boss->SubHp();
  engine.RunFrames(1);
  ASSERT_EQ(Numbers().size(), 1u);
  eng::ObjectRef first(Numbers()[0]);
  engine.RunFrames(10);
  boss->SubHp();
  engine.RunFrames(1);
  ASSERT_EQ(Numbers().size(), 1u);
  EXPECT_NE(Numbers()[0], first.Get()) << "the new hit's own number";
  boss->SubHp();
  boss->SubHp();  // the fall
  ASSERT_TRUE(boss->IsDie());
  engine.RunFrames(1);
  EXPECT_EQ(Numbers().size(), 1u) << "the last blow shows";
  engine.RunForGameSeconds(BossHitFeedback::NUMBER_AFTER_FALL + 0.05f);
  EXPECT_TRUE(Numbers().empty()) << "gone well before a pop-up's own end";
}

// The number's place and size follow the size each hit shrinks the boss to
// (not the size it has yet shrunk to), so the bar coming down with the boss
// never meets the number.
TEST_F(BossHitFeedbackTest, EachHitsNumberIsPlacedAndSizedByTheSizeTheHitShrinksTheBossTo) {
  for (int hit = 1; hit <= 2; ++hit) {
    SCOPED_TRACE(testing::Message() << "hit " << hit);
    boss->SubHp();
    const float size = boss->targetScale.y;  // 0.825, then 0.65
    engine.RunFrames(1);
    ASSERT_EQ(Numbers().size(), 1u);
    EXPECT_GT(boss->object().localScale().y, size + 0.05f) << "the boss is still on its way down";
    EXPECT_NEAR(Numbers()[0]->position().y, feedback->numberHeight * size, 1e-4);
    EXPECT_NEAR(Numbers()[0]->localScale().y, feedback->numberScale * size, 1e-4);
    engine.RunFrames(20);
  }
}

TEST_F(BossHitFeedbackTest, TheBodyIsKnockedBackAndComesToRestAgain) {
  boss->SubHp();
  engine.RunFrames(5);
  EXPECT_LT(body->localPosition().z, -0.2f) << "pushed back, away from its front";
  engine.RunFrames(30);
  // An exact comparison: the spring must finish by setting the body back to its rest position, not
  // just come close to it.
  EXPECT_EQ(body->localPosition(), eng::ZERO);
}

}  // namespace
