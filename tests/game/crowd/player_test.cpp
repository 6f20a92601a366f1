/*
 * Drives a rider through contacts, payments and the finish, and checks the rows, follow points,
 * coins, pop-ups and feedback that result. World builds the engine, sound and rig; Person and Gain
 * make people, and rig.Touch brings them into contact with the player. People who join fill rows
 * in redListQueue or blueListQueue, whose last row is the front one and follows point 0. Crossing
 * the finish moves those rows into the battle about two seconds later, so the finish tests advance
 * game time between steps, while the contact tests can read most results straight after the touch.
 */
#include "game/crowd/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/attack_area.h"
#include "game/battle/boss.h"
#include "game/flow/data.h"
#include "game/presentation/android_taptic.h"
#include "platform/host/android.h"
#include "platform/host/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "tests/game/crowd/crowd_fixture.h"
#include "tests/game/presentation/sound_fixture.h"

namespace {

// A rider past its first frame on an empty road, with sound, a battle
// registry and saved coins in memory.
struct World {
  eng::RecordingAndroidBridge phone;  // vibration requests go through to a pretend device
  eng::Engine engine;
  eng::LogCapture log;
  // Members are built in the order they are declared, so Init sets up preferences and sound in the
  // finished engine before the rig is made from its scene.
  CrowdRig rig{Init(engine)};
  int spawned = 0;

  World() {
    eng::SystemInfo::SetOperatingSystem("Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)");
    AndroidTaptic::ResetForTest();
    eng::AndroidBridge::SetCurrent(&phone);
    engine.RunFrames(1);  // each formation makes its first point
  }
  ~World() {
    // The bridge pointer is shared by the whole process and phone dies with this World, so it is
    // cleared here, in the destructor's body, while phone still exists.
    eng::AndroidBridge::SetCurrent(nullptr);
    eng::SystemInfo::Reset();
    AndroidTaptic::ResetForTest();
  }

  // Static because it runs from a member initialiser, before the World is complete. The in-memory
  // preferences start each World without coins, which is why tests can expect a total of exactly 1
  // after one person joins.
  static eng::Scene& Init(eng::Engine& e) {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    AudioManager::ResetForTest();
    BuildSound(e.scene());
    return e.scene();
  }

  PeopleItem* Person(ColorState colour) {
    // Each new person stands one unit farther along z than the last: 5, 6, 7 and so on. No two of
    // them share a starting place.
    return rig.MakePerson(colour, {0, 0, 5.f + static_cast<float>(spawned++)});
  }

  // n people of the rider's colour join its crowd.
  std::vector<PeopleItem*> Gain(ColorState colour, int n) {
    // The rider keeps this colour after the call. Tests rely on that when they gain a red crowd
    // and then touch a blue person to make the crowd pay.
    rig.SetRiderColour(colour);
    std::vector<PeopleItem*> joined;
    for (int i = 0; i < n; ++i) {
      joined.push_back(Person(colour));
      rig.Touch(joined.back());
    }
    return joined;
  }

  // Vibration and sound requests, in order.
  std::vector<std::string> Feedback() const {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of a line, so it works as a prefix test and
    // leaves other log lines out.
    for (const std::string& l : log.Lines())
      if (l.rfind("[VibratorManager]:Trigger", 0) == 0 || l.rfind("AudioManager:PlaySFX", 0) == 0) out.push_back(l);
    return out;
  }

  // The pop-ups shown over the rider, oldest first.
  std::vector<eng::Text*> Popups() const {
    std::vector<eng::Text*> out;
    for (int i = 0; i < rig.rider->childCount(); ++i)
      if (auto* popup = rig.rider->GetChild(i)->GetBehaviour<TextEffect>()) out.push_back(popup->text.Get());
    return out;
  }

  // Sizes come out in queue order, from the rearmost row to the front one: {5, 4, 1} means the
  // newest row holds one person.
  static std::vector<size_t> RowSizes(const Player::Rows& rows) {
    std::vector<size_t> sizes;
    for (const auto& row : rows) sizes.push_back(row.size());
    return sizes;
  }
};

// Inheriting World gives each test its own engine, rig and log. RosterContact uses World directly
// instead, since it needs a new one for each case in its table.
struct Roster : ::testing::Test, World {};

// Points are numbered from the front while rows are stored from the rear. With three rows,
// redListQueue[0] follows point 2 and redListQueue[2] follows point 0. An index without a point
// makes at() throw.
eng::SceneObject* Point(FollowMovement* f, int i) { return f->childList.at(static_cast<size_t>(i)).Get(); }

TEST_F(Roster, FirstRowHoldsFiveLaterRowsFourAndTheNewestRowFollowsPointZero) {
  std::vector<PeopleItem*> red = Gain(ColorState::Red, 5);
  ASSERT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{5}));
  for (PeopleItem* p : red) EXPECT_EQ(p->target.Get(), Point(rig.followRed, 0));

  PeopleItem* sixth = Gain(ColorState::Red, 1)[0];
  ASSERT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{5, 1}));
  EXPECT_EQ(rig.followRed->count, 2);
  // From the second row on the limit is 3, and such a row takes four people before another one
  // opens.
  EXPECT_EQ(rig.player->curRedQueueMaxSize, 3);
  EXPECT_EQ(sixth->target.Get(), Point(rig.followRed, 0));
  for (PeopleItem* p : red) EXPECT_EQ(p->target.Get(), Point(rig.followRed, 1));

  // Three of these four fill the sixth person's row up to four, and the last one opens the third
  // row. Each older row then moves back by one point.
  std::vector<PeopleItem*> more = Gain(ColorState::Red, 4);
  EXPECT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{5, 4, 1}));
  EXPECT_EQ(rig.followRed->count, 3);
  EXPECT_EQ(more.back()->target.Get(), Point(rig.followRed, 0));
  EXPECT_EQ(sixth->target.Get(), Point(rig.followRed, 1));
  EXPECT_EQ(red[0]->target.Get(), Point(rig.followRed, 2));
  EXPECT_TRUE(rig.player->blueListQueue.empty());
  EXPECT_EQ(rig.followBlue->count, 1);
}

TEST_F(Roster, RedRowsGrowToTheLeftAndBlueRowsToTheRight) {
  struct Case {
    ColorState colour;
    float step;
  };
  for (Case c : {Case{ColorState::Red, -0.25f}, Case{ColorState::Blue, 0.25f}}) {
    std::vector<PeopleItem*> row = Gain(c.colour, 5);
    for (size_t n = 0; n < row.size(); ++n) {
      // Person n stands n steps to the side, give or take 0.1, so the fifth red one is expected
      // near -1.0. The extra 1e-5 allows for float rounding. Neighbours stay about 0.05 or more
      // apart even when both deviations point towards each other.
      EXPECT_NEAR(row[n]->offsetX, c.step * static_cast<float>(n), 0.1f + 1e-5f);
      EXPECT_EQ(row[n]->_curStatus, PeopleItem::PeopleStatus::Follow);
      EXPECT_TRUE(row[n]->object().GetBehaviour<FollowMoveItem>());
    }
  }
}

TEST_F(Roster, AJoiningPersonStartsOnPointZerosGroundPlaceAndEarnsACoin) {
  rig.SetRiderColour(ColorState::Blue);
  PeopleItem* p = rig.MakePerson(ColorState::Blue, {3, 0.4f, 20});
  // The point's place is read before the touch, so the comparison uses where it stood at the
  // moment of joining.
  eng::Vec3 point = Point(rig.followBlue, 0)->position();
  rig.Touch(p);
  // The slot re-targets the person at once, but it has not moved yet.
  EXPECT_FLOAT_EQ(p->object().position().x, point.x);
  EXPECT_FLOAT_EQ(p->object().position().z, point.z);
  EXPECT_FLOAT_EQ(p->object().position().y, 0.4f);
  EXPECT_EQ(p->object().parent(), rig.rider->parent());
  EXPECT_EQ(Data::GetCoin(), 1);
  EXPECT_EQ(Feedback(), (std::vector<std::string>{"[VibratorManager]:Trigger1", "AudioManager:PlaySFXsfx2"}));
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(Popups()[0]->text, "+1");
  EXPECT_FLOAT_EQ(Popups()[0]->color.b, 1.f);
  // The pop-up stands over the rider's head, unturned.
  const eng::SceneObject* popup = rig.rider->GetChild(rig.rider->childCount() - 1);
  ASSERT_TRUE(popup->GetBehaviour<TextEffect>());
  EXPECT_LT(glm::distance(popup->position(), rig.rider->position() + eng::Vec3{0, 1.78f, 0}), 1e-4f);
  EXPECT_EQ(popup->localRotation(), eng::IDENTITY);
}

TEST_F(Roster, WithSeveralRowsAJoiningPersonStillStartsOnPointZerosGroundPlace) {
  Gain(ColorState::Red, 6);  // two rows
  engine.RunFrames(1);       // the formation makes its second point
  ASSERT_EQ(rig.followRed->childList.size(), 2u);
  // The two points get clearly different places, so the landing position tells which one was used.
  // This comes after the frame that makes the second point, as there would be nothing to move
  // before it.
  Point(rig.followRed, 0)->SetPosition({1.5f, 0, 12});
  Point(rig.followRed, 1)->SetPosition({-2, 0, 7});
  PeopleItem* p = rig.MakePerson(ColorState::Red, {3, 0.4f, 20});
  rig.Touch(p);
  EXPECT_FLOAT_EQ(p->object().position().x, 1.5f);
  EXPECT_FLOAT_EQ(p->object().position().z, 12.f);
  EXPECT_FLOAT_EQ(p->object().position().y, 0.4f);
}

// A person of the other colour: the crowd of the rider's colour pays, if it can.
TEST(RosterContact, OtherColourCostsTheFrontPersonOrShowsZero) {
  struct Case {
    const char* name;
    ColorState rider;
    int crowd;
    const char* label;
    std::vector<std::string> feedback;
  };
  const std::string t1 = "[VibratorManager]:Trigger1", t2 = "[VibratorManager]:Trigger2";
  const std::string s2 = "AudioManager:PlaySFXsfx2", s3 = "AudioManager:PlaySFXsfx3";
  // The expected lists begin with the vibration and sound of the contact itself. A paying red
  // crowd adds s3 twice, around t2, while a paying blue crowd and an empty crowd of either colour
  // add t2 and one s3.
  const Case cases[] = {
      {"red crowd pays", ColorState::Red, 3, "-1", {t1, s2, s3, t2, s3}},
      {"blue crowd pays", ColorState::Blue, 3, "-1", {t1, s2, t2, s3}},
      {"red crowd empty", ColorState::Red, 0, "0", {t1, s2, t2, s3}},
      {"blue crowd empty", ColorState::Blue, 0, "0", {t1, s2, t2, s3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new World for each case starts the coins, rows and pop-ups from nothing, so one case
    // cannot change the next.
    World w;
    std::vector<PeopleItem*> crowd = w.Gain(c.rider, c.crowd);
    ColorState other = c.rider == ColorState::Red ? ColorState::Blue : ColorState::Red;
    PeopleItem* stranger = w.Person(other);
    int coins = Data::GetCoin();
    // Gaining the crowd has already logged a vibration and a sound for each person. Clearing the
    // log leaves just the lines of the contact under test.
    w.log.Clear();

    w.rig.Touch(stranger);

    EXPECT_EQ(w.Feedback(), c.feedback);
    EXPECT_TRUE(stranger->_isDie);
    EXPECT_FALSE(stranger->object().activeSelf());
    EXPECT_EQ(Data::GetCoin(), coins);
    Player& roster = *w.rig.player;
    const Player::Rows& rows = c.rider == ColorState::Red ? roster.redListQueue : roster.blueListQueue;
    const Player::Rows& otherRows = c.rider == ColorState::Red ? roster.blueListQueue : roster.redListQueue;
    EXPECT_TRUE(otherRows.empty());
    // An empty crowd is not even given a row.
    if (c.crowd > 0) EXPECT_EQ(World::RowSizes(rows), (std::vector<size_t>{static_cast<size_t>(c.crowd - 1)}));
    else EXPECT_TRUE(rows.empty());
    if (c.crowd > 0) {
      // Three people fit into one row, so that row is both the rearmost and the front one, and its
      // first member pays.
      EXPECT_TRUE(crowd[0]->_isDie);  // the front person is the first of the front row
      EXPECT_FALSE(crowd[1]->_isDie);
    }
    ASSERT_FALSE(w.Popups().empty());
    // Popups lists the oldest first, and gaining the crowd left a "+1" for each person. The label
    // of this contact is therefore the last one.
    eng::Text* popup = w.Popups().back();
    EXPECT_EQ(popup->text, c.label);
    EXPECT_FLOAT_EQ(c.rider == ColorState::Red ? popup->color.r : popup->color.b, 1.f);
  }
}

TEST_F(Roster, AnEmptiedFrontRowIsDroppedAndTheOthersMoveForward) {
  std::vector<PeopleItem*> first = Gain(ColorState::Red, 5);
  PeopleItem* sixth = Gain(ColorState::Red, 1)[0];
  // The rider is still red, so a blue person costs it the front person. The sixth stands alone in
  // the front row, and losing it empties that row.
  rig.Touch(Person(ColorState::Blue));
  EXPECT_TRUE(sixth->_isDie);
  engine.RunFrames(1);
  EXPECT_FALSE(sixth->object().GetBehaviour<FollowMoveItem>());  // its slot is gone at the end of the frame
  EXPECT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{5}));
  for (PeopleItem* p : first) EXPECT_EQ(p->target.Get(), Point(rig.followRed, 0));
  EXPECT_EQ(rig.followRed->count, 2);  // a formation never loses points

  // Five more contacts use up the remaining row of five. With no row behind it, the empty row is
  // kept, so a caller can meet a row of size 0 and must not take its first element unchecked.
  for (int i = 0; i < 5; ++i) rig.Touch(Person(ColorState::Blue));
  for (PeopleItem* p : first) EXPECT_TRUE(p->_isDie);
  EXPECT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{0}));  // one empty row stays
  EXPECT_EQ(rig.player->GetQueueTopPeople(ColorType::Red), nullptr);
}

// Out of the rows, a person keeps the point it last stood on, however the
// crowd's rows change afterwards.
TEST_F(Roster, PeopleOutOfTheRowsKeepTheirPointsWhileNewRowsOpen) {
  std::vector<PeopleItem*> red = Gain(ColorState::Red, 10);  // rows: red[0..4], red[5..8], red[9]
  rig.Touch(Person(ColorState::Blue));                       // red[9], the front person, is lost
  ASSERT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{5, 4}));
  EXPECT_EQ(red[9]->target.Get(), Point(rig.followRed, 0));  // where it stood when it died
  EXPECT_EQ(red[0]->target.Get(), Point(rig.followRed, 1));

  // No bosses here: the battle takes everyone but cannot send them off.
  eng::SceneObject* finish = engine.scene().CreateObject("Finish");
  finish->SetTag("Finish");
  rig.player->OnTriggerEnter(*finish->AddBehaviour<eng::BoxCollider>());
  // The hand-over comes two seconds after the finish; the extra 0.1 makes sure that it has
  // happened.
  engine.RunForGameSeconds(2.1);
  ASSERT_EQ(rig.battle->redPeoples.size(), 9u);
  ASSERT_TRUE(rig.player->redListQueue.empty());

  Gain(ColorState::Red, 13);  // four new rows
  // The row limit is still 3 from the earlier rows, so even the first new row takes four instead
  // of five: 13 people make 4 + 4 + 4 + 1.
  ASSERT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{4, 4, 4, 1}));
  // These people left the rows with the hand-over, so opening new rows no longer shifts their
  // targets: the old rear row keeps point 1 and the old front row point 0.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(red[i]->target.Get(), Point(rig.followRed, 1));
  for (int i = 5; i < 9; ++i) EXPECT_EQ(red[i]->target.Get(), Point(rig.followRed, 0));
  EXPECT_EQ(red[9]->target.Get(), Point(rig.followRed, 0));
}

TEST_F(Roster, EachPersonAndTheFinishAreHandledOnce) {
  rig.SetRiderColour(ColorState::Red);
  PeopleItem* p = Person(ColorState::Red);
  rig.Touch(p);
  rig.Touch(p);
  PeopleItem* pickedElsewhere = Person(ColorState::Red);
  // Someone already marked as picked is ignored on contact: no row place, no coin and no feedback.
  // The totals below come from p alone.
  pickedElsewhere->PickUp();
  rig.Touch(pickedElsewhere);
  EXPECT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{1}));
  EXPECT_EQ(Data::GetCoin(), 1);
  // One joining logs two lines, a vibration and a sound, so a second joining would have made four.
  EXPECT_EQ(Feedback().size(), 2u);

  eng::SceneObject* finish = engine.scene().CreateObject("Finish");
  finish->SetTag("Finish");
  auto* line = finish->AddBehaviour<eng::BoxCollider>();
  rig.player->OnTriggerEnter(*line);
  rig.player->OnTriggerEnter(*line);
  EXPECT_EQ(log.Count("到达目标"), 1);
  EXPECT_TRUE(rig.player->_isArrive);
}

TEST_F(Roster, RidingIntoAPersonTakesItIntoTheCrowd) {
  rig.SetRiderColour(ColorState::Blue);
  PeopleItem* p = rig.MakePerson(ColorState::Blue, {0, 0, 3});
  // Here the contact comes from the physics and not from rig.Touch. At 10 units a second, half a
  // second is about 5 units of travel, enough to reach a person 3 units along the road.
  rig.push->velocity = {0, 0, 10};
  engine.RunForGameSeconds(0.5);
  EXPECT_TRUE(p->IsPick());
  EXPECT_EQ(World::RowSizes(rig.player->blueListQueue), (std::vector<size_t>{1}));
  EXPECT_EQ(Data::GetCoin(), 1);
}

// Bosses with their gathering markers, for the finish.
struct Finish : Roster {
  Boss* blueBoss = nullptr;
  Boss* redBoss = nullptr;
  eng::Vec3 blueStart{-4, 0, 60}, redStart{4, 0, 60};

  Boss* MakeBoss(ColorState colour, const eng::Vec3& at, const eng::Vec3& start) {
    eng::SceneObject* o = engine.scene().CreateTemplate("Boss");
    o->SetPosition(at);
    eng::SceneObject* marker = engine.scene().CreateTemplate("StartPos", o);
    // The marker is a child of the boss, and its place is given in world space. The boss has to be
    // placed first, since moving it afterwards would carry the marker along.
    marker->SetPosition(start);
    // The gathering marker and the boss's colour are both assigned before AddToScene, so the boss
    // is complete when it enters the scene.
    o->AddBehaviour<AttackArea>()->StartPos = marker;
    auto* boss = o->AddBehaviour<Boss>();
    boss->curColorState = colour;
    engine.scene().AddToScene(o);
    return boss;
  }

  void SetUp() override {
    blueBoss = MakeBoss(ColorState::Blue, {-4, 0, 70}, blueStart);
    redBoss = MakeBoss(ColorState::Red, {4, 0, 70}, redStart);
  }

  void CrossFinish() {
    eng::SceneObject* finish = engine.scene().CreateObject("Finish");
    finish->SetTag("Finish");
    rig.player->OnTriggerEnter(*finish->AddBehaviour<eng::BoxCollider>());
  }
};

TEST_F(Finish, TwoSecondsAfterTheFinishEveryPersonGoesToTheBattleOnce) {
  std::vector<PeopleItem*> blue = Gain(ColorState::Blue, 6);  // rows: blue[0..4], blue[5]
  std::vector<PeopleItem*> red = Gain(ColorState::Red, 3);
  // Taken before the finish is crossed, because the formation starts to move from here and the
  // halfway check needs its starting place.
  const eng::Vec3 blueFrom = rig.followBlue->object().position();
  CrossFinish();
  // The formation is detached from the rider, so its way to the marker no longer depends on where
  // the rider goes.
  EXPECT_EQ(rig.followBlue->object().parent(), rig.rider->parent());

  engine.RunForGameSeconds(1.0);  // a steady move: halfway after half the time
  const eng::Vec3 halfway = (blueFrom + blueStart) * 0.5f;
  EXPECT_LT(glm::distance(rig.followBlue->object().position(), halfway), 1.5f);
  // This brings the total to 1.9 seconds, just short of the hand-over: the finish is reached, but
  // the battle must still be empty.
  engine.RunForGameSeconds(0.9);
  EXPECT_TRUE(rig.player->_isArrive);
  EXPECT_TRUE(rig.battle->bluePeoples.empty());
  EXPECT_FALSE(log.Contains("激活次数"));

  // At 2.1 seconds the hand-over has run. Counting its log line shows that two crowds still lead
  // to a single activation.
  engine.RunForGameSeconds(0.2);
  EXPECT_EQ(log.Count("激活次数"), 1);
  EXPECT_TRUE(rig.player->blueListQueue.empty());
  EXPECT_TRUE(rig.player->redListQueue.empty());
  // Front row first, each row in joining order: the last of the rearmost row is on top.
  const std::vector<PeopleItem*> blueOrder{blue[5], blue[0], blue[1], blue[2], blue[3], blue[4]};
  ASSERT_EQ(rig.battle->bluePeoples.size(), blueOrder.size());
  for (size_t i = 0; i < blueOrder.size(); ++i) EXPECT_EQ(rig.battle->bluePeoples[i].Get(), blueOrder[i]);
  ASSERT_EQ(rig.battle->redPeoples.size(), red.size());
  for (size_t i = 0; i < red.size(); ++i) EXPECT_EQ(rig.battle->redPeoples[i].Get(), red[i]);
  EXPECT_EQ(rig.followBlue->object().position(), blueStart);
  EXPECT_EQ(rig.followRed->object().position(), redStart);
  // The battle has sent them off: steering is over and everyone walks to its boss.
  EXPECT_FALSE(rig.skids->IsPlayerControl);
  for (PeopleItem* p : blue) EXPECT_EQ(p->_curStatus, PeopleItem::PeopleStatus::Attack);
  EXPECT_TRUE(rig.player->bluePeople.empty());
  EXPECT_EQ(rig.player->blueCount, 0);
}

TEST_F(Finish, APersonGainedAfterTheHandOverStaysWithTheRoster) {
  Gain(ColorState::Red, 2);
  CrossFinish();
  engine.RunForGameSeconds(2.1);
  // The rows were emptied by the hand-over, so this person opens a new one and is at once its
  // front person. The battle keeps the two it already had.
  PeopleItem* late = Gain(ColorState::Red, 1)[0];
  EXPECT_EQ(RowSizes(rig.player->redListQueue), (std::vector<size_t>{1}));
  EXPECT_EQ(rig.player->GetQueueTopPeople(ColorType::Red), late);
  EXPECT_EQ(rig.battle->redPeoples.size(), 2u);
}

TEST_F(Roster, FlatListsKeepTheirOwnCountsAndFollowFromTheBack) {
  PeopleItem *a = Person(ColorState::Red), *b = Person(ColorState::Red), *c = Person(ColorState::Blue);
  rig.player->AddPeople(a, ColorType::Red);
  rig.player->AddPeople(b, ColorType::Red);
  rig.player->AddPeople(c, ColorType::Blue);
  // The value 0 stands for neither colour, so nothing is added and the counts below stay at 2 and
  // 1.
  rig.player->AddPeople(c, static_cast<ColorType>(0));
  EXPECT_EQ(rig.player->redCount, 2);
  EXPECT_EQ(rig.player->blueCount, 1);
  EXPECT_EQ(rig.player->GetLastOne(ColorType::Red), b);
  EXPECT_EQ(rig.player->GetLastOne(static_cast<ColorType>(0)), nullptr);

  rig.followRed->AddPoint();
  // The list is walked from its back: b joined last and gets point 0, and a gets point 1. The
  // formation begins with one point, so AddPoint has to come first.
  rig.player->UpadtePeopleFollow(rig.followRed, rig.player->redPeople);
  EXPECT_EQ(b->target.Get(), Point(rig.followRed, 0));
  EXPECT_EQ(a->target.Get(), Point(rig.followRed, 1));

  rig.player->Remove(b, ColorType::Red);
  rig.player->Remove(b, ColorType::Red);  // no longer on the list
  rig.player->Remove(c, ColorType::Red);  // never was
  // Of the three removals just the first finds its person in the list named, so the count falls
  // from 2 to 1 and not further.
  EXPECT_EQ(rig.player->redCount, 1);
  EXPECT_EQ(rig.player->GetLastOne(ColorType::Red), a);
  EXPECT_TRUE(rig.player->redListQueue.empty());  // rows are untouched
}

}  // namespace
