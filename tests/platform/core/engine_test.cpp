// Engines share nothing: each keeps its own scene, clock, animations, layer
// names and render world, and the one being stepped is the current one for
// the frame it runs. Misusing the engine goes through one check handler.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/tween.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "tests/check_capture.h"

namespace {

// Remembers which engine was current when its frame step ran.
struct WhoIsCurrent : eng::BehaviourOf<WhoIsCurrent> {
  std::vector<eng::Engine*>* seen = nullptr;
  void Update() override { seen->push_back(&eng::Engine::Current()); }
};

eng::Camera* MainCameraIn(eng::Engine& engine, const char* name) {
  eng::SceneObject* o = engine.scene().CreateObject(name);
  o->SetTag("MainCamera");
  return o->AddBehaviour<eng::Camera>();
}

TEST(Engine, TwoEnginesSideBySideEachKeepTheirOwnTweensCamerasAndScene) {
  eng::Engine first;
  eng::SceneObject* a = first.scene().CreateObject("A");
  eng::Camera* firstCamera = MainCameraIn(first, "FirstCamera");
  eng::Tweens::MoveX(a, 10, 1);

  eng::Engine second;  // made last: the current one between frames
  eng::SceneObject* b = second.scene().CreateObject("B");
  eng::Camera* secondCamera = MainCameraIn(second, "SecondCamera");
  eng::Tweens::MoveX(b, -10, 0.5f);

  EXPECT_EQ(first.tweens().ActiveCount(), 1u);
  EXPECT_EQ(second.tweens().ActiveCount(), 1u);
  for (int i = 0; i < 120; ++i) {
    first.Step(1.f / 60);
    second.Step(1.f / 60);
  }
  EXPECT_FLOAT_EQ(a->position().x, 10);  // a second engine no longer stops the first one's animations
  EXPECT_FLOAT_EQ(b->position().x, -10);
  EXPECT_EQ(eng::RenderWorld::Of(first.scene()).MainCamera(), firstCamera);
  EXPECT_EQ(eng::RenderWorld::Of(second.scene()).MainCamera(), secondCamera);
  EXPECT_EQ(first.scene().LiveObjectCount(), 2u);
  EXPECT_EQ(second.scene().LiveObjectCount(), 2u);
  EXPECT_EQ(first.clock().frameCount, 120);
}

TEST(Engine, TheEngineBeingSteppedIsCurrentForItsFrameAndTheOuterOneAfter) {
  std::vector<eng::Engine*> seen;
  eng::Engine first;
  first.scene().CreateObject("Probe")->AddBehaviour<WhoIsCurrent>()->seen = &seen;
  eng::Engine second;
  second.scene().CreateObject("Probe")->AddBehaviour<WhoIsCurrent>()->seen = &seen;
  first.RunFrames(1);
  second.RunFrames(1);
  EXPECT_EQ(seen, (std::vector<eng::Engine*>{&first, &second}));
  EXPECT_EQ(&eng::Engine::Current(), &second);
  first.Step(1.f / 60);
  EXPECT_EQ(&eng::Engine::Current(), &second) << "stepping another engine hands the current one back";
}

TEST(Engine, EndingTheCurrentEngineLeavesAnotherLiveOneCurrent) {
  auto first = std::make_unique<eng::Engine>();
  auto second = std::make_unique<eng::Engine>();
  auto third = std::make_unique<eng::Engine>();
  first.reset();  // out of order: no dangling current engine
  third.reset();
  EXPECT_EQ(&eng::Engine::Current(), second.get());
  EXPECT_EQ(eng::Scene::Current(), &second->scene());
}

TEST(Engine, AHandleOfAnotherRunningSceneIsAMisuseAndOneOfAnEndedSceneIsEmpty) {
  eng::Engine first;
  eng::ObjectRef fromFirst(first.scene().CreateObject("A"));
  auto second = std::make_unique<eng::Engine>();
  {
    CheckCapture misuse;
    EXPECT_FALSE(fromFirst);  // resolved against the second, current scene
    EXPECT_EQ(misuse.Count(), 1);
  }
  eng::ObjectRef fromSecond(second->scene().CreateObject("B"));
  second.reset();
  first.MakeCurrent();
  CheckCapture misuse;
  EXPECT_FALSE(fromSecond);
  EXPECT_TRUE(fromFirst);
  EXPECT_EQ(misuse.Count(), 0) << "a stale handle is no misuse";
}

TEST(Engine, ANonFiniteOrNegativeFrameTimeIsAMisuseAndRunsAFrameOfNoTime) {
  for (float dt : {std::nanf(""), -1.f, INFINITY}) {
    eng::Engine engine;
    CheckCapture misuse;
    engine.Step(dt);
    EXPECT_EQ(misuse.Count(), 1) << dt;
    EXPECT_EQ(engine.clock().time, 0) << dt;
    EXPECT_EQ(engine.clock().frameCount, 1) << dt;
  }
}

}  // namespace
