// The fight's moments as the player sees them, in the shipped content at
// the page's portrait window: every blow is a punch of its own; the wait
// between a lost fight and the lose page shows the game answering (the
// boss that beat its crowd roars while the camera closes in on it, and the
// page still comes when it always did); and a beaten boss's fall reads as a
// fall (it ends lying down, lands with a burst of dust and a jolt of the
// camera, and still shrinks as it always did).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/presentation/ui_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "tests/app/run_helpers.h"
#include "tests/app/screen_box.h"

#if TWOTONE_HAS_GLES
#include "platform/render/burst.h"
#endif

namespace {

constexpr float W = 450, H = 800;
const char* const SCREEN = "0 screen 450 800\n";
// A finger that starts the round and never steers: with seed 1 the red crowd
// is empty at the fight and the blue one fights on; with seed 13 both are empty.
const char* const HANDS_OFF = "0 screen 450 800\n0.5 down 225 400\n0.55 up 225 400\n";

Boss* BossOf(bool red) {
  PeopleManager* battle = PeopleManager::Instance();
  return red ? battle->redBoss.Get() : battle->blueBoss.Get();
}

// Pixels a metre upright at the boss's feet: how large the camera shows it,
// whatever its pose.
float BossScale(const Boss& boss) {
  const ScreenProjection project(*eng::Camera::main(), W, H);
  const eng::Vec3 feet = boss.object().position();
  return glm::length(eng::Vec2(project(feet + eng::UP)) - eng::Vec2(project(feet)));
}

ScreenBox BossOnScreen(const Boss& boss, MeshVertices& vertices, std::vector<eng::Vec3>& points) {
  PosedPoints(boss.object(), vertices, points);
  return BoxOf(points, ScreenProjection(*eng::Camera::main(), W, H));
}

bool PageUp() {
  const UIManager* hud = UIManager::Instance();
  for (const eng::SceneObject* page : {hud->passUI.Get(), hud->failUI.Get()})
    if (page && page->activeInHierarchy()) return true;
  return false;
}

struct Round {
  GameSession runner;
  std::ostringstream out;
  float frameTime = 1.f / 60.f;
  void Start(const ContentCopy& content, const std::string& script, bool bot, uint64_t seed) {
    RunOptions o = ScriptRun(content, script);
    o.bot = bot;
    o.botPressesPages = false;
    o.seed = seed;
    o.frames = 3000;
    frameTime = o.frameTime;
    std::vector<std::string> problems;
    ASSERT_TRUE(runner.Setup(o, problems)) << (problems.empty() ? "" : problems[0]);
  }
  bool Step() {
    if (runner.Finished()) return false;
    runner.StepFrame(frameTime, out);
    return true;
  }
};

// Each time a boss attacks it plays its punch again: the punch clip's end
// hands it back to idle, ready for the next blow.
TEST(FightMoments, EveryBlowIsAPunchOfItsOwn) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  Round run;
  run.Start(content, SCREEN, true, 7);
  if (HasFatalFailure()) return;
  int punches[2] = {0, 0}, hits[2] = {0, 0};
  bool punching[2] = {false, false};
  while (run.Step() && run.runner.Rounds().empty()) {
    for (int side = 0; side < 2; ++side) {
      const Boss* boss = BossOf(side == 0);
      const eng::Animator* a = boss ? boss->_animator.Get() : nullptr;
      if (!a) continue;
      const bool now = a->IsInState(0, "Punch");
      punches[side] += now && !punching[side];
      punching[side] = now;
      hits[side] = boss->hp - boss->curHp;
    }
  }
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "red boss" : "blue boss");
    ASSERT_GT(hits[side], 2);
    EXPECT_GE(punches[side], hits[side]) << "a punch for every blow that cost a person its life";
  }
}

// From the loss to the lose page: the boss whose crowd is beaten roars and
// moves every frame, the camera closes in on it, and the page comes 2 s of
// game time after the loss. Seed 1: the red crowd is empty; seed 13: both.
TEST(FightMoments, TheWaitAfterALossShowsTheBossesAnswerAndTheCameraClosingIn) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  struct Case {
    uint64_t seed;
    bool red, blue;  // the bosses that beat their crowd
    float growth;    // shown at least this much larger by the page (two need room side by side)
  };
  for (const Case& c : {Case{1, true, false, 1.2f}, Case{13, true, true, 1.08f}}) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    Round run;
    run.Start(content, HANDS_OFF, false, c.seed);
    if (HasFatalFailure()) return;
    MeshVertices vertices;
    std::vector<eng::Vec3> points;
    double lostAt = -1;
    ScreenBox last[2];
    float firstScale[2] = {0, 0}, lastScale[2] = {0, 0};
    int frames = 0, moved[2] = {0, 0}, roaring[2] = {0, 0};
    while (run.Step() && !PageUp()) {
      // The game answers a decided round in its next frame, and shows the page 2 s after that.
      if (lostAt < 0 && !run.runner.Rounds().empty()) lostAt = eng::Time::timePrecise();
      if (lostAt < 0) continue;
      ++frames;
      for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? c.red : c.blue)) continue;
        const Boss* boss = BossOf(side == 0);
        ASSERT_TRUE(boss && !boss->IsDie());
        roaring[side] += boss->_animator->IsInState(0, "Taunt");
        const ScreenBox box = BossOnScreen(*boss, vertices, points);
        if (frames == 1) firstScale[side] = BossScale(*boss);
        lastScale[side] = BossScale(*boss);
        moved[side] += frames > 1 && (box.min != last[side].min || box.max != last[side].max);
        last[side] = box;
      }
    }
    ASSERT_GE(lostAt, 0) << "the round was decided";
    EXPECT_FALSE(run.runner.Rounds()[0].won);
    ASSERT_TRUE(PageUp());
    EXPECT_NEAR(eng::Time::timePrecise() - lostAt, 2.0, 1.5 * run.frameTime) << "the lose page comes 2 s after the loss";
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? c.red : c.blue)) continue;
      SCOPED_TRACE(side == 0 ? "red boss" : "blue boss");
      EXPECT_GE(roaring[side], frames * 9 / 10) << "roaring from the loss on";
      EXPECT_GE(moved[side], frames * 9 / 10) << "never standing still";
      EXPECT_GT(lastScale[side], c.growth * firstScale[side])
          << "the camera closes in: " << firstScale[side] << " then " << lastScale[side] << " pixels a metre";
      EXPECT_TRUE(last[side].Inside(W, H, 0)) << "whole on the screen at the end of the wait: " << last[side];
    }
  }
}

#if TWOTONE_HAS_GLES
// A puff of the dust burst near where the boss lies, as the camera sees it.
bool DustAt(GameSession& runner, const ScreenBox& near) {
  std::vector<eng::ParticleSystem*> systems;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(systems);
  const ScreenProjection project(*eng::Camera::main(), W, H);
  for (const eng::ParticleSystem* p : systems) {
    if (!p->isPlaying() || p->underCanvas()) continue;
    const eng::SceneObject* root = &p->object();
    while (root->parent() && root->name() != "BossDust") root = root->parent();
    if (root->name() != "BossDust") continue;
    eng::BurstParticle b;
    for (int i = 0; i < p->burstCount; ++i) {
      if (!eng::BurstParticleAt(*p, i, false, b)) continue;
      const eng::Vec3 at = project(p->object().position() + b.offset);
      ScreenBox puff;
      puff.Add({at.x, at.y});
      if (at.z > 0 && puff.Overlaps(ScreenBox{near.min - eng::Vec2(20), near.max + eng::Vec2(20)})) return true;
    }
  }
  return false;
}

// Seed 1: both bosses fall to the autoplayer's crowds at the same blow.
TEST(FightMoments, ABeatenBossFallsAsAFallAndStillShrinks) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  Round run;
  run.Start(content, SCREEN, true, 1);
  if (HasFatalFailure()) return;
  MeshVertices vertices;
  std::vector<eng::Vec3> points;
  int sinceFall = -1, dustFrame = -1, joltFrame = -1;
  bool lying[2] = {false, false};
  eng::Vec3 restingCamera{0, 0, 0};
  while (run.Step() && sinceFall < 120) {
    const Boss* red = BossOf(true);
    const Boss* blue = BossOf(false);
    if (!red || !blue) continue;
    if (sinceFall < 0 && red->IsDie()) {
      ASSERT_TRUE(blue->IsDie()) << "both fall at the same blow with this seed";
      sinceFall = 0;
      restingCamera = eng::Camera::main()->object().position();
    }
    if (sinceFall < 0) continue;
    ++sinceFall;
    for (int side = 0; side < 2; ++side) {
      const ScreenBox box = BossOnScreen(*BossOf(side == 0), vertices, points);
      if (sinceFall > 80) lying[side] = lying[side] || box.Width() > 1.3f * box.Height();
      if (side == 0 && dustFrame < 0 && DustAt(run.runner, box)) dustFrame = sinceFall;
    }
    const float off = eng::Magnitude(eng::Camera::main()->object().position() - restingCamera);
    if (joltFrame < 0 && off > 0.05f) joltFrame = sinceFall;
  }
  ASSERT_GE(sinceFall, 120) << "the bosses fell";
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "red boss" : "blue boss");
    EXPECT_TRUE(lying[side]) << "lying on the ground, wider than tall";
    EXPECT_NEAR(BossOf(side == 0)->object().localScale().y, 0.3f, 0.01f) << "shrunk as a beaten boss is";
  }
  // The death clip lands at 0.85 s: 51 frames.
  EXPECT_GE(dustFrame, 45) << "the dust comes as it lands, not before";
  EXPECT_LE(dustFrame, 60) << "the dust comes as it lands";
  EXPECT_GE(joltFrame, 45) << "the camera jolts as it lands";
  EXPECT_LE(joltFrame, 60) << "the camera jolts as it lands";
  EXPECT_LT(eng::Magnitude(eng::Camera::main()->object().position() - restingCamera), 1e-3f) << "and comes back to rest";
}
#endif

}  // namespace
