// The head count beside each crowd: the number of its people, beside the
// crowd's outer side, hidden while empty; at the fight, the people still
// standing against their boss.
#include "game/crowd/crowd_count_label.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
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

}  // namespace
