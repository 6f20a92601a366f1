// Value animations: where they end, how long they take on the game clock,
// and what happens to their callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/tween.h"
#include "tests/check_capture.h"
#include "tests/fresh_process.h"

namespace {

using eng::SceneObject;
using eng::Time;
using eng::Tweens;
using eng::Vec3;

constexpr float FRAME = 1.f / 60;

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class TweenTest : public ::testing::Test {
 protected:
  SceneObject* Make(const Vec3& at = {0, 0, 0}) {
    SceneObject* o = scene.CreateObject("o");
    o->SetPosition(at);
    return o;
  }
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

struct EndCase {
  const char* name;
  std::function<eng::TweenHandle(SceneObject*)> start;
  Vec3 endPosition;
  Vec3 endForward;
};

TEST_F(TweenTest, EachAnimationLandsExactlyOnItsTarget) {
  // Every object starts at {1, 1, 1}, so a move along one axis must leave the other two at 1, and
  // the shake must come back to its start. A yaw of 90 degrees turns forward from +z to +x.
  const EndCase cases[] = {
      {"Move", [](SceneObject* o) { return Tweens::Move(o, {1, 2, 3}, 0.5f); }, {1, 2, 3}, {0, 0, 1}},
      {"MoveX", [](SceneObject* o) { return Tweens::MoveX(o, -4, 0.5f); }, {-4, 1, 1}, {0, 0, 1}},
      {"LocalMoveY", [](SceneObject* o) { return Tweens::LocalMoveY(o, 7, 0.5f); }, {1, 7, 1}, {0, 0, 1}},
      {"Jump", [](SceneObject* o) { return Tweens::Jump(o, {5, 1, 9}, 2, 0.5f); }, {5, 1, 9}, {0, 0, 1}},
      {"Rotate", [](SceneObject* o) { return Tweens::Rotate(o, eng::EulerDeg(0, 90, 0), 0.5f); }, {1, 1, 1},
       {1, 0, 0}},
      {"ShakePosition", [](SceneObject* o) { return Tweens::ShakePosition(o, 0.5f, {1, 1, 1}, 10, 90); },
       {1, 1, 1}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SceneObject* o = Make({1, 1, 1});
    int completions = 0;
    // Attached after the start but before any step has run, so the completion cannot be missed.
    c.start(o).OnComplete([&] { ++completions; });
    engine.RunFrames(20);  // 0.33 s: on its way
    EXPECT_EQ(completions, 0) << c.name;
    engine.RunFrames(20);
    ExpectNear(o->position(), c.endPosition, 1e-5f, c.name);
    ExpectNear(o->forward(), c.endForward, 1e-5f, c.name);
    engine.RunFrames(20);
    EXPECT_EQ(completions, 1) << c.name << ": completion fires exactly once";
    EXPECT_EQ(Tweens::ActiveCount(), 0u) << c.name;
  }
}

// Steps that add up to the duration exactly end the animation on that
// step, and an animation of no time ends on its first.
TEST_F(TweenTest, AnAnimationEndsOnTheStepThatReachesItsDuration) {
  struct Case {
    const char* what;
    float duration;
    std::vector<float> steps;  // the last one reaches the duration
  };
  // Quarters and halves are exact in binary, so the steps add up to the duration without rounding
  // and the test of the last step is exact.
  const Case cases[] = {
      {"two quarter seconds of half a second", 0.5f, {0.25f, 0.25f}},
      {"no time at all", 0.f, {0.25f}},
      {"no time at all, on a step of no time", 0.f, {0.f}},
  };
  for (const Case& c : cases) {
    SceneObject* o = Make();
    int completions = 0;
    Tweens::MoveX(o, 4, c.duration).OnComplete([&] { ++completions; });
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(completions, 0) << c.what << ": ended before step " << i;
      // Ticks the animations directly, bypassing the frame loop, to control the step lengths; both
      // arguments get the same step, so which clock the animation follows makes no difference.
      engine.tweens().Tick(c.steps[i], c.steps[i]);
    }
    EXPECT_EQ(completions, 1) << c.what;
    EXPECT_EQ(o->position().x, 4.f) << c.what;
    EXPECT_EQ(Tweens::ActiveCount(), 0u) << c.what;
  }
}

// Without randomness a shake's way-points lie along its strength, every
// other one reversed; fading out shrinks them evenly to nothing.
TEST_F(TweenTest, AShakeThatFadesOutShrinksItsOffsets) {
  for (bool fade : {false, true}) {
    SCOPED_TRACE(fade ? "fading out" : "not fading");
    SceneObject* o = Make({1, 2, 3});
    Tweens::ShakePosition(o, 1, {0, 2, 0}, 10, 0, fade);  // ten way-points, a tenth of a second apart
    for (int i = 1; i < 10; ++i) {
      engine.tweens().Tick(0.1f, 0.1f);
      const float sign = i % 2 ? 1.f : -1.f;
      // Fading, way-point 3 stands at 2 * 0.7 = 1.4 above the start and way-point 4 at 2 * 0.6 =
      // 1.2 below it; not fading, they stand at 2 above and 2 below. The tenth, where the shake
      // ends, is left out.
      const float share = fade ? 1.f - static_cast<float>(i) / 10 : 1.f;
      EXPECT_NEAR(o->position().y - 2, 2 * sign * share, 1e-4f) << "way-point " << i;
    }
    Tweens::KillAll();
  }
}

struct ScaleCase {
  float timeScale;
  bool unscaled;
  int framesToFinish;  // -1: never
};

TEST_F(TweenTest, DurationCountsGameTimeUnlessUnscaled) {
  // At scale 0.2 a frame adds 1/300 s of game time, hence 300 frames for one second. Unscaled, the
  // scale drops out and 60 frames do.
  const ScaleCase cases[] = {
      {1.0f, false, 60}, {0.2f, false, 300}, {0.0f, false, -1}, {0.0f, true, 60}, {0.2f, true, 60},
  };
  for (const auto& c : cases) {
    SceneObject* o = Make();
    Time::SetTimeScale(c.timeScale);
    bool done = false;
    Tweens::Move(o, {10, 0, 0}, 1.f).SetUnscaled(c.unscaled).OnComplete([&] { done = true; });
    int frames = 0;
    while (!done && frames < 600) {
      engine.Step(FRAME);
      ++frames;
    }
    const char* kind = c.unscaled ? "unscaled" : "scaled";
    if (c.framesToFinish < 0) {
      EXPECT_FALSE(done) << "frozen clock";
      EXPECT_EQ(o->position().x, 0.f) << "frozen clock";
    } else {
      EXPECT_NEAR(frames, c.framesToFinish, 1) << kind << " at scale " << c.timeScale;
    }
    // The frozen animation is still running and its callback refers to `done`, which ends with
    // this case.
    eng::Tweens::KillAll();
  }
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, DefaultEaseStartsFastAndEndsGently) {
  SceneObject* o = Make();
  Tweens::Move(o, {1, 0, 0}, 1.f);
  engine.RunFrames(30);
  // A straight line would be at 0.5 here and a slowing curve such as OutQuad at 1 - 0.5 * 0.5 =
  // 0.75, so 0.6 tells them apart.
  EXPECT_GT(o->position().x, 0.6f) << "past the middle at half time";
  SceneObject* linear = Make();
  Tweens::Move(linear, {1, 0, 0}, 1.f).SetEase(eng::Ease::Linear);
  engine.RunFrames(30);
  EXPECT_NEAR(linear->position().x, 0.5f, 0.01f);
}

TEST_F(TweenTest, EveryEaseRunsFromZeroToOneWithoutGoingBack) {
  for (auto e : {eng::Ease::Linear, eng::Ease::OutQuad, eng::Ease::InQuad, eng::Ease::InOutQuad, eng::Ease::OutSine}) {
    EXPECT_FLOAT_EQ(eng::Evaluate(e, 0), 0);
    EXPECT_FLOAT_EQ(eng::Evaluate(e, 1), 1);
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
      float v = eng::Evaluate(e, static_cast<float>(i) / 100);
      EXPECT_GE(v, last);
      last = v;
    }
  }
}

TEST_F(TweenTest, DestroyedTargetEndsTheAnimationWithoutItsCallback) {
  SceneObject* o = Make();
  bool completed = false;
  Tweens::Move(o, {10, 0, 0}, 1.f).OnComplete([&] { completed = true; });
  engine.RunFrames(10);
  scene.Destroy(o);
  // Two seconds, well past the 0.83 s the move had left, so a surviving animation would have
  // completed.
  engine.RunFrames(120);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KilledAnimationStopsWhereItIsWithoutItsCallback) {
  SceneObject* o = Make();
  bool completed = false;
  eng::TweenHandle h = Tweens::Move(o, {10, 0, 0}, 1.f).OnComplete([&] { completed = true; });
  engine.RunFrames(10);
  h.Kill();
  const float x = o->position().x;
  engine.RunFrames(120);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(o->position().x, x);
}

TEST_F(TweenTest, JumpPeaksAtItsHeightAboveTheLine) {
  SceneObject* o = Make({0, 1, 0});
  Tweens::Jump(o, {0, 1, 10}, 3, 1.f);
  float peak = -1;
  float zAtPeak = 0;
  // One frame more than the duration, in case 60 rounded steps add up to just under a second.
  for (int i = 0; i < 61; ++i) {
    engine.Step(FRAME);
    if (o->position().y > peak) {
      peak = o->position().y;
      zAtPeak = o->position().z;
    }
  }
  // Start and target are both at height 1, so the line is flat and the arc adds its 3 on top. With
  // one ease for both, z at the peak would be 5, half of 10.
  EXPECT_NEAR(peak, 1 + 3, 1e-3f);
  EXPECT_GT(zAtPeak, 5) << "the default ease runs the ground track ahead of the arc";
  ExpectNear(o->position(), {0, 1, 10}, 1e-5f, "lands on its target");
}

TEST_F(TweenTest, RotateTurnsTheShortWay) {
  SceneObject* o = Make();
  // 270 degrees of yaw is the same as -90: the turn goes left, through -45.
  Tweens::Rotate(o, eng::EulerDeg(0, 270, 0), 1.f).SetEase(eng::Ease::Linear);
  engine.RunFrames(30);
  // The long way round would face +135 degrees at this point, the opposite direction.
  ExpectNear(o->forward(), eng::EulerDeg(0, -45, 0) * eng::FORWARD, 1e-3f, "halfway");
  engine.RunFrames(31);
  ExpectNear(o->forward(), {-1, 0, 0}, 1e-5f, "end");
}

TEST_F(TweenTest, CompletionsCanStartMoreAnimations) {
  SceneObject* o = Make();
  int legs = 0;
  // Held by name so that the closure can hand itself on as the next completion. Calls one and two
  // move to x = 1 and x = 2; call three returns at once, which leaves x at 2 with three legs
  // counted.
  std::function<void()> next = [&] {
    if (++legs == 3) return;
    // Each leg also starts a crowd of others, so the list grows while it is walked.
    for (int i = 0; i < 32; ++i) Tweens::Move(Make(), {1, 1, 1}, 0.1f);
    Tweens::Move(o, {static_cast<float>(legs), 0, 0}, 0.1f).OnComplete(next);
  };
  Tweens::Move(o, {0, 0, 0}, 0.1f).OnComplete(next);
  engine.RunFrames(60);
  EXPECT_EQ(legs, 3);
  EXPECT_EQ(o->position().x, 2.f);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// The frame loop refuses a NaN frame time; the animations must not take one
// from anywhere else either: every shake, move and jump would sit at NaN.
TEST_F(TweenTest, ANonFiniteStepIsRefusedAndLeavesEveryAnimationWhereItWas) {
  SceneObject* shaken = Make({1, 2, 3});
  SceneObject* jumper = Make({0, 0, 0});
  Tweens::ShakePosition(shaken, 0.5f, {0, -10, 0}, 50, 90);
  Tweens::Jump(jumper, {0, 0, 10}, 2, 1.f);
  // Takes both objects off their starting points first, so a refused step that reset them would be
  // noticed.
  engine.Step(FRAME);
  const Vec3 shakenAt = shaken->position();
  const Vec3 jumperAt = jumper->position();
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -FRAME}) {
    // Made anew for each value, so the count starts from zero: one failed check for the tick, not
    // one per argument or per animation.
    CheckCapture checks;
    engine.tweens().Tick(bad, bad);
    EXPECT_EQ(checks.Count(), 1) << bad;
    // NaN equals nothing, itself included, so this exact comparison also fails if a coordinate has
    // turned into NaN.
    EXPECT_EQ(shaken->position(), shakenAt) << bad;
    EXPECT_EQ(jumper->position(), jumperAt) << bad;
  }
  engine.RunFrames(60);
  ExpectNear(shaken->position(), {1, 2, 3}, 1e-5f, "the shake still ends where it began");
  ExpectNear(jumper->position(), {0, 0, 10}, 1e-5f, "the jump still lands");
}

TEST_F(TweenTest, AnEndlessShakeKeepsItsWayPointsFew) {
  SceneObject* o = Make({1, 2, 3});
  // With way-points in proportion to the duration, these give no usable count: 3e38 * 50 is beyond
  // the largest float, about 3.4e38, and infinity and NaN have no integer value.
  for (float duration : {std::numeric_limits<float>::infinity(), 3e38f, std::nanf("")}) {
    Tweens::ShakePosition(o, duration, {0, -10, 0}, 50, 90);
    engine.Step(FRAME);
    EXPECT_TRUE(std::isfinite(o->position().y)) << duration;
    Tweens::KillAll();
  }
}

// The empty handle, as a behaviour holds it before it starts anything, is
// asked about and killed freely; it must never reach a running animation.
std::string EmptyHandleLeavesTheAnimationsAlone() {
  ChildChecks check;
  eng::Engine engine;
  SceneObject* o = engine.scene().CreateObject("o");
  eng::TweenHandle first = Tweens::MoveX(o, 10, 1.f);  // the first animation of the process
  eng::TweenHandle empty;
  check(first.id() != empty.id(), "the first animation has the empty handle's id");
  check(!empty.IsActive(), "an empty handle reads as active");
  empty.SetEase(eng::Ease::Linear).Kill();
  check(first.IsActive(), "killing the empty handle stopped an animation");
  engine.RunFrames(30);
  // Half time on the default ease gives 7.5 of 10. Had Linear reached the running animation, x
  // would be 5, far outside the tolerance.
  check(std::abs(o->position().x - 7.5f) < 0.05f, "the empty handle changed an animation's ease");
  return check.Failures();
}

class TweenFreshProcess : public FreshProcessTest {};

// The first id of a process is handed out once, and other tests in the same process would already
// have used it up, so the check needs a process of its own.
TEST_F(TweenFreshProcess, AnEmptyHandleControlsNoAnimationNotEvenTheFirst) {
  EXPECT_IN_FRESH_PROCESS(EmptyHandleLeavesTheAnimationsAlone());
}

TEST(TweenReentry, ACompletionThatKillsEveryTweenEndsTheTickCleanly) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("o");
  int laterRan = 0;
  // Shorter than a frame and started first, so it completes on the first tick and empties the list
  // while that tick may still have the four animations started after it ahead.
  eng::Tweens::MoveX(o, 1, 0.01f).OnComplete([] { eng::Tweens::KillAll(); });
  for (int i = 0; i < 4; ++i) eng::Tweens::To(o, 1, [&](float) { ++laterRan; });
  engine.RunFrames(3);
  EXPECT_EQ(eng::Tweens::ActiveCount(), 0u);
}


TEST(TweenReentry, AnAnimationStepThatStartsAnotherKeepsItsOwnState) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("o");
  std::vector<float> seen;
  // A small step, kept inside the list's own storage.
  eng::Tweens::To(o, 1, [o, &seen](float k) {
    for (int i = 0; i < 2000; ++i) eng::Tweens::To(o, 1, [](float) {});  // grows the list under this step
    // The captures are read after the list has grown, which is the point: they must still be there
    // although the storage that held this closure may have moved. `o` stands still, so the sum
    // rises with k alone.
    seen.push_back(k + o->position().x);
  });
  engine.RunFrames(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_GT(seen[1], seen[0]);
}

}  // namespace
