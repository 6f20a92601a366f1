/*
 * Checks how a manager is found through its static Instance call. One already in the scene is
 * returned as it is; with none there, a root object named TempObj is made to hold a new one.
 * Repeated calls return the same manager, but the answer must not outlive its object or its scene.
 */
#include "game/flow/mono_singleton.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace {

class TestManager : public MonoSingleton<TestManager> {
 public:
  int authored = 0;
};

// Counts root objects only, which is where the fallback is expected.
int CountNamed(eng::Scene& s, const std::string& name) {
  int n = 0;
  for (auto* r : s.Roots()) n += r->name() == name ? 1 : 0;
  return n;
}

TEST(MonoSingleton, ReturnsTheAuthoredManagerWithoutMakingAFallback) {
  eng::Engine engine;
  auto* holder = engine.scene().CreateObject("Managers");
  auto* authored = holder->AddBehaviour<TestManager>();
  authored->authored = 7;
  EXPECT_EQ(TestManager::Instance(), authored);
  EXPECT_EQ(TestManager::Instance(), authored);
  EXPECT_EQ(CountNamed(engine.scene(), "TempObj"), 0);
}

TEST(MonoSingleton, MakesExactlyOneTempObjWhenTheSceneHasNone) {
  eng::Engine engine;
  TestManager* first = TestManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->object().name(), "TempObj");
  EXPECT_EQ(first->authored, 0);
  EXPECT_EQ(TestManager::Instance(), first);
  EXPECT_EQ(CountNamed(engine.scene(), "TempObj"), 1);
}

TEST(MonoSingleton, LooksAgainAfterTheManagersObjectIsDestroyed) {
  eng::Engine engine;
  auto* a = engine.scene().CreateObject("A")->AddBehaviour<TestManager>();
  auto* b = engine.scene().CreateObject("B")->AddBehaviour<TestManager>();
  TestManager* found = TestManager::Instance();
  // Which of the two is found first is left open, so the test adapts to either.
  ASSERT_TRUE(found == a || found == b);
  TestManager* other = found == a ? b : a;
  engine.scene().Destroy(&found->object());
  // The destruction is complete only after a frame, so the next lookup comes after it.
  engine.RunFrames(1);
  EXPECT_EQ(TestManager::Instance(), other);
}

TEST(MonoSingleton, ANewSceneNeverSeesTheOldScenesManager) {
  {
    eng::Engine engine;
    TestManager::Instance();
  }
  eng::Engine engine;
  auto* fresh = engine.scene().CreateObject("Managers")->AddBehaviour<TestManager>();
  EXPECT_EQ(TestManager::Instance(), fresh);
}

}  // namespace
