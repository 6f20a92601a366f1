/*
 * Checks PoolManager, which fills each tagged pool with switched-off clones and hands them out in
 * turn. The tests fill in the pools, add the manager to the scene and then ask for clones by tag.
 * Clones are not handed back in between: a request takes the next one even if it is still switched
 * on from an earlier request.
 */
#include "game/track/pool_manager.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

struct Pools : ::testing::Test {
  PoolManager* Make(std::vector<PoolManager::Pool> pools) {
    eng::SceneObject* holder = scene.CreateTemplate("Pools");
    auto* m = holder->AddBehaviour<PoolManager>();
    m->pools = std::move(pools);
    scene.AddToScene(holder);
    return m;
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  // Members are initialised in the order declared, so engine and scene must stay above the
  // templates made from them.
  eng::SceneObject* coin = scene.CreateTemplate("Coin");
  eng::SceneObject* spark = scene.CreateTemplate("Spark");
};

TEST_F(Pools, HandsOutTheLeastRecentlyUsedCloneOfItsOwnPool) {
  PoolManager* m = Make({{3, coin, 3}, {4, spark, 2}});
  const std::deque<eng::ObjectRef>& coins = m->poolDictionary.at(3);
  ASSERT_EQ(coins.size(), 3u);
  // Copied before the first request, so that the requests are compared with the starting order of
  // the deque.
  std::vector<eng::ObjectRef> made(coins.begin(), coins.end());
  for (const eng::ObjectRef& c : made) {
    EXPECT_FALSE(c->activeSelf()) << "made switched off";
    EXPECT_EQ(c->name(), "Coin");
  }
  const int order[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    eng::Vec3 at{1, 2, static_cast<float>(i)};
    eng::SceneObject* o = m->spawFromPool(3, at);
    EXPECT_EQ(o, made[order[i]].Get()) << "request " << i;
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->position(), at);
  }
  EXPECT_EQ(m->spawFromPool(4, {0, 0, 0})->name(), "Spark");
}

TEST_F(Pools, AnUnknownTagWarnsAndGivesNothing) {
  PoolManager* m = Make({{3, coin, 1}});
  eng::LogCapture log;
  EXPECT_EQ(m->spawFromPool(7, {0, 0, 0}), nullptr);
  EXPECT_TRUE(log.Contains("Pool with tag7 doesn't exist"));
}

TEST_F(Pools, AnEmptyPoolOrOneWhoseClonesWereDestroyedGivesNothing) {
  PoolManager* m = Make({{1, coin, 0}, {2, spark, 1}});
  EXPECT_EQ(m->spawFromPool(1, {0, 0, 0}), nullptr);
  scene.Destroy(m->spawFromPool(2, {0, 0, 0}));
  // The clone is gone once the frame ends, so the pool's one reference no longer leads to an
  // object.
  engine.RunFrames(1);
  EXPECT_EQ(m->spawFromPool(2, {0, 0, 0}), nullptr);
}

}  // namespace
