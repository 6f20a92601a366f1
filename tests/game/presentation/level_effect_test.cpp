/*
 * Plays an effect through PlayLevelEffect on running engine frames and checks where the played
 * copy lands, how long it lives and what ends it early. The fixture loads one level and builds a
 * template with a child particle system; the tests then ask for an effect and run the clock past
 * its end. The copy hangs under the level being played and goes when that level is cleared. With
 * no level it sits at the scene root and still ends by its own time.
 */
#include "game/presentation/level_effect.h"

#include <gtest/gtest.h>

#include "game/flow/level_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render.h"

namespace {

// A level root with one plain level loaded, and an effect template whose
// burst (0.8 s) outlasts its sparks (0.6 s), as the death effect's does.
struct LevelEffect : ::testing::Test {
  eng::Engine engine;
  LevelManager* levels = nullptr;
  eng::SceneObject* effect = nullptr;

  LevelEffect() {
    eng::Log::SetEcho(false);
    eng::Scene& scene = engine.scene();
    levels = scene.CreateObject("LevelManager")->AddBehaviour<LevelManager>();
    levels->readLevel = scene.CreateObject("ReadLevel");
    levels->levels = {scene.CreateTemplate("Level0")};
    levels->Load(0);
    effect = scene.CreateTemplate("Burst");
    effect->SetLocalScale({2, 2, 2});
    effect->AddBehaviour<eng::ParticleSystem>()->duration = 0.8f;
    scene.CreateTemplate("Sparks", effect)->AddBehaviour<eng::ParticleSystem>()->duration = 0.6f;
    engine.RunFrames(1);
  }
};

TEST_F(LevelEffect, PlaysInTheLevelBeingPlayedWhereItWasAsked) {
  eng::SceneObject* played = PlayLevelEffect(*effect, {1, 2, 3}, eng::IDENTITY);
  EXPECT_EQ(played->parent(), levels->PlayingLevel());
  EXPECT_EQ(played->position(), eng::Vec3(1, 2, 3));
  EXPECT_EQ(played->lossyScale(), eng::Vec3(2, 2, 2));
  EXPECT_TRUE(played->GetBehaviour<eng::ParticleSystem>()->isPlaying());
  EXPECT_FLOAT_EQ(EffectPlayTime(*played), 0.8f);
}

TEST_F(LevelEffect, EndsOnceItHasPlayedOrWithItsLevel) {
  struct Case {
    const char* how;
    bool clearLevel;     // a retry or the next level, 0.3 s after the effect
    double aliveAfter;   // still in the scene this long after it started
    double goneAfter;
  };
  const Case cases[] = {
      {"played out", false, 0.75, 0.85},
      {"its level cleared first", true, 0.25, 0.35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const double start = engine.clock().time;
    // An ObjectRef turns false once its object is gone, so it can still be asked after the effect
    // has ended, where a raw pointer would dangle.
    const eng::ObjectRef played = PlayLevelEffect(*effect, {0, 0, 5}, eng::IDENTITY);
    const double clearAt = start + 0.3;
    // The argument counts from the effect's start, not from the previous call: 0.25 and then 0.35
    // bracket the clear at 0.3.
    auto runUntil = [&](double t) {
      while (engine.clock().time < start + t) {
        engine.Step(1.f / 60.f);
        // Once the clear has marked the effect for destruction, or it is gone, later steps do not
        // reset the level again.
        if (c.clearLevel && engine.clock().time >= clearAt && played && !played->IsDestroying()) levels->RestLevel();
      }
    };
    runUntil(c.aliveAfter);
    EXPECT_TRUE(played);
    runUntil(c.goneAfter);
    EXPECT_FALSE(played);
  }
}

TEST_F(LevelEffect, WithoutALevelItPlaysAtTheSceneRootAndStillEnds) {
  levels->Clear();
  engine.RunFrames(1);
  const eng::ObjectRef played = PlayLevelEffect(*effect, {0, 0, 5}, eng::IDENTITY);
  EXPECT_EQ(played->parent(), nullptr);
  engine.RunForGameSeconds(0.9);
  EXPECT_FALSE(played);
}

}  // namespace
