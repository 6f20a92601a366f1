// The order in which the frame loop calls a behaviour's hooks. Game code leans
// on it everywhere: managers find each other in Awake, read each other in
// Start, and a clone made mid-frame must be usable at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace {

using Journal = std::vector<std::string>;

// Writes "label:Hook" for every hook into a shared journal.
class Recorder : public eng::BehaviourOf<Recorder> {
 public:
  // The journal belongs to the caller and is only pointed at. Sharing one between recorders is
  // what shows the order of hooks across objects.
  explicit Recorder(Journal* j, std::string l) : journal(j), label(std::move(l)) {}
  Journal* journal;
  std::string label;
  // Lets a test act in the middle of a frame, from inside this behaviour's Update; it may be left
  // empty.
  std::function<void(Recorder&)> onUpdate;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { journal->push_back(label + ":" + hook); }
};

class Lifecycle : public ::testing::Test {
 protected:
  Recorder* Attach(eng::SceneObject* o, const std::string& label) { return o->AddBehaviour<Recorder>(&journal, label); }
  // What was written since the last call.
  Journal Take() {
    Journal out;
    // The swap hands over the lines and leaves the journal empty, so each check sees just what its
    // own step caused.
    out.swap(journal);
    return out;
  }

  eng::Engine engine;
  // Bound to the engine when the fixture is built, so engine has to be declared above it.
  eng::Scene& scene = engine.scene();
  Journal journal;
};

using J = Journal;

TEST_F(Lifecycle, HooksRunInOrderFromCreationToDestruction) {
  eng::SceneObject* o = scene.CreateObject("o");
  Attach(o, "a");
  EXPECT_EQ(Take(), (J{"a:Awake", "a:OnEnable"})) << "creation steps run inside AddBehaviour";

  engine.Step(1.f / 60);  // 0.0167 s: not yet a whole physics step
  EXPECT_EQ(Take(), (J{"a:Start", "a:Update", "a:LateUpdate"}));

  // Game time is now 2/60 = 0.033 s, past the first 0.02 s step, so one FixedUpdate runs, ahead of
  // Update.
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));

  scene.Destroy(o);
  EXPECT_EQ(Take(), J{}) << "destruction waits for the end of the frame";
  // The doomed object still gets this whole frame, and its OnDisable and OnDestroy come after
  // LateUpdate. At 0.05 s the second physics step falls due as well.
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));

  engine.RunFrames(3);
  EXPECT_EQ(Take(), J{});
}

TEST_F(Lifecycle, BehavioursOfOneFrameEachGetStartBeforeAnyUpdate) {
  eng::SceneObject* tpl = scene.CreateTemplate("tpl");
  Attach(tpl, "a");
  Attach(tpl, "b");
  EXPECT_EQ(Take(), J{}) << "a template's behaviours never wake";
  // Waking goes behaviour by behaviour, Awake and OnEnable of a before those of b, while the frame
  // below goes hook by hook across both.
  scene.Clone(*tpl);
  EXPECT_EQ(Take(), (J{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"})) << "creation steps run inside Clone";
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

class StepCounter : public eng::BehaviourOf<StepCounter> {
 public:
  int steps = 0;
  float stepDt = 0;
  void FixedUpdate() override {
    ++steps;
    // Read inside the hook because the frame time seen there is that of the physics step, not of
    // the frame.
    stepDt = eng::Time::deltaTime();
  }
};

struct PhysicsStepCase {
  float timeScale;
  int frames;
  int steps;
};

TEST_F(Lifecycle, PhysicsStepsFollowGameTimeInFixedSteps) {
  // Several rows end right on a step boundary, such as 6 frames at scale 0.2: 6/60 * 0.2 = 0.02 s,
  // one step. A clock that lost a little to rounding would come out one step short.
  const PhysicsStepCase cases[] = {
      {1.0f, 6, 5},    // 0.1 s of 1/60 s frames holds five 0.02 s steps
      {1.0f, 60, 50},
      {0.2f, 5, 0},    // slow motion: one step every six frames
      {0.2f, 6, 1},
      {0.2f, 60, 10},
      {0.0f, 60, 0},   // frozen clock
  };
  for (const auto& c : cases) {
    // A new engine for each row, so that no part of a physics step is carried over from the row
    // before.
    eng::Engine e;
    auto* counter = e.scene().CreateObject("c")->AddBehaviour<StepCounter>();
    eng::Time::SetTimeScale(c.timeScale);
    e.RunFrames(c.frames);
    EXPECT_EQ(counter->steps, c.steps) << "scale " << c.timeScale << ", " << c.frames << " frames";
    // Without a step stepDt is still its initial 0 and says nothing.
    if (counter->steps > 0) {
      EXPECT_FLOAT_EQ(counter->stepDt, 0.02f) << "FixedUpdate sees the fixed step as its frame time";
    }
  }
}

TEST_F(Lifecycle, ObjectsCreatedInactiveWakeOnlyWhenActivated) {
  eng::SceneObject* parent = scene.CreateObject("parent");
  // Switched off before the child is attached, so the child never has an active moment in which to
  // wake.
  parent->SetActive(false);
  Attach(scene.CreateObject("child", parent), "child");

  eng::SceneObject* tpl = scene.CreateTemplate("tpl");
  tpl->SetActive(false);
  Attach(tpl, "clone");
  eng::SceneObject* clone = scene.Clone(*tpl);

  // Frames pass while both are off, to show that time alone wakes nothing.
  engine.RunFrames(3);
  EXPECT_EQ(Take(), J{});

  parent->SetActive(true);
  EXPECT_EQ(Take(), (J{"child:Awake", "child:OnEnable"}));
  clone->SetActive(true);
  EXPECT_EQ(Take(), (J{"clone:Awake", "clone:OnEnable"}));
  // Both woke between frames, so their Starts come together at the head of this one, in the order
  // the behaviours were made. It is the fourth frame: 0.067 s passes the 0.06 s mark, hence one
  // FixedUpdate.
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"child:Start", "clone:Start", "child:FixedUpdate", "clone:FixedUpdate", "child:Update", "clone:Update", "child:LateUpdate",
                       "clone:LateUpdate"}));
}

TEST_F(Lifecycle, CloneMadeDuringUpdateWakesAtOnceAndStartsNextFrame) {
  eng::SceneObject* tpl = scene.CreateTemplate("bullet");
  Attach(tpl, "bullet");

  eng::SceneObject* spawned = nullptr;
  Journal seenRightAfterClone;
  Recorder* gun = Attach(scene.CreateObject("gun"), "gun");
  gun->onUpdate = [&](Recorder&) {
    // One clone is enough; without this the gun would make another in each later frame.
    if (spawned) return;
    spawned = scene.Clone(*tpl);
    // A copy taken while Update is still running, which proves that the clone woke inside Clone
    // and not later in the frame.
    seenRightAfterClone = journal;
  };
  engine.Step(1.f / 60);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(seenRightAfterClone.back(), "bullet:OnEnable");
  EXPECT_EQ(Take(), (J{"gun:Awake", "gun:OnEnable", "gun:Start", "gun:Update", "bullet:Awake", "bullet:OnEnable",
                       "gun:LateUpdate"}))
      << "the clone gets no Update or LateUpdate in the frame that made it";

  // The clone's Start comes before the physics step, so even its first FixedUpdate finds it
  // started.
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"bullet:Start", "gun:FixedUpdate", "bullet:FixedUpdate", "gun:Update", "bullet:Update",
                       "gun:LateUpdate", "bullet:LateUpdate"}));
}

TEST_F(Lifecycle, SwitchingOffAndOnAgainCallsOnlyDisableAndEnable) {
  eng::SceneObject* parent = scene.CreateObject("parent");
  Attach(parent, "p");
  Attach(scene.CreateObject("child", parent), "c");
  engine.Step(1.f / 60);
  // Throws away the lines of waking and starting, which other tests check.
  Take();

  parent->SetActive(false);
  EXPECT_EQ(Take(), (J{"p:OnDisable", "c:OnDisable"})) << "switching a parent off switches its children off";
  engine.RunFrames(2);
  EXPECT_EQ(Take(), J{}) << "switched-off behaviours get no frame calls";

  parent->SetActive(true);
  EXPECT_EQ(Take(), (J{"p:OnEnable", "c:OnEnable"}));
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"p:FixedUpdate", "c:FixedUpdate", "p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate"}))
      << "no second Awake or Start";
}

TEST_F(Lifecycle, DisablingOneBehaviourLeavesItsObjectRunning) {
  eng::SceneObject* o = scene.CreateObject("o");
  Recorder* a = Attach(o, "a");
  Attach(o, "b");
  engine.Step(1.f / 60);
  Take();

  // Switches off the behaviour, not the object, so b on the same object goes on.
  a->SetEnabled(false);
  EXPECT_EQ(Take(), J{"a:OnDisable"});
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"b:FixedUpdate", "b:Update", "b:LateUpdate"}));
  a->SetEnabled(true);
  EXPECT_EQ(Take(), J{"a:OnEnable"});
}

TEST_F(Lifecycle, StartWaitsForAnObjectSwitchedOffBeforeItsFirstFrame) {
  eng::SceneObject* o = scene.CreateObject("o");
  Attach(o, "a");
  // Off before any frame has run: a is awake by now but has not had its Start.
  o->SetActive(false);
  engine.RunFrames(2);
  EXPECT_EQ(Take(), (J{"a:Awake", "a:OnEnable", "a:OnDisable"}));

  o->SetActive(true);
  // The missed Start is made up for in the first frame the object is active, before any other
  // frame hook.
  engine.Step(1.f / 60);
  EXPECT_EQ(Take(), (J{"a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

// The frame step goes through the behaviours in their order, each as it is
// when its turn comes: one switched on by an earlier one's step gets its own
// step that frame, one switched on by a later one waits for the next frame.
TEST_F(Lifecycle, ABehaviourSwitchedOnDuringTheFrameStepGetsItIfItsTurnIsStillToCome) {
  Recorder* a = Attach(scene.CreateObject("a"), "a");
  Recorder* b = Attach(scene.CreateObject("b"), "b");
  Recorder* c = Attach(scene.CreateObject("c"), "c");
  Recorder* d = Attach(scene.CreateObject("d"), "d");
  engine.Step(1.f / 60);
  b->SetEnabled(false);
  c->SetEnabled(false);
  // A newcomer's first frame: the frame steps go through their behaviours
  // anew, now without b and c.
  Attach(scene.CreateObject("e"), "e");
  engine.Step(1.f / 60);
  // The callback clears itself, so the switch happens in one frame and the next one shows the
  // settled order.
  a->onUpdate = [c](Recorder& self) {
    c->SetEnabled(true);
    self.onUpdate = nullptr;
  };
  d->onUpdate = [b](Recorder& self) {
    b->SetEnabled(true);
    self.onUpdate = nullptr;
  };
  // Keeps the Update and OnEnable lines; the physics and late hooks would only clutter the order
  // under test.
  auto updates = [this] {
    J out;
    for (const std::string& line : Take())
      if (line.ends_with(":Update") || line.ends_with(":OnEnable")) out.push_back(line);
    return out;
  };
  updates();
  engine.Step(1.f / 60);
  // a switches c on before c's turn, so c still gets its Update. d switches b on after b's place
  // has passed, so b shows OnEnable and no Update.
  EXPECT_EQ(updates(), (J{"a:Update", "c:OnEnable", "c:Update", "d:Update", "b:OnEnable", "e:Update"}));
  engine.Step(1.f / 60);
  // b is back in its old place between a and c, not at the end of the line.
  EXPECT_EQ(updates(), (J{"a:Update", "b:Update", "c:Update", "d:Update", "e:Update"}));
}

}  // namespace
