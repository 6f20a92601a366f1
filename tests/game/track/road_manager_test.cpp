/*
 * Checks how a RoadManager lays a road ahead of the rider and recycles it behind. Creating the
 * manager builds the first pieces; after that a piece reports through its ColliderEvent relay when
 * the rider leaves it, and the manager adds a piece in front and removes the oldest until the boss
 * piece ends the road. Each piece also borrows an object from the GameBgManager, so the tests
 * create the scenery before the roads. They fire the relay directly instead of moving the rider,
 * then run a frame so that removed pieces are gone.
 */
#include "game/track/road_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rider/collider_event.h"
#include "game/track/game_bg_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

namespace {

// A level's road: templates with an exit relay on a child, a scenery manager
// and a rider collider that leaves pieces by their relays.
class RoadStreaming : public ::testing::Test {
 protected:
  RoadStreaming() {
    rider = scene.CreateObject("Rider");
    rider->SetTag("Player");
    riderShape = rider->AddBehaviour<eng::BoxCollider>();
    start = scene.CreateObject("Start");
    start->SetPosition({2, 0, 5});
  }

  eng::SceneObject* RoadTemplate(const char* name, Road::RoadType type) {
    eng::SceneObject* t = scene.CreateTemplate(name);
    t->AddBehaviour<Road>()->curRoadType = type;
    // The relay sits two levels down, so it has to be searched for below the direct children. Its
    // tag starts as one the rider lacks, so it matches only after the piece has set it.
    scene.CreateTemplate("Exit", scene.CreateTemplate("Deck", t))->AddBehaviour<ColliderEvent>()->compTag = "Nobody";
    return t;
  }

  eng::SceneObject* SceneryTemplate(const std::string& name) {
    eng::SceneObject* t = scene.CreateTemplate(name);
    // Switched off, so that a clone stays hidden until its piece shows it.
    t->SetActive(false);
    return t;
  }

  GameBgManager* MakeScenery(int entries) {
    eng::SceneObject* holder = scene.CreateTemplate("Scenery");
    auto* bg = holder->AddBehaviour<GameBgManager>();
    for (int i = 0; i < entries; ++i) bg->perfabs.push_back(SceneryTemplate("Bg" + std::to_string(i)));
    scene.AddToScene(holder);
    return bg;
  }

  RoadManager* MakeRoads(std::vector<eng::ObjectRef> roads, std::vector<eng::ObjectRef> bosses) {
    eng::SceneObject* holder = scene.CreateTemplate("Roads");
    auto* m = holder->AddBehaviour<RoadManager>();
    // The lists and startTran must be set before AddToScene, because creation lays the first
    // pieces from them.
    m->roadPerfabs = std::move(roads);
    m->bossRoadPerfabs = std::move(bosses);
    m->startTran = start;
    scene.AddToScene(holder);
    return m;
  }

  RoadManager* MakeDefaultRoads() {
    return MakeRoads({RoadTemplate("RoadA", Road::RoadType::Normal), RoadTemplate("RoadB", Road::RoadType::Normal)},
                     {RoadTemplate("BossRoad", Road::RoadType::Boss)});
  }

  static Road* Piece(RoadManager* m, int index) {
    // Matched by the index on the Road and not by the place in the list, which shifts as pieces
    // are removed. Empty references are skipped.
    for (const eng::ObjectRef& piece : m->roads)
      if (Road* road = piece ? piece->GetBehaviour<Road>() : nullptr; road && road->index == index) return road;
    return nullptr;
  }

  static std::vector<int> LiveIndices(RoadManager* m) {
    std::vector<int> out;
    for (const eng::ObjectRef& piece : m->roads)
      if (piece && !piece->IsDestroying()) out.push_back(piece->GetBehaviour<Road>()->index);
    return out;
  }

  // The rider goes out of the piece's relay; destruction completes at the frame's end.
  void Leave(RoadManager* m, int index) {
    Road* road = Piece(m, index);
    // ASSERT_NE returns from this helper only; the calling test goes on.
    ASSERT_NE(road, nullptr) << "piece " << index << " is not live";
    road->object().GetBehaviourInChildren<ColliderEvent>()->OnTriggerExit(*riderShape);
    engine.RunFrames(1);
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* rider;
  eng::BoxCollider* riderShape;
  eng::SceneObject* start;
};

TEST_F(RoadStreaming, CreationLaysFourPiecesOneStepApartUnderTheManager) {
  MakeScenery(1);
  RoadManager* m = MakeDefaultRoads();
  ASSERT_EQ(LiveIndices(m), (std::vector<int>{0, 1, 2, 3}));
  // Four pieces have been built, so 4 is the index the next one will get.
  EXPECT_EQ(m->curIndex, 4);
  for (int i = 0; i < 4; ++i) {
    eng::SceneObject& piece = Piece(m, i)->object();
    // Pieces follow the start place along z, 130 apart, so piece 3 is at z 395.
    EXPECT_EQ(piece.position(), eng::Vec3(2, 0, 5 + 130.f * static_cast<float>(i))) << "piece " << i;
    EXPECT_EQ(piece.parent(), &m->object());
  }
}

TEST_F(RoadStreaming, EachPieceLeftRecyclesTheOldestUntilTheBossPieceExists) {
  MakeScenery(1);
  RoadManager* m = MakeDefaultRoads();
  struct Case {
    int leave;
    std::vector<int> live;
  };
  // Leaving pieces 0 and 1 changes nothing. From piece 2 on, each leaving adds one piece and drops
  // the oldest, which keeps one piece behind the one just left. Leaving 8 builds the boss piece,
  // 10; leaving 9 then only drops 7, and leaving 10 changes nothing.
  const Case cases[] = {
      {0, {0, 1, 2, 3}},  {1, {0, 1, 2, 3}},  {2, {1, 2, 3, 4}},  {3, {2, 3, 4, 5}},
      {4, {3, 4, 5, 6}},  {5, {4, 5, 6, 7}},  {6, {5, 6, 7, 8}},  {7, {6, 7, 8, 9}},
      {8, {7, 8, 9, 10}}, {9, {8, 9, 10}},    {10, {8, 9, 10}},
  };
  for (const Case& c : cases) {
    Leave(m, c.leave);
    EXPECT_EQ(LiveIndices(m), c.live) << "after leaving piece " << c.leave;
  }
  EXPECT_EQ(m->curIndex, 11);
  EXPECT_EQ(m->object().childCount(), 3) << "destroyed pieces are gone from the manager";
  for (int i = 8; i <= 10; ++i) {
    Road* road = Piece(m, i);
    bool boss = i == 10;
    EXPECT_EQ(road->GetCurRoadType(), boss ? Road::RoadType::Boss : Road::RoadType::Normal) << "piece " << i;
    const std::string& name = road->object().name();
    // Either normal template is accepted, so the test does not depend on which one was picked.
    EXPECT_TRUE(boss ? name == "BossRoad" : (name == "RoadA" || name == "RoadB")) << name;
    EXPECT_EQ(road->object().position().z, 5 + 130.f * static_cast<float>(i));
  }
}

TEST_F(RoadStreaming, APieceReportsOnlyTheFirstTimeTheRiderLeavesIt) {
  MakeScenery(1);
  RoadManager* m = MakeDefaultRoads();
  ColliderEvent* relay = Piece(m, 2)->object().GetBehaviourInChildren<ColliderEvent>();
  EXPECT_EQ(relay->compTag, "Player") << "the piece sets its relay's tag over the template's";
  Leave(m, 2);
  // A second report would move the road on to 2, 3, 4, 5. The relay can still be called, because
  // piece 2 stays live after the rider has left it.
  relay->OnTriggerExit(*riderShape);
  engine.RunFrames(1);
  EXPECT_EQ(LiveIndices(m), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RoadStreaming, ScenerySitsAtThePieceAndShowsHalfASecondOfGameTimeLater) {
  MakeScenery(1);
  eng::LogCapture log;
  RoadManager* m = MakeDefaultRoads();
  // One template makes three entries, so the fourth piece takes the first one's object.
  Road* newest = Piece(m, 3);
  EXPECT_EQ(newest->bg, Piece(m, 0)->bg);
  ASSERT_TRUE(newest->bg);
  EXPECT_EQ(newest->bg->position(), newest->object().position());
  EXPECT_EQ(newest->bg->parent(), nullptr) << "scenery is not part of the piece";
  EXPECT_TRUE(log.Contains(newest->bg->name() + "-->"));
  // At half speed game time and real time differ, so a delay counted in real time would already be
  // over at the first check. In game time 0.45 is short of the half second and 0.55 is past it.
  eng::Time::SetTimeScale(0.5f);
  engine.RunForGameSeconds(0.45);
  EXPECT_FALSE(newest->bg->activeSelf());
  engine.RunForGameSeconds(0.1);
  EXPECT_TRUE(newest->bg->activeSelf());
}

TEST_F(RoadStreaming, WithFourSceneryEntriesTheNewPieceTakesOverTheOldestPiecesScenery) {
  MakeScenery(4);
  RoadManager* m = MakeDefaultRoads();
  engine.RunForGameSeconds(1);
  // Copied now, because piece 0 is removed when piece 2 is left. Pieces 0 to 3 borrowed entries 1,
  // 2, 3 and 0, so piece 4 gets entry 1, the object of piece 0.
  eng::ObjectRef oldestScenery = Piece(m, 0)->bg;
  ASSERT_TRUE(oldestScenery->activeSelf());
  Leave(m, 2);
  Road* newest = Piece(m, 4);
  EXPECT_EQ(newest->bg, oldestScenery);
  EXPECT_EQ(oldestScenery->position(), newest->object().position());
  EXPECT_FALSE(oldestScenery->activeSelf()) << "hidden by the piece that went";
  engine.RunForGameSeconds(0.5);
  EXPECT_TRUE(oldestScenery->activeSelf()) << "shown again by the piece that took it";
}

TEST_F(RoadStreaming, MissingTemplatesOrTooFewPiecesBuildWhatTheyCanWithoutHanging) {
  MakeScenery(1);
  struct Case {
    bool roads;
    bool bosses;
    int maxCount;
    std::vector<int> live;
    const char* message;
  };
  // The boss piece takes the index maxCount. With 2 the road is 0, 1 and boss 2, fewer than the
  // usual four; without a boss template it stops after 1, and without road templates nothing is
  // built.
  const Case cases[] = {
      {false, true, 10, {}, "RoadManager: roadPerfabs is empty, no piece built"},
      {true, false, 2, {0, 1}, "RoadManager: bossRoadPerfabs is empty, no piece built"},
      {true, true, 2, {0, 1, 2}, nullptr},
  };
  for (const Case& c : cases) {
    eng::LogCapture log;
    eng::SceneObject* holder = scene.CreateTemplate("Roads");
    auto* m = holder->AddBehaviour<RoadManager>();
    if (c.roads) m->roadPerfabs = {RoadTemplate("Road", Road::RoadType::Normal)};
    if (c.bosses) m->bossRoadPerfabs = {RoadTemplate("BossRoad", Road::RoadType::Boss)};
    m->maxCount = c.maxCount;
    m->startTran = start;
    scene.AddToScene(holder);
    EXPECT_EQ(LiveIndices(m), c.live) << "maxCount " << c.maxCount;
    if (c.message) {
      EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    // Each case clears its manager away, with a frame to complete the destruction, before the next
    // one is made.
    scene.Destroy(holder);
    engine.RunFrames(1);
  }
}

}  // namespace
