/*
 * Plays hits, deaths, attacks and frames against a boss and reads back what they leave behind: hit
 * points, target scale, animator triggers, the glow on its material and the fill of a health bar.
 * The fixture builds one bar in its constructor, and bosses made later in the same test share it.
 * State set by a call is checked at once, while shrinking, flashing and turning need engine frames
 * to advance first.
 */
#include "game/battle/boss.h"

#include <gtest/gtest.h>

#include "game/battle/hp_ui.h"
#include "game/battle/people_manager.h"
#include "platform/core/engine.h"

namespace {

// A boss with a body, an animator and a health bar laid out as authored.
struct BossFight : ::testing::Test {
  eng::Engine engine;
  eng::MaterialPtr skin = std::make_shared<eng::Material>();
  HpUI* bar = nullptr;
  eng::Image* fill = nullptr;

  BossFight() {
    eng::SceneObject* barRoot = engine.scene().CreateObject("HpBar");
    eng::SceneObject* frame = engine.scene().CreateObject("Frame", barRoot);
    fill = engine.scene().CreateObject("Fill", frame)->AddBehaviour<eng::Image>();
    // A partly empty authored fill lets the test for a full start prove that the bar writes 1.0
    // itself.
    fill->fillAmount = 0.25f;
    bar = barRoot->AddBehaviour<HpUI>();
  }

  // The boss is assembled as a template so that its colour and bar are set before AddToScene
  // brings it to life. Registration is expected without a frame having run, so a colour set
  // afterwards would come too late to choose the red or blue slot.
  Boss* MakeBoss(ColorState colour, float authoredScale = 1.0f) {
    eng::SceneObject* root = engine.scene().CreateTemplate("Boss");
    root->SetLocalScale(eng::Vec3{authoredScale});
    eng::SceneObject* model = engine.scene().CreateTemplate("Model", root);
    model->AddBehaviour<eng::Animator>();
    model->AddBehaviour<eng::SkinnedMeshRenderer>()->SetSharedMaterial(skin);
    auto* boss = root->AddBehaviour<Boss>();
    boss->curColorState = colour;
    boss->hpUi = bar;
    engine.scene().AddToScene(root);
    return boss;
  }

  // The animator sits on the model child, hence the search through children; the result is
  // dereferenced unchecked, so the boss must come from MakeBoss.
  static eng::Animator& AnimatorOf(Boss* b) { return *b->object().GetBehaviourInChildren<eng::Animator>(); }
  static bool Punching(Boss* b) { return AnimatorOf(b).GetBool(eng::Animator::StringToHash("Punching")); }
  static int Falls(Boss* b) { return AnimatorOf(b).TriggerCount(eng::Animator::StringToHash("Die")); }
  static int Flinches(Boss* b) { return AnimatorOf(b).TriggerCount(eng::Animator::StringToHash("Hit")); }
  static bool Lit(Boss* b) { return b->GetCurMaterial()->IsKeywordEnabled("_EMISSION"); }
};

TEST_F(BossFight, RegistersWithTheBattleByItsColour) {
  Boss* red = MakeBoss(ColorState::Red);
  Boss* blue = MakeBoss(ColorState::Blue);
  EXPECT_EQ(PeopleManager::Instance()->redBoss.Get(), red);
  EXPECT_EQ(PeopleManager::Instance()->blueBoss.Get(), blue);
  EXPECT_EQ(red->curHp, 10);
}

TEST_F(BossFight, TheBarStartsFull) { EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f); }

// The expected scales fit 0.3 + 0.7 * curHp / hp: with 9 of 10 points left that is 0.3 + 0.63 =
// 0.93, and with none left 0.3. The bar shows the plain share, 9 / 10.
TEST_F(BossFight, TheFirstHitAimsAtNinetyThreeHundredthsAndShowsNineTenths) {
  Boss* boss = MakeBoss(ColorState::Red);
  boss->SubHp();
  EXPECT_EQ(boss->curHp, 9);
  EXPECT_EQ(boss->targetScale, eng::Vec3{0.93f});
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.9f);
  EXPECT_TRUE(bar->object().activeSelf());
}

TEST_F(BossFight, TheTenthHitFellsItAndHidesTheBar) {
  Boss* boss = MakeBoss(ColorState::Blue);
  for (int i = 0; i < 10; ++i) boss->SubHp();
  EXPECT_EQ(boss->curHp, 0);
  EXPECT_TRUE(boss->IsDie());
  EXPECT_EQ(Falls(boss), 1);
  EXPECT_EQ(Flinches(boss), 9) << "the killing blow fells it without a flinch first";
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
  EXPECT_FALSE(bar->object().activeSelf());
  EXPECT_EQ(boss->targetScale, eng::Vec3{0.3f});
}

TEST_F(BossFight, ABigBossStillShrinksToTheAbsoluteScale) {
  Boss* boss = MakeBoss(ColorState::Red, 2.0f);
  boss->SubHp();
  engine.RunFrames(1);
  const float firstFrame = boss->object().localScale().x;
  // One frame closes 5/60 of the gap to 0.93, so the scale goes from 2 to about 1.911. A target
  // relative to the authored size would have been 1.86 instead.
  EXPECT_NEAR(firstFrame, 2.0f + (0.93f - 2.0f) * (5.0f / 60.0f), 1e-4f);
  // The remaining gap shrinks by 55/60 a frame, which after 180 more frames leaves far less than
  // the tolerance.
  engine.RunFrames(180);
  EXPECT_NEAR(boss->object().localScale().x, 0.93f, 1e-3f);
}

TEST_F(BossFight, EachHitFlashesForAFifthOfASecond) {
  Boss* boss = MakeBoss(ColorState::Red);
  boss->SubHp();
  EXPECT_TRUE(Lit(boss));
  EXPECT_FALSE(skin->IsKeywordEnabled("_EMISSION")) << "the flash is on the boss's own material";
  engine.RunForGameSeconds(0.15);
  EXPECT_TRUE(Lit(boss));
  engine.RunForGameSeconds(0.1);
  EXPECT_FALSE(Lit(boss));
}

// Die is called at full health, so curHp stays at 10 and the refusal of later hits has to come
// from the fallen state. A second death through bossDie must not fire the fall trigger again.
TEST_F(BossFight, AFallenBossIgnoresHits) {
  Boss* boss = MakeBoss(ColorState::Red);
  boss->Die();
  boss->SubHp();
  boss->bossDie();
  EXPECT_EQ(boss->curHp, 10);
  EXPECT_FALSE(boss->isHit);
  EXPECT_FALSE(Lit(boss));
  EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
  EXPECT_EQ(Falls(boss), 1);
}

TEST_F(BossFight, PunchesFromTheFirstAttackAndSwitchesTargets) {
  Boss* boss = MakeBoss(ColorState::Red);
  eng::SceneObject* first = engine.scene().CreateObject("First");
  eng::SceneObject* second = engine.scene().CreateObject("Second");
  boss->Attack(first);
  boss->Attack(second);
  EXPECT_TRUE(Punching(boss));
  EXPECT_EQ(boss->target.Get(), second);
  boss->bossIdle();
  EXPECT_FALSE(Punching(boss));
  boss->Die();
  boss->Attack(first);
  EXPECT_FALSE(Punching(boss)) << "a fallen boss punches no more";
}

TEST_F(BossFight, TurnsFasterTowardAFarTargetThanANearOne) {
  float turned[2];
  const float distances[2] = {2, 20};
  for (int i = 0; i < 2; ++i) {
    Boss* boss = MakeBoss(ColorState::Red);
    eng::SceneObject* target = engine.scene().CreateObject("Target");
    // Both targets lie at a right angle to the boss's starting direction, so the distance alone
    // can make the turns differ. The height of 3 checks that the boss stays level instead of
    // tilting up.
    target->SetPosition({distances[i], 3, 0});
    boss->Attack(target);
    engine.RunFrames(1);
    turned[i] = eng::Angle(eng::FORWARD, boss->object().forward());
    EXPECT_NEAR(boss->object().forward().y, 0, 1e-5f);
  }
  EXPECT_GT(turned[1], turned[0]);
}

TEST_F(BossFight, ADestroyedTargetStopsTheTurn) {
  Boss* boss = MakeBoss(ColorState::Red);
  eng::SceneObject* target = engine.scene().CreateObject("Target");
  target->SetPosition({5, 0, 0});
  boss->Attack(target);
  engine.RunFrames(1);
  engine.scene().Destroy(target);
  // The destruction gets a frame to take effect before the facing is recorded, so turning done up
  // to then does not count.
  engine.RunFrames(1);
  const eng::Vec3 facing = boss->object().forward();
  engine.RunFrames(5);
  EXPECT_EQ(boss->object().forward(), facing);
}

TEST_F(BossFight, TheBarCallbackSetsTheFillAndHidesAtZero) {
  auto change = bar->convertDo();
  change(0.5f);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
  EXPECT_TRUE(bar->object().activeSelf());
  // A value below zero must hide the bar just as an exact zero does after the tenth hit.
  change(-0.1f);
  EXPECT_FALSE(bar->object().activeSelf());
}

}  // namespace
