// Staged routines, delayed calls and event lists on the game clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scheduler.h"

namespace {

using eng::Routines;
using eng::Time;
using eng::Wait;

constexpr float FRAME = 1.f / 60;

// A behaviour whose per-frame work is a closure set by the test, which lets a test start routines
// and delays from inside a frame's Update. With no closure it does nothing and serves as a plain
// owner.
class Hook : public eng::BehaviourOf<Hook> {
 public:
  std::function<void()> update;
  void Update() override {
    if (update) update();
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  // A reference into `engine`, which therefore has to be declared first: members are initialised
  // in the order they are declared.
  eng::Scene& scene = engine.scene();
};

// Real seconds from now until `fired` turns true, or -1 within `limit`.
double RealSecondsUntil(eng::Engine& e, const bool& fired, double limit) {
  // Measured on the unscaled clock, so the loop still reaches `limit` when the game clock is
  // slowed or frozen. `fired` is a reference because the callback changes it during Step.
  const double start = Time::unscaledTimePrecise();
  while (!fired && Time::unscaledTimePrecise() - start < limit) e.Step(FRAME);
  return fired ? Time::unscaledTimePrecise() - start : -1;
}

struct ScaleCase {
  float timeScale;
  double realSeconds;  // for one second of game time; -1: never
};

// Game time passes at real time multiplied by the scale, so a game second at 0.2 takes 1 / 0.2 = 5
// real seconds, and at 0 it does not come.
const ScaleCase SCALE_CASES[] = {{1.0f, 1.0}, {0.2f, 5.0}, {0.0f, -1}};

void ExpectFiredAfter(double got, const ScaleCase& c, const char* what) {
  if (c.realSeconds < 0) {
    EXPECT_EQ(got, -1) << what << " must not fire with the clock frozen";
  } else {
    // Not before the due time and at most one frame after it, since callbacks run on frame steps:
    // at scale 0.2 the window is 5.0 to about 5.017 s. The 1e-6 absorbs rounding.
    EXPECT_GE(got, c.realSeconds - 1e-6) << what << " at scale " << c.timeScale;
    EXPECT_LE(got, c.realSeconds + FRAME + 1e-6) << what << " at scale " << c.timeScale;
  }
}

TEST(SchedulerTimeScale, DelayedCallWaitsGameTime) {
  for (const auto& c : SCALE_CASES) {
    eng::Engine e;
    Time::SetTimeScale(c.timeScale);
    bool fired = false;
    Routines().Delay(1.f, [&] { fired = true; });
    ExpectFiredAfter(RealSecondsUntil(e, fired, 10), c, "a 1 s delayed call");
  }
}

TEST(SchedulerTimeScale, RealTimeDelayIgnoresTheScale) {
  eng::Engine e;
  Time::SetTimeScale(0.f);
  bool fired = false;
  // No owner, and real time asked for by the last argument. By game time the call could not fire
  // at scale 0; the 1.f in the expected case below only goes into the message.
  Routines().Delay(1.f, [&] { fired = true; }, nullptr, true);
  ExpectFiredAfter(RealSecondsUntil(e, fired, 10), {1.f, 1.0}, "an unscaled delay");
}

TEST(SchedulerTimeScale, RoutineWaitsGameTime) {
  for (const auto& c : SCALE_CASES) {
    eng::Engine e;
    Time::SetTimeScale(c.timeScale);
    bool fired = false;
    int step = 0;
    Routines().StartRoutine(nullptr, [&] {
      if (step++ == 0) return Wait::Seconds(1.f);
      fired = true;
      return Wait::Done();
    });
    ExpectFiredAfter(RealSecondsUntil(e, fired, 10), c, "a 1 s routine wait");
  }
}

TEST_F(SchedulerTest, FirstStepRunsInsideStartRoutine) {
  int steps = 0;
  eng::RoutineId id = Routines().StartRoutine(nullptr, [&] {
    ++steps;
    return Wait::Done();
  });
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(Routines().IsRunning(id)) << "a routine done in its first step is over at once";
}

struct NextFrameCase {
  const char* name;
  Wait wait;
};

TEST_F(SchedulerTest, ShortWaitsResumeInTheNextFrameNeverTheSame) {
  const NextFrameCase cases[] = {{"Seconds(0)", Wait::Seconds(0)}, {"NextFrame", Wait::NextFrame()}};
  for (const auto& c : cases) {
    std::vector<int64_t> stepFrames;
    bool started = false;
    auto* starter = scene.CreateObject("starter")->AddBehaviour<Hook>();
    starter->update = [&, starter] {
      if (std::exchange(started, true)) return;
      // Started from Update, the first step falls inside a running frame, where a wait of zero
      // could be found due again before that frame is over.
      Routines().StartRoutine(starter, [&] {
        stepFrames.push_back(Time::frameCount());
        return stepFrames.size() < 3 ? c.wait : Wait::Done();
      });
    };
    engine.RunFrames(5);
    ASSERT_EQ(stepFrames.size(), 3u) << c.name;
    EXPECT_EQ(stepFrames[1], stepFrames[0] + 1) << c.name;
    EXPECT_EQ(stepFrames[2], stepFrames[1] + 1) << c.name;
    // The closures hold references to this case's locals, so their owner is destroyed before those
    // go out of scope; the extra frame lets the destruction take effect.
    scene.Destroy(&starter->object());
    engine.Step(FRAME);
  }
}

TEST_F(SchedulerTest, ADelayOfNothingMadeInUpdateFiresNextFrameNotInThisOnesTick) {
  std::vector<int64_t> madeAt, firedAt;
  auto* maker = scene.CreateObject("maker")->AddBehaviour<Hook>();
  maker->update = [&] {
    if (!madeAt.empty()) return;
    madeAt.push_back(Time::frameCount());
    Routines().Delay(0, [&] { firedAt.push_back(Time::frameCount()); });
  };
  engine.RunFrames(1);
  EXPECT_TRUE(firedAt.empty()) << "fired in the frame that made it";
  engine.RunFrames(2);
  ASSERT_EQ(firedAt.size(), 1u);
  EXPECT_EQ(firedAt[0], madeAt[0] + 1);
}

TEST_F(SchedulerTest, RepeatingWaitStepsOncePerInterval) {
  int steps = 0;
  Routines().StartRoutine(nullptr, [&] {
    ++steps;
    return Wait::Seconds(0.5f);
  });
  engine.RunForGameSeconds(1.9);
  EXPECT_EQ(steps, 1 + 3) << "the start plus resumptions at 0.5, 1.0 and 1.5 s (each one frame late at most)";
}

struct OwnerCase {
  const char* name;
  std::function<void(eng::Scene&, eng::SceneObject*)> end;
};

TEST_F(SchedulerTest, OwnerGoingAwayEndsItsRoutinesAndDelays) {
  const OwnerCase cases[] = {
      {"destroyed", [](eng::Scene& s, eng::SceneObject* o) { s.Destroy(o); }},
      {"switched off", [](eng::Scene&, eng::SceneObject* o) { o->SetActive(false); }},
      {"parent switched off", [](eng::Scene&, eng::SceneObject* o) { o->parent()->SetActive(false); }},
  };
  for (const auto& c : cases) {
    eng::SceneObject* parent = scene.CreateObject("parent");
    eng::SceneObject* o = scene.CreateObject("owner", parent);
    // Tells after the frame whether the object still exists; in the destroyed case the plain
    // pointer `o` is no longer usable by then.
    eng::ObjectRef ref = o;
    auto* owner = o->AddBehaviour<Hook>();
    int steps = 0;
    bool delayFired = false;
    eng::RoutineId id = Routines().StartRoutine(owner, [&] {
      ++steps;
      return Wait::NextFrame();
    });
    // Due after about six frames: still pending when the owner goes after two, and well overdue by
    // the end of the twenty frames run later.
    Routines().Delay(0.1f, [&] { delayFired = true; }, owner);
    engine.RunFrames(2);
    EXPECT_EQ(steps, 3) << c.name;

    c.end(scene, o);
    engine.Step(FRAME);  // a destroyed owner lives to the end of this frame
    // The baseline is taken after the frame in which the owner goes, so one last step is allowed:
    // three from the start and two frames, then at most one.
    const int stepsAfter = steps;
    EXPECT_LE(stepsAfter, 4) << c.name;
    parent->SetActive(true);  // back on: the routine stays stopped
    if (ref) ref->SetActive(true);
    engine.RunFrames(20);
    EXPECT_EQ(steps, stepsAfter) << c.name;
    EXPECT_FALSE(Routines().IsRunning(id)) << c.name;
    EXPECT_FALSE(delayFired) << c.name;
    scene.Destroy(parent);
    engine.Step(FRAME);
  }
}

TEST_F(SchedulerTest, AnOwnedDelayFiresOnTimeWhileItsOwnerLives) {
  auto* owner = scene.CreateObject("owner")->AddBehaviour<Hook>();
  struct Case {
    bool unscaled;
  };
  for (Case c : {Case{false}, Case{true}}) {
    int fired = 0;
    Routines().Delay(0.1f, [&] { ++fired; }, owner, c.unscaled);
    engine.RunFrames(5);  // 0.083 s
    EXPECT_EQ(fired, 0) << c.unscaled;
    // Seven frames make 0.117 s. Six would land right on 0.1 s, where rounding decides.
    engine.RunFrames(2);
    EXPECT_EQ(fired, 1) << c.unscaled;
    engine.RunFrames(10);
    EXPECT_EQ(fired, 1) << c.unscaled << ": once";
  }
}

TEST_F(SchedulerTest, StoppingAnOwnersRoutinesLeavesEveryoneElsesRunning) {
  auto* stopped = scene.CreateObject("stopped")->AddBehaviour<Hook>();
  auto* other = scene.CreateObject("other")->AddBehaviour<Hook>();
  int stoppedSteps = 0, otherSteps = 0, ownerlessSteps = 0;
  auto counting = [](int& steps) {
    return [&steps] {
      ++steps;
      return Wait::NextFrame();
    };
  };
  eng::RoutineId a = Routines().StartRoutine(stopped, counting(stoppedSteps));
  eng::RoutineId b = Routines().StartRoutine(stopped, counting(stoppedSteps));
  eng::RoutineId c = Routines().StartRoutine(other, counting(otherSteps));
  eng::RoutineId d = Routines().StartRoutine(nullptr, counting(ownerlessSteps));
  engine.RunFrames(2);
  // Two routines share this counter and each has run its start plus two frames: 2 * 3 = 6.
  ASSERT_EQ(stoppedSteps, 6);

  Routines().StopAllRoutines(stopped);
  engine.RunFrames(3);
  EXPECT_EQ(stoppedSteps, 6);
  EXPECT_FALSE(Routines().IsRunning(a));
  EXPECT_FALSE(Routines().IsRunning(b));
  EXPECT_EQ(otherSteps, 6);
  EXPECT_EQ(ownerlessSteps, 6);
  EXPECT_TRUE(Routines().IsRunning(c));
  EXPECT_TRUE(Routines().IsRunning(d));

  Routines().StopAllRoutines(nullptr);  // nobody: the ownerless ones are not "nobody's"
  engine.RunFrames(1);
  EXPECT_EQ(ownerlessSteps, 7);
}

TEST_F(SchedulerTest, StoppedRoutinesAndCancelledDelaysDoNotRun) {
  int steps = 0;
  eng::RoutineId self{};
  // The first step runs before StartRoutine has returned, when `self` is still empty; by the
  // second step it holds the real id, so the stop waits for that one.
  self = Routines().StartRoutine(nullptr, [&] {
    if (++steps == 2) Routines().StopRoutine(self);  // stops itself mid-step
    return Wait::NextFrame();
  });
  int fired = 0;
  // Adds 100 rather than 1, so a cancelled call that ran anyway would read as 101 and not be taken
  // for a repeat of the other.
  eng::DelayId cancelled = Routines().Delay(0.1f, [&] { fired += 100; });
  Routines().Delay(0.1f, [&] { ++fired; });
  Routines().CancelDelay(cancelled);
  engine.RunFrames(30);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(Routines().IsRunning(self));
  EXPECT_EQ(fired, 1) << "a delayed call fires once";
  EXPECT_EQ(Routines().RoutineCount(), 0u);
  EXPECT_EQ(Routines().DelayCount(), 0u);
}

TEST_F(SchedulerTest, RoutinesAndDelaysStartedFromCallbacksRunNormally) {
  // Many starts from inside a step and a delayed call grow the lists the
  // scheduler is walking.
  constexpr int SPAWNED = 64;
  int firstSteps = 0, laterSteps = 0, delays = 0;
  int stage = 0;
  Routines().StartRoutine(nullptr, [&] {
    // The first step runs before any frame, so it only waits; the spawning then happens on a
    // resumption, while the scheduler walks its list.
    if (stage++ == 0) return Wait::NextFrame();
    for (int i = 0; i < SPAWNED; ++i) {
      // Shared by pointer because the loop variable is gone when the second step runs. First call:
      // 0 counts in firstSteps and waits; second call: 1 counts in laterSteps and ends.
      auto n = std::make_shared<int>(0);
      Routines().StartRoutine(nullptr, [&, n] {
        ++(*n == 0 ? firstSteps : laterSteps);
        return (*n)++ == 0 ? Wait::NextFrame() : Wait::Done();
      });
    }
    return Wait::Done();
  });
  Routines().Delay(0.f, [&] {
    for (int i = 0; i < SPAWNED; ++i) Routines().Delay(0.f, [&] { ++delays; });
  });
  engine.Step(FRAME);
  EXPECT_EQ(firstSteps, SPAWNED);
  EXPECT_EQ(laterSteps, 0);
  EXPECT_EQ(delays, 0) << "calls scheduled by a call wait for a later frame";
  engine.Step(FRAME);
  EXPECT_EQ(laterSteps, SPAWNED);
  EXPECT_EQ(delays, SPAWNED);
}

TEST(EventListTest, ListenersRunInOrderAndOnesAddedMidCallWaitForTheNext) {
  eng::EventList<int> event;
  std::vector<int> seen;
  event.AddListener([&](int v) { seen.push_back(v); });
  event.AddListener([&](int v) {
    seen.push_back(v * 10);
    // Two listeners are present during the first Invoke and three during the second, so the
    // addition happens once.
    if (event.Count() == 2) event.AddListener([&](int w) { seen.push_back(-w); });
  });
  event.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
  seen.clear();
  event.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20, -2}));
  event.RemoveAllListeners();
  EXPECT_FALSE(event.HasListeners());
}

}  // namespace

namespace {

TEST(SchedulerFirstStep, ARoutineStoppedByItsOwnFirstStepNeverResumes) {
  eng::Engine engine;
  auto* owner = engine.scene().CreateObject("Owner")->AddBehaviour<Hook>();
  int steps = 0;
  eng::Routines().StartRoutine(owner, [&steps, owner]() {
    ++steps;
    // Stops the routine while StartRoutine is still waiting for this step to return, so the wait
    // returned below must not put it back in line.
    eng::Routines().StopAllRoutines(owner);
    return eng::Wait::NextFrame();
  });
  engine.RunFrames(3);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(eng::Routines().RoutineCount(), 0u);
}

TEST(SchedulerFirstStep, StoppingARoutineStartedInsideAnotherLeavesTheOuterOneRunning) {
  eng::Engine engine;
  int inner = 0, outer = 0;
  eng::Routines().StartRoutine(nullptr, [&]() {
    // Guarded so that one child is started. At the stop, the child's start is complete but the
    // outer routine is still inside its own first step.
    if (++outer == 1) {
      eng::RoutineId child = eng::Routines().StartRoutine(nullptr, [&inner]() {
        ++inner;
        return eng::Wait::NextFrame();
      });
      eng::Routines().StopRoutine(child);
    }
    return eng::Wait::NextFrame();
  });
  engine.RunFrames(2);
  EXPECT_EQ(inner, 1);  // stopped after its first step
  EXPECT_EQ(outer, 3);  // the outer one is untouched by the inner stop
}

TEST(EngineFixedStep, AZeroFixedStepSkipsPhysicsInsteadOfHanging) {
  eng::Engine engine;
  // Fixed steps of zero length would never use up a frame's time; reaching the frame count below
  // shows that the loop ended.
  engine.clock().fixedDeltaTime = 0;
  engine.RunFrames(2);
  EXPECT_EQ(eng::Time::frameCount(), 2);
}

}  // namespace
