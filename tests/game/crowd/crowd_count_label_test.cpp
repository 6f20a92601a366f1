// The head count beside each crowd: the number of its people, beside the
// crowd's outer side, hidden while empty; at the fight, the people still
// standing against their boss, counted in front of them, and over them once
// their boss has fallen.
#include "game/crowd/crowd_count_label.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "platform/core/log.h"
#include "tests/game/crowd/crowd_fixture.h"

namespace {

class CrowdCountLabelTest : public ::testing::Test {
 protected:
  CrowdCountLabelTest() : rig(engine.scene()) {
    eng::Log::SetEcho(false);
    red = MakeLabel(ColorType::Red, redBadge, redNumber);
    blue = MakeLabel(ColorType::Blue, blueBadge, blueNumber);
    engine.Step(1.f / 60);  // the formations make their first points
  }
  eng::SceneObject* MakeLabel(ColorType colour, eng::SceneObject*& badge, eng::Text*& number) {
    eng::SceneObject* label = engine.scene().CreateObject("Count");
    badge = engine.scene().CreateObject("Badge", label);
    badge->AddBehaviour<eng::Canvas>();
    number = engine.scene().CreateObject("Number", badge)->AddBehaviour<eng::Text>();
    label->AddBehaviour<CrowdCountLabel>()->colorType = colour;
    return label;
  }
  void Frame() { engine.Step(1.f / 60); }

  eng::Engine engine;
  CrowdRig rig;
  eng::SceneObject *red = nullptr, *blue = nullptr, *redBadge = nullptr, *blueBadge = nullptr;
  eng::Text *redNumber = nullptr, *blueNumber = nullptr;
};

TEST_F(CrowdCountLabelTest, EachCrowdsCountStandsBesideItsOuterSideAndAnEmptyCrowdShowsNone) {
  rig.Recruit(ColorState::Red, 6);
  Frame();
  EXPECT_TRUE(redBadge->activeSelf());
  EXPECT_EQ(redNumber->text, "6");
  EXPECT_FALSE(blueBadge->activeSelf());
  float outermost = 1e9f;
  for (const Player::Row& row : rig.player->redListQueue)
    for (const auto& p : row) outermost = std::min(outermost, p->object().position().x);
  EXPECT_LT(red->position().x, outermost) << "red crowds trail to the left: the badge is left of them";
  EXPECT_GT(red->position().y, 0.5f);

  rig.Recruit(ColorState::Blue, 2);
  Frame();
  EXPECT_EQ(blueNumber->text, "2");
  EXPECT_GT(blue->position().x, rig.rider->position().x);
}

TEST_F(CrowdCountLabelTest, AtTheFightItCountsThePeopleStillStandingAgainstTheirBoss) {
  rig.Recruit(ColorState::Blue, 3);
  Frame();
  // The hand-over: the rows empty into the battle's stack.
  for (Player::Row& row : rig.player->blueListQueue)
    for (auto& p : row) rig.battle->AddPeople(p.Get(), ColorType::Blue);
  rig.player->blueListQueue.clear();
  Frame();
  EXPECT_EQ(blueNumber->text, "3");
  rig.battle->bluePeoples.back()->object().SetActive(false);  // the boss's first victim
  Frame();
  EXPECT_EQ(blueNumber->text, "2");
  for (auto& p : rig.battle->bluePeoples) p->object().SetActive(false);
  Frame();
  EXPECT_FALSE(blueBadge->activeSelf());
}

// Seen from the fight camera (here straight down the road), a badge over the
// people's middle would sit on their boss's legs: it stands in front of the
// crowd's nearest row instead, toward the camera, whichever way the boss
// turns, and once the boss has fallen it rises over the survivors.
TEST_F(CrowdCountLabelTest, AtTheFightTheBadgeStandsBeforeTheCrowdTowardTheCameraAndRisesWhenTheBossFalls) {
  eng::SceneObject* bossObject = engine.scene().CreateObject("BlueBoss");
  bossObject->AddBehaviour<eng::Animator>();
  auto* boss = bossObject->AddBehaviour<Boss>();  // registers as the blue boss
  boss->SetCurColorState(ColorState::Blue);
  rig.battle->SetBoss(boss, ColorType::Blue);
  bossObject->SetPosition({3, 0, 80});
  eng::SceneObject* point = engine.scene().CreateObject("AttackPoint");
  point->SetPosition({0, 2, 60});
  auto* aim = engine.scene().CreateObject("AimCamera", point)->AddBehaviour<eng::Camera>();
  point->AddBehaviour<AttackPoint>()->_camera = aim;
  // The crowd on a ring in front of its boss, nearest row at z 76.
  for (float x : {0.f, 3.f, 6.f}) {
    PeopleItem* person = rig.MakePerson(ColorState::Blue, {x, 0, x == 3.f ? 76.f : 78.f});
    rig.battle->AddPeople(person, ColorType::Blue);
  }
  for (int i = 0; i < 60; ++i) Frame();  // long enough to settle
  eng::Vec3 middle{3, 0, 232.f / 3};
  eng::Vec3 at = blue->position();
  EXPECT_LT(at.z, 76) << "in front of the nearest row, toward the camera";
  EXPECT_GT(at.z, 72);
  EXPECT_LT(at.y, 1) << "low over the road, below the boss's legs";
  EXPECT_NEAR(at.x, middle.x - 3 * (middle.z - at.z) / (80 - 60), 0.01f) << "on the way to the fight camera";
  EXPECT_GT(blue->localScale().x, 1) << "larger, for the fight camera stands far off";

  bossObject->SetForward({1, 0, 0});  // it turns to the one it hits
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(blue->position().x, at.x, 0.01f);
  EXPECT_NEAR(blue->position().z, at.z, 0.01f);

  boss->Die();
  Frame();
  EXPECT_LT(blue->position().z, 76) << "it glides up instead of jumping";
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(blue->position().x, middle.x, 0.01f);
  EXPECT_NEAR(blue->position().z, middle.z, 0.01f);
  EXPECT_GT(blue->position().y, 1.5f) << "over the survivors, where the boss stood";
}

}  // namespace
