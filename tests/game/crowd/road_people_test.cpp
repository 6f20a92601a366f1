#include "game/crowd/road_people.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/crowd/people_item.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// A road piece carrying people, as a troop of the road does.
struct Road : ::testing::Test {
  eng::Engine engine;
  eng::SceneObject* piece = nullptr;

  Road() {
    eng::Log::SetEcho(false);
    piece = engine.scene().CreateObject("RoadPiece");
  }

  PeopleItem* Person(eng::SceneObject* parent = nullptr) {
    return engine.scene().CreateObject("Person", parent ? parent : piece)->AddBehaviour<PeopleItem>();
  }

  // What a scan of the whole scene finds: people on active objects, not picked, in scene order.
  std::vector<PeopleItem*> Scan() {
    std::vector<PeopleItem*> out;
    engine.scene().ForEachActive<PeopleItem>([&](PeopleItem* p) {
      if (!p->IsPick()) out.push_back(p);
    });
    return out;
  }

  std::vector<PeopleItem*> Listed() const {
    RoadPeople* road = RoadPeople::Find(engine);
    return road ? road->People() : std::vector<PeopleItem*>{};
  }
};

TEST_F(Road, PeopleLeaveTheListWhenPickedKilledOrGoneWithTheirPiece) {
  PeopleItem* picked = Person();
  PeopleItem* killed = Person();
  PeopleItem* staying = Person();
  eng::SceneObject* other = engine.scene().CreateObject("OtherPiece");
  PeopleItem* onOther = Person(other);
  engine.RunFrames(1);
  EXPECT_EQ(Listed(), (std::vector<PeopleItem*>{picked, killed, staying, onOther}));

  picked->PickUp();
  killed->OnKill();
  engine.scene().Destroy(other);
  engine.RunFrames(1);
  EXPECT_EQ(Listed(), (std::vector<PeopleItem*>{staying}));
  EXPECT_EQ(Listed(), Scan());

  // A piece switched off and on again takes its people along both ways.
  piece->SetActive(false);
  EXPECT_TRUE(Listed().empty());
  piece->SetActive(true);
  EXPECT_EQ(Listed(), (std::vector<PeopleItem*>{staying}));
}

// Sums over the list must come out as they did from a scan of the scene, so
// the list keeps the scene's order even when new people reuse old slots.
TEST_F(Road, TheListKeepsTheOrderAScanOfTheSceneHas) {
  std::vector<PeopleItem*> first;
  for (int i = 0; i < 6; ++i) first.push_back(Person());
  engine.scene().Destroy(&first[1]->object());
  engine.scene().Destroy(&first[3]->object());
  engine.RunFrames(1);
  for (int i = 0; i < 3; ++i) Person();  // these take the freed slots first
  engine.RunFrames(1);
  ASSERT_EQ(Listed().size(), 7u);
  EXPECT_EQ(Listed(), Scan());
}

TEST(RoadPeopleEngines, EachEngineKeepsItsOwnList) {
  eng::Engine outer;
  outer.scene().CreateObject("Person")->AddBehaviour<PeopleItem>();
  {
    eng::Engine inner;
    EXPECT_EQ(RoadPeople::Find(inner), nullptr);
    inner.scene().CreateObject("Person")->AddBehaviour<PeopleItem>();
    inner.scene().CreateObject("Person")->AddBehaviour<PeopleItem>();
    ASSERT_NE(RoadPeople::Find(inner), nullptr);
    EXPECT_EQ(RoadPeople::Find(inner)->Count(), 2u);
    EXPECT_EQ(RoadPeople::Find(outer)->Count(), 1u) << "a person made while another engine runs joins its own";
  }
  ASSERT_NE(RoadPeople::Find(outer), nullptr);
  EXPECT_EQ(RoadPeople::Find(outer)->Count(), 1u);
}

}  // namespace
