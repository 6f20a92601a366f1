/*
 * Plays the two boss fights at the end of a level in game time and checks who falls, which round
 * state is written and what happens when pieces are missing or the level goes mid-fight. BattleRig
 * puts bosses into the scene and people on PeopleManager's two stacks; AttackBoss sends the people
 * to the rings, and Attack starts the fights, which then advance as frames run. Outcomes arrive
 * through the static GameState, so tests put it back to None and sample it after each frame. Tests
 * that look at ring places run one frame first, since the rings are laid out then.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/battle/attack_point.h"
#include "game/crowd/player.h"
#include "game/flow/game_state.h"
#include "game/rider/camera_follow.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

// Game seconds between two hits of one fight, the first hit landing after one such pause. Tests
// often add 0.1 so that the last hit they expect has landed: 2 * STEP + 0.1 is 1.1 s, which covers
// the hits at 0.5 and 1.0 but not the one at 1.5.
constexpr float STEP = 0.5f;

struct Battle : ::testing::Test {
  // The order of these members matters: rig takes its scene from engine, and pm is read from rig.
  eng::Engine engine;
  eng::LogCapture log;
  BattleRig rig{engine.scene()};
  PeopleManager* pm = rig.battle;

  Battle() {
    eng::Log::SetEcho(false);
    GameState::GameNone();
  }
  // CurrentState is static and outlives the engine, so it is cleared here as well as at the start
  // to keep one test's outcome out of the next.
  ~Battle() override { GameState::GameNone(); }

  // Runs `seconds` of game time and returns every round-state write seen,
  // sampling after each frame (and putting the state back to None).
  std::vector<StatrList> Writes(double seconds) {
    // Putting the state back to None after each look makes a second write of the same state show
    // up as a second entry. One sample adds at most one entry.
    std::vector<StatrList> seen;
    auto sample = [&] {
      if (GameState::CurrentState != StatrList::None) seen.push_back(GameState::CurrentState);
      GameState::GameNone();
    };
    // Sampled before the first step too, so a state written directly by the preceding call, such
    // as Attack, is not lost.
    sample();
    double end = engine.clock().time + seconds;
    // The small margin keeps a clock that is short of the end by a rounding error from running one
    // more frame.
    while (engine.clock().time + 1e-9 < end) {
      engine.Step(1.f / 60.f);
      sample();
    }
    return seen;
  }

  static int Alive(const std::vector<PeopleItem*>& people) {
    int n = 0;
    for (PeopleItem* p : people) n += p->_isDie ? 0 : 1;
    return n;
  }
};

// Reads the flag that drives the animator, so it tells which pose was asked for, not which frame
// of it is showing.
bool IsAttackPose(PeopleItem* p) {
  auto* a = p->object().GetBehaviour<eng::Animator>();
  return a->GetBool(eng::Animator::StringToHash("IsAttack"));
}

bool IsWalking(PeopleItem* p) {
  auto* a = p->object().GetBehaviour<eng::Animator>();
  return a->GetBool(eng::Animator::StringToHash("IsWalk"));
}

TEST_F(Battle, AttackBossSendsEveryoneToItsRingPlaceTopOfTheStackFirst) {
  Boss* blueBoss = rig.MakeBoss(ColorState::Blue, 10, {-5, 0, 80});
  rig.MakeBoss(ColorState::Red, 10, {5, 0, 80});
  std::vector<PeopleItem*> blue = rig.HandOver(ColorType::Blue, 3);
  std::vector<PeopleItem*> red = rig.HandOver(ColorType::Red, 2);
  engine.RunFrames(1);  // the rings lay out their places
  AttackArea* area = blueBoss->object().GetBehaviour<AttackArea>();
  const eng::Vec3 start = area->StartPos->position();
  // Copied before anyone is sent, because handing out a place takes it off the ring's queue.
  const std::vector<eng::Vec3> places(area->attackPos.begin(), area->attackPos.begin() + 3);

  pm->AttackBoss();

  for (size_t i = 0; i < blue.size(); ++i) {
    // HandOver leaves the last person on top, so with three people i = 0 picks blue[2], who must
    // get the first place.
    PeopleItem* p = blue[blue.size() - 1 - i];  // top first
    EXPECT_EQ(p->_curStatus, PeopleItem::PeopleStatus::Attack);
    // The gathering marker is the first goal, and the ring place waits in _queuePos as the only
    // stop after it.
    EXPECT_EQ(p->attakPos, start);
    ASSERT_EQ(p->_queuePos.size(), 1u);
    EXPECT_EQ(p->_queuePos.front(), places[i]);
    EXPECT_EQ(p->target.Get(), &blueBoss->object());
  }
  for (PeopleItem* p : red) EXPECT_EQ(p->_curStatus, PeopleItem::PeopleStatus::Attack);
  EXPECT_EQ(pm->bluePeoples.size(), 3u);  // sending takes nobody off the stacks
}

TEST_F(Battle, AttackBossGlidesTheCameraToTheAimCameraAndEndsSteering) {
  eng::SceneObject* rider = engine.scene().CreateTemplate("Rider");
  auto* skids = rider->AddBehaviour<RotateSkids>();
  rider->AddBehaviour<Player>();
  engine.scene().AddToScene(rider);
  eng::SceneObject* camObject = engine.scene().CreateTemplate("Main Camera");
  camObject->AddBehaviour<eng::Camera>();
  auto* chase = camObject->AddBehaviour<CameraFollow>();
  engine.scene().AddToScene(camObject);
  eng::SceneObject* aim = engine.scene().CreateObject("AimCamera");
  aim->SetPosition({1, 12, 50});
  aim->SetEulerAngles({30, 10, 0});
  eng::SceneObject* pointObject = engine.scene().CreateTemplate("AttackPoint");
  pointObject->AddBehaviour<AttackPoint>()->_camera = aim->AddBehaviour<eng::Camera>();
  engine.scene().AddToScene(pointObject);
  rig.MakeBoss(ColorState::Blue, 10);
  rig.MakeBoss(ColorState::Red, 10);

  pm->AttackBoss();
  EXPECT_FALSE(chase->isOpen);
  EXPECT_FALSE(skids->IsPlayerControl);
  // The glide lasts about five seconds: halfway, at 2.5 s, the camera must still be off the goal,
  // and at 5.1 s it must be there.
  engine.RunForGameSeconds(2.5);
  EXPECT_GT(glm::distance(camObject->position(), aim->position()), 0.01f);  // still on its way
  engine.RunForGameSeconds(2.6);
  EXPECT_LT(glm::distance(camObject->position(), aim->position()), 1e-4f);
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  // A dot product of 0.9999 leaves room for about 1.6 degrees.
  EXPECT_GT(std::abs(glm::dot(camObject->rotation(), aim->rotation())), 0.9999f);
}

TEST_F(Battle, EachFightOnlyEverHitsTheTopOfItsStack) {
  Boss* boss = rig.MakeBoss(ColorState::Red, 10);
  rig.MakeBoss(ColorState::Blue, 1);
  rig.HandOver(ColorType::Blue, 1);
  std::vector<PeopleItem*> red = rig.HandOver(ColorType::Red, 3);
  engine.RunFrames(1);

  pm->Attack();
  // The last person handed over is on top, so red[2] is aimed at first and red[1] once that one
  // has fallen.
  EXPECT_EQ(boss->target.Get(), &red[2]->object());
  EXPECT_EQ(boss->curHp, 10);  // the first hit lands after the first pause
  engine.RunForGameSeconds(STEP);
  EXPECT_TRUE(red[2]->_isDie);
  EXPECT_FALSE(red[1]->_isDie);
  EXPECT_EQ(boss->curHp, 9);
  EXPECT_EQ(boss->target.Get(), &red[1]->object());
}

// Hit points against people, both fights side by side.
TEST_F(Battle, OutcomeOfTheTwoFights) {
  struct Case {
    const char* name;
    int blueHp, blueN, redHp, redN;
    std::vector<StatrList> writes;
    // The "主角死亡" line comes once for each crowd that runs out. The "Kill boss" count follows the
    // red boss alone: "blue wins, red runs out" expects none although the blue boss falls.
    int deaths, killBoss;  // "主角死亡" and "Kill boss" lines
    int blueLeft, redLeft;
  };
  using S = StatrList;
  // Each hit costs the boss one hit point and the stack one person, so 3 hit points against 5
  // people leave 2 standing. Pass needs both bosses down; one crowd running out before its boss
  // falls is enough for Over, whatever the other fight does.
  const Case cases[] = {
      {"both bosses fall", 3, 5, 2, 4, {S::Pass}, 0, 1, 2, 2},
      {"ten hit points against exactly ten people", 10, 10, 1, 1, {S::Pass}, 0, 1, 0, 0},
      {"blue wins, red runs out", 2, 3, 10, 2, {S::Over}, 1, 0, 1, 0},
      {"blue runs out, red wins later", 10, 1, 3, 4, {S::Over}, 1, 1, 0, 1},
      // One decision: the second crowd running out writes nothing more.
      {"both run out at different times", 10, 1, 10, 3, {S::Over}, 2, 0, 0, 0},
      {"both run out in the same step", 10, 2, 10, 2, {S::Over}, 2, 0, 0, 0},
      {"red runs out, blue runs out later", 10, 3, 10, 1, {S::Over}, 2, 0, 0, 0},
      {"blue has nobody", 3, 0, 2, 2, {S::Over}, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine fresh;
    eng::LogCapture lines;
    BattleRig r(fresh.scene());
    Boss* blueBoss = r.MakeBoss(ColorState::Blue, c.blueHp);
    Boss* redBoss = r.MakeBoss(ColorState::Red, c.redHp);
    std::vector<PeopleItem*> blue = r.HandOver(ColorType::Blue, c.blueN);
    std::vector<PeopleItem*> red = r.HandOver(ColorType::Red, c.redN);
    fresh.RunFrames(1);
    // A leftover count: the last check expects 0 to 2, which holds only if starting the fight
    // clears it.
    r.battle->killNum = 7;
    GameState::GameNone();

    r.battle->Attack();
    std::vector<StatrList> seen;
    auto sample = [&] {
      if (GameState::CurrentState != StatrList::None) seen.push_back(GameState::CurrentState);
      GameState::GameNone();
    };
    sample();
    // Eight seconds outlast the longest case, ten hits in 5 s, and leave time for an unwanted
    // second write to show.
    for (int frame = 0; frame < 60 * 8; ++frame) {
      fresh.Step(1.f / 60.f);
      sample();
    }

    EXPECT_EQ(seen, c.writes);
    EXPECT_EQ(lines.Count("主角死亡"), c.deaths);
    EXPECT_EQ(lines.Count("Kill boss"), c.killBoss);
    EXPECT_EQ(Alive(blue), c.blueLeft);
    EXPECT_EQ(Alive(red), c.redLeft);
    EXPECT_EQ(r.battle->bluePeoples.size(), static_cast<size_t>(c.blueLeft));
    EXPECT_EQ(r.battle->redPeoples.size(), static_cast<size_t>(c.redLeft));
    // A tie goes to the crowd: with ten hit points against ten people the last person's hit still
    // fells the boss.
    EXPECT_EQ(blueBoss->IsDie(), c.blueHp <= c.blueN);
    EXPECT_EQ(redBoss->IsDie(), c.redHp <= c.redN);
    EXPECT_EQ(r.battle->killNum, (blueBoss->IsDie() ? 1 : 0) + (redBoss->IsDie() ? 1 : 0));
  }
}

TEST_F(Battle, ABossWithTenHitPointsFallsWithTheTenthPerson) {
  Boss* boss = rig.MakeBoss(ColorState::Blue, 10);
  rig.MakeBoss(ColorState::Red, 1);
  std::vector<PeopleItem*> blue = rig.HandOver(ColorType::Blue, 10);
  rig.HandOver(ColorType::Red, 1);
  engine.RunFrames(1);
  pm->Attack();
  // After 4.6 s nine hits have landed, leaving one person and one hit point. The red boss fell at
  // 0.5 s, yet nothing may be written until the blue one falls too, at 5.0 s.
  EXPECT_TRUE(Writes(9 * STEP + 0.1).empty());
  EXPECT_EQ(Alive(blue), 1);
  EXPECT_FALSE(boss->IsDie());
  EXPECT_EQ(Writes(STEP), (std::vector<StatrList>{StatrList::Pass}));
  EXPECT_EQ(Alive(blue), 0);
  EXPECT_TRUE(boss->IsDie());
}

TEST_F(Battle, SurvivorsStandIdleWhenTheirBossFalls) {
  rig.MakeBoss(ColorState::Blue, 2);
  rig.MakeBoss(ColorState::Red, 10);
  std::vector<PeopleItem*> blue = rig.HandOver(ColorType::Blue, 4);
  // Twenty people against ten hit points keep the red fight going, so the blue survivors are
  // checked while the battle is still undecided.
  rig.HandOver(ColorType::Red, 20);
  engine.RunFrames(1);
  pm->AttackBoss();
  engine.RunForGameSeconds(3);  // everyone has reached the ring and taken the attack pose
  // Without this check the test would also pass for people who had never taken the attack pose.
  ASSERT_TRUE(IsAttackPose(blue[0]));
  pm->Attack();
  engine.RunForGameSeconds(2 * STEP + 0.1);
  // The two hits took blue[3] and blue[2] from the top, so these two are the survivors.
  for (PeopleItem* p : {blue[0], blue[1]}) {
    EXPECT_FALSE(p->_isDie);
    EXPECT_FALSE(IsAttackPose(p));
    EXPECT_FALSE(IsWalking(p));
  }
}

// A quick retry or next level while a fight runs: the fights of the level
// that goes must not write their outcome into the round that follows.
TEST_F(Battle, AFightOfALevelThatWentNeverDecidesTheNextRound) {
  struct Case {
    const char* how;
    bool removeAll;       // the level loader empties the registry
    bool destroyBosses;   // the old level's objects go at the end of the frame
  };
  const Case cases[] = {
      {"the registry is emptied", true, false},
      {"the bosses go with their level", false, true},
      {"both, as a level load does", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    eng::Engine fresh;
    eng::LogCapture lines;
    BattleRig r(fresh.scene());
    Boss* blueBoss = r.MakeBoss(ColorState::Blue, 10);
    Boss* redBoss = r.MakeBoss(ColorState::Red, 10);
    r.HandOver(ColorType::Blue, 5);
    r.HandOver(ColorType::Red, 5);
    fresh.RunFrames(1);
    r.battle->Attack();
    // One hit has landed and four people are left on each side, so both fights are still open when
    // the level goes.
    fresh.RunForGameSeconds(STEP + 0.1);
    GameState::GameNone();

    if (c.removeAll) r.battle->RemoveAll();
    if (c.destroyBosses) {
      fresh.scene().Destroy(&blueBoss->object());
      fresh.scene().Destroy(&redBoss->object());
    }
    // Destroyed objects go at the end of a frame, so one has to pass before the next round begins.
    fresh.RunFrames(1);
    GameState::GameStart();  // the next round has begun
    // Five seconds are enough for five people to run out against ten hit points, so a fight still
    // running would replace Start with Over.
    fresh.RunForGameSeconds(10 * STEP);
    EXPECT_EQ(GameState::CurrentState, StatrList::Start);
    EXPECT_EQ(lines.Count("主角死亡"), 0);
  }
}

TEST_F(Battle, AStartedBattleStartedAgainFightsOnceNotTwice) {
  Boss* boss = rig.MakeBoss(ColorState::Blue, 10);
  rig.MakeBoss(ColorState::Red, 10);
  rig.HandOver(ColorType::Blue, 5);
  rig.HandOver(ColorType::Red, 5);
  engine.RunFrames(1);
  pm->Attack();
  pm->Attack();
  engine.RunForGameSeconds(2 * STEP + 0.1);
  // Two fights side by side would have landed four hits by now, leaving 6 hit points and one
  // person.
  EXPECT_EQ(boss->curHp, 8);
  EXPECT_EQ(pm->bluePeoples.size(), 3u);
}

TEST_F(Battle, MissingPiecesAreLoggedAndSkipped) {
  EXPECT_EQ(pm->GetStartPos(ColorType::Blue), eng::ZERO);
  EXPECT_EQ(pm->GetStartPos(static_cast<ColorType>(0)), eng::ZERO);
  pm->AttackBoss();  // no bosses, no attack point, no camera, no rider
  pm->Attack();
  EXPECT_EQ(GameState::CurrentState, StatrList::None);
  int notes = 0;
  // rfind with position 0 can match only at the start of the line, so this counts the lines that
  // begin with the prefix.
  for (const std::string& l : log.Lines()) notes += l.rfind("PeopleManager: ", 0) == 0 ? 1 : 0;
  EXPECT_GE(notes, 4);

  // A boss without its ring still fights.
  eng::SceneObject* bare = engine.scene().CreateTemplate("Boss");
  bare->AddBehaviour<Boss>()->curColorState = ColorState::Red;
  engine.scene().AddToScene(bare);
  rig.HandOver(ColorType::Red, 1);
  EXPECT_EQ(pm->GetStartPos(ColorType::Red), eng::ZERO);
  pm->AttackBoss();
  pm->Attack();
  // One person lasts for one hit, so a single pause is enough for the lone red fight to end.
  EXPECT_EQ(Writes(STEP + 0.1), (std::vector<StatrList>{StatrList::Over}));
}

TEST_F(Battle, ANewAttackPointTakesOverTheStartOfTheFights) {
  auto makePoint = [&] {
    eng::SceneObject* o = engine.scene().CreateTemplate("AttackPoint");
    auto* point = o->AddBehaviour<AttackPoint>();
    engine.scene().AddToScene(o);
    return point;
  };
  AttackPoint* old = makePoint();
  AttackPoint* current = makePoint();
  EXPECT_EQ(pm->attackPoint.Get(), current);
  EXPECT_TRUE(old->onTirggerDo);
  pm->killNum = 3;
  // Called by hand in place of a rider's arrival. With no bosses to watch, killNum dropping from 3
  // to 0 is the sign that a fight was started.
  current->onTirggerDo();
  EXPECT_EQ(pm->killNum, 0);
}

}  // namespace
