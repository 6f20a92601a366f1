// The animation world plays controllers: the state machine decides what
// each layer plays, the clips pose the joints, and the joint matrices are
// what the renderer skins with. Rigs and clips are tiny so every expected
// pose is worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animation_world.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "tests/platform/anim/anim_fixture.h"

namespace {

// A base layer Idle/Walk/Die machine over the two-joint rig, plus a second
// layer that moves the arm over by one unit.
const char* MACHINE = R"({
  "model": "rig",
  "parameters": { "IsWalk": "bool", "Die": "trigger", "Speed": "float" },
  "layers": [
    { "name": "Base", "default": "Idle",
      "states": [ { "name": "Idle", "clip": "Hold" },
                  { "name": "Walk", "clip": "Shift" },
                  { "name": "Tired", "clip": "Hold" },
                  { "name": "Die", "clip": "Swing", "loop": false,
                    "events": [ { "time": 0.5, "call": "Test.Ping", "argument": 7 } ] } ],
      "transitions": [
        { "from": "any", "to": "Die", "when": [ { "param": "Die" } ], "fade": 0 },
        { "from": "Idle", "to": "Walk", "when": [ { "param": "IsWalk", "is": true } ], "fade": 0.2 },
        { "from": "Walk", "to": "Idle", "when": [ { "param": "IsWalk", "is": false } ], "fade": 0 },
        { "from": "Walk", "to": "Tired", "exitTime": 3, "fade": 0 } ] },
    { "name": "Over", "weight": 0,
      "states": [ { "name": "Shifted", "clip": "Shift" } ] },
    { "name": "Extra", "weight": 0, "blending": "additive",
      "states": [ { "name": "Shifted", "clip": "Shift" } ] }
  ]
})";

struct Rig {
  eng::Engine engine;
  eng::AnimationWorld& world = engine.Module<eng::AnimationWorld>();
  eng::Animator* animator = nullptr;
  int pings = 0;
  float lastArgument = 0;

  explicit Rig(const char* machine = MACHINE, eng::ModelPtr model = animtest::TwoJointRig()) {
    world.AddModel(model);
    std::vector<eng::ControllerProblem> problems;
    auto c = animtest::Controller(machine, model, "Rig", &problems);
    for (auto& p : problems) ADD_FAILURE() << p.pointer << ": " << p.expected;
    world.AddController(c);
    world.RegisterCall("Test.Ping", [this](eng::SceneObject&, float a) {
      ++pings;
      lastArgument = a;
    });
    animator = engine.scene().CreateObject("rig")->AddBehaviour<eng::Animator>();
    animator->SetController("Rig");
  }
  static int Id(const char* name) { return eng::Animator::StringToHash(name); }
  float ArmX() const { return animator->JointMatrix(1)[3].x; }
  glm::vec3 JointAt(int joint) const { return glm::vec3(animator->JointMatrix(joint)[3]); }
  void Run(float seconds) {
    // Steps of an eighth of a second add up exactly: half a fade is half.
    for (; seconds > 1e-6f; seconds -= 0.125f) world.Advance(std::min(seconds, 0.125f));
  }
  std::string State(int layer = 0) const {
    int s = animator->CurrentState(layer);
    return s < 0 ? "" : animator->boundController()->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
  }
};

TEST(AnimationWorld, ATwoJointSkinGivesTheHandWorkedMatrices) {
  // Root turned a quarter about z, the arm a further quarter: the arm's
  // joint lands at (-1, 0, 0) facing down, so a point one unit up the arm
  // (bind (0, 2, 0)) ends at (-1, -1, 0); a point on the root at (0, 0.5, 0)
  // ends at (-0.5, 0, 0).
  auto model = animtest::TwoJointRig();
  const float s = std::sin(glm::radians(45.f)), c = std::cos(glm::radians(45.f));
  eng::Clip turn;
  turn.name = "Turn";
  turn.duration = 1;
  turn.channels = {animtest::Channel(0, eng::ChannelPath::Rotation, eng::Interpolation::Step, {0}, {0, 0, s, c}),
                   animtest::Channel(1, eng::ChannelPath::Rotation, eng::Interpolation::Step, {0}, {0, 0, s, c})};
  model->clips.push_back(turn);
  eng::Engine engine;
  auto& world = engine.Module<eng::AnimationWorld>();
  world.AddModel(model);
  world.AddController(animtest::Controller(
      R"({"model": "rig", "layers": [{"states": [{"name": "T", "clip": "Turn"}]}]})", model, "Turn"));
  auto* a = engine.scene().CreateObject("arm")->AddBehaviour<eng::Animator>();
  a->SetController("Turn");
  world.Advance(0);
  auto apply = [&](uint32_t joint, glm::vec3 p) {
    const float* c = &world.palette()[(a->paletteOffset() + joint) * 12];  // four columns of three
    return glm::vec3(c[0], c[1], c[2]) * p.x + glm::vec3(c[3], c[4], c[5]) * p.y + glm::vec3(c[6], c[7], c[8]) * p.z +
           glm::vec3(c[9], c[10], c[11]);
  };
  glm::vec3 hand = apply(1, {0, 2, 0});
  glm::vec3 hip = apply(0, {0, 0.5f, 0});
  EXPECT_NEAR(hand.x, -1, 1e-5f);
  EXPECT_NEAR(hand.y, -1, 1e-5f);
  EXPECT_NEAR(hand.z, 0, 1e-5f);
  EXPECT_NEAR(hip.x, -0.5f, 1e-5f);
  EXPECT_NEAR(hip.y, 0, 1e-5f);
  EXPECT_NE(a->paletteOffset(), eng::BIND_POSE_PALETTE);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(world.palette()[static_cast<size_t>(i)], identity[i]) << "the bind-pose block stays identity";
}

TEST(AnimationWorld, TheStateMachineFollowsItsParameters) {
  // Each row: what the game does, how long the world then runs, and what the
  // base layer plays afterwards with the arm's x.
  Rig rig;
  struct Step {
    const char* what;
    std::function<void(eng::Animator&)> act;
    float seconds;
    const char* state;
    float armX;
  };
  const Step steps[] = {
      {"starts in its default state", [](eng::Animator&) {}, 0.f, "Idle", 0.f},
      {"a bool starts a cross-fade", [](eng::Animator& a) { a.SetBool(Rig::Id("IsWalk"), true); }, 0.f, "Walk", 0.f},
      {"half-way through the fade each state weighs a half", [](eng::Animator&) {}, 0.1f, "Walk", 0.5f},
      {"the fade ends on the new state alone", [](eng::Animator&) {}, 0.15f, "Walk", 1.f},
      {"no exit before the exit time", [](eng::Animator&) {}, 2.5f, "Walk", 1.f},
      {"an exit time with no condition leaves by itself", [](eng::Animator&) {}, 0.3f, "Tired", 0.f},
  };
  for (const Step& s : steps) {
    s.act(*rig.animator);
    float left = s.seconds;
    rig.world.Advance(0);
    while (left > 1e-6f) {
      float dt = std::min(left, 0.05f);
      rig.world.Advance(dt);
      left -= dt;
    }
    EXPECT_EQ(rig.State(), s.state) << s.what;
    EXPECT_NEAR(rig.ArmX(), s.armX, 1e-4f) << s.what;
  }
}

TEST(AnimationWorld, ATriggerIsTakenOnceAndClearedByItsTransition) {
  Rig rig;
  const int die = Rig::Id("Die");
  rig.animator->SetTrigger(die);
  rig.world.Advance(0.01f);
  EXPECT_EQ(rig.State(), "Die") << "from any state";
  EXPECT_FALSE(rig.animator->IsTriggerSet(die)) << "the transition took it";
  EXPECT_EQ(rig.animator->TriggerCount(die), 1);
  float before = rig.animator->StateTime(0);
  rig.animator->SetTrigger(die);
  rig.world.Advance(0.01f);
  EXPECT_EQ(rig.State(), "Die");
  EXPECT_GT(rig.animator->StateTime(0), before) << "the state is not entered again";
}

// Each row: the conditions of the one transition out of Wait, what the game
// sets (a bool B, a trigger T, a float F), and whether the transition is
// taken; a taken transition uses up its trigger and leaves the other
// parameters as they were.
TEST(AnimationWorld, EachKindOfConditionHoldsForTheValuesItNames) {
  constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    const char* when;
    std::function<void(eng::Animator&)> set;
    bool taken;
  };
  auto b = [](bool v) { return [v](eng::Animator& a) { a.SetBool(Rig::Id("B"), v); }; };
  auto f = [](float v) { return [v](eng::Animator& a) { a.SetFloat(Rig::Id("F"), v); }; };
  const Row rows[] = {
      {"a bool tested true, true", R"([ { "param": "B", "is": true } ])", b(true), true},
      {"a bool tested true, false", R"([ { "param": "B", "is": true } ])", b(false), false},
      {"a bool tested false, false", R"([ { "param": "B", "is": false } ])", b(false), true},
      {"a bool tested false, true", R"([ { "param": "B", "is": false } ])", b(true), false},
      {"a trigger, set", R"([ { "param": "T" } ])", [](eng::Animator& a) { a.SetTrigger(Rig::Id("T")); }, true},
      {"a trigger, not set", R"([ { "param": "T" } ])", [](eng::Animator&) {}, false},
      {"above 0.5, 0.6", R"([ { "param": "F", "above": 0.5 } ])", f(0.6f), true},
      {"above 0.5, 0.5", R"([ { "param": "F", "above": 0.5 } ])", f(0.5f), false},
      {"above 0.5, not a number", R"([ { "param": "F", "above": 0.5 } ])", f(NOT_A_NUMBER), false},
      {"below 0.5, 0.4", R"([ { "param": "F", "below": 0.5 } ])", f(0.4f), true},
      {"below 0.5, 0.5", R"([ { "param": "F", "below": 0.5 } ])", f(0.5f), false},
      {"below 0.5, not a number", R"([ { "param": "F", "below": 0.5 } ])", f(NOT_A_NUMBER), false},
      {"below -1, -2", R"([ { "param": "F", "below": -1 } ])", f(-2), true},
      {"every condition holding", R"([ { "param": "B", "is": true }, { "param": "F", "above": 1 } ])",
       [](eng::Animator& a) {
         a.SetBool(Rig::Id("B"), true);
         a.SetFloat(Rig::Id("F"), 2);
       },
       true},
      {"one of two failing", R"([ { "param": "B", "is": true }, { "param": "F", "above": 1 } ])",
       [](eng::Animator& a) {
         a.SetBool(Rig::Id("B"), true);
         a.SetFloat(Rig::Id("F"), 1);
       },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string machine = std::string(R"({ "model": "rig",
      "parameters": { "B": "bool", "T": "trigger", "F": "float" },
      "layers": [ { "name": "Base", "default": "Wait",
        "states": [ { "name": "Wait", "clip": "Hold" }, { "name": "Go", "clip": "Shift" } ],
        "transitions": [ { "from": "Wait", "to": "Go", "fade": 0, "when": )") + r.when + "} ] } ] }";
    Rig rig(machine.c_str());
    r.set(*rig.animator);  // before the first step: every parameter starts at 0
    const bool boolBefore = rig.animator->GetBool(Rig::Id("B"));
    const float floatBefore = rig.animator->GetFloat(Rig::Id("F"));
    const bool triggerBefore = rig.animator->IsTriggerSet(Rig::Id("T"));
    rig.world.Advance(0.01f);
    EXPECT_EQ(rig.State(), r.taken ? "Go" : "Wait");
    EXPECT_EQ(rig.animator->IsTriggerSet(Rig::Id("T")), triggerBefore && !r.taken);
    EXPECT_EQ(rig.animator->GetBool(Rig::Id("B")), boolBefore);
    const float floatAfter = rig.animator->GetFloat(Rig::Id("F"));
    EXPECT_TRUE(floatAfter == floatBefore || (std::isnan(floatAfter) && std::isnan(floatBefore)));
  }
}

TEST(AnimationWorld, ALayerAtWeightZeroChangesNothingAndOneOverridesOrAdds) {
  Rig rig;
  rig.world.Advance(0);
  EXPECT_NEAR(rig.ArmX(), 0, 1e-6f);
  rig.animator->SetLayerWeight(1, 1);
  rig.world.Advance(0);
  EXPECT_NEAR(rig.ArmX(), 1, 1e-6f) << "an override layer at 1 replaces the base";
  rig.animator->SetLayerWeight(1, 0.25f);
  rig.world.Advance(0);
  EXPECT_NEAR(rig.ArmX(), 0.25f, 1e-6f);
  rig.animator->SetLayerWeight(1, 0);
  rig.animator->SetLayerWeight(2, 0.5f);
  rig.world.Advance(0);
  EXPECT_NEAR(rig.ArmX(), 0.5f, 1e-6f) << "an additive layer adds its share of the offset from rest";
}

// A pose is sampled only when it is asked for, but it is the pose of the
// step that made it: a layer weight written after the step waits for the
// next one, however late the pose is read.
TEST(AnimationWorld, APoseReadLateIsStillThePoseOfItsStep) {
  Rig rig;
  rig.animator->SetLayerWeight(1, 1);
  rig.world.Advance(0);
  rig.animator->SetLayerWeight(1, 0.25f);
  EXPECT_NEAR(rig.ArmX(), 1, 1e-6f) << "the step saw the override layer at 1";
  rig.world.Advance(0);
  rig.world.Advance(0);
  rig.animator->SetLayerWeight(1, 0);
  EXPECT_NEAR(rig.ArmX(), 0.25f, 1e-6f) << "two steps since, read once";
}

TEST(AnimationWorld, SlowMotionSlowsTheClipsAndAFrozenClockFreezesThem) {
  Rig rig;
  rig.animator->SetTrigger(Rig::Id("Die"));  // the swing: the arm turns as time goes
  rig.engine.RunFrames(1);
  const float start = rig.animator->StateTime(0);
  eng::Time::SetTimeScale(0.2f);
  rig.engine.RunFrames(30);  // half a second of real time
  EXPECT_NEAR(rig.animator->StateTime(0) - start, 0.1f, 1e-4f);
  const glm::mat4 pose = rig.animator->JointMatrix(1);
  eng::Time::SetTimeScale(0);
  rig.engine.RunFrames(30);
  EXPECT_NEAR(rig.animator->StateTime(0) - start, 0.1f, 1e-4f);
  EXPECT_EQ(rig.animator->JointMatrix(1), pose);
}

TEST(AnimationWorld, EventsCallTheGameOnceEachTimeTheClipPassesThem) {
  {
    Rig rig;
    rig.animator->SetTrigger(Rig::Id("Die"));
    rig.world.Advance(0.01f);
    rig.Run(2);  // two seconds of a one-second clip
    EXPECT_EQ(rig.pings, 1) << "a clip that does not loop passes its event once";
    EXPECT_FLOAT_EQ(rig.lastArgument, 7.f);
  }
  {
    Rig rig(R"({ "model": "rig", "layers": [ { "states": [ { "name": "Loop", "clip": "Hold",
                   "events": [ { "time": 0.5, "call": "Test.Ping" } ] } ] } ] })");
    rig.world.Advance(0);
    rig.Run(2);
    EXPECT_EQ(rig.pings, 2) << "a looping clip passes its event once a loop";
  }
}

// An exit time is a share of the clip, whatever the clip's length: the
// boss's punch, the flinch and the rider's landing all leave by it.
TEST(AnimationWorld, AnExitTimeIsAShareOfTheClipNotSeconds) {
  Rig rig(R"({ "model": "rig", "layers": [ { "default": "Slow",
      "states": [ { "name": "Slow", "clip": "Long", "loop": false }, { "name": "Next", "clip": "Hold" } ],
      "transitions": [ { "from": "Slow", "to": "Next", "exitTime": 0.5, "fade": 0 } ] } ] })",
          animtest::ThreeJointRig());
  rig.world.Advance(0);
  rig.Run(0.75f);
  EXPECT_EQ(rig.State(), "Slow") << "half of a 2 s clip is a second";
  rig.Run(0.3f);
  EXPECT_EQ(rig.State(), "Next");
}

// How layers combine, on the rig with a hand below the arm: each row is a
// controller, what the game does to it, and where the arm and the hand end up.
TEST(AnimationWorld, LayersBlendAsTheirWeightBlendingAndMaskSay) {
  struct Case {
    const char* what;
    const char* controller;
    const char* boolToSet;  // set as the world starts, or null
    glm::vec3 arm;
    glm::vec3 hand;
  };
  const Case cases[] = {
      {"a base layer at weight 0.5 poses halfway from rest",
       R"({ "model": "rig", "layers": [ { "weight": 0.5, "states": [ { "name": "S", "clip": "Shift" } ] } ] })",
       nullptr, {0.5f, 1, 0}, {0.5f, 2, 0}},
      {"an additive layer adds the offset from the rest pose, not the pose",
       R"({ "model": "rig", "layers": [ { "states": [ { "name": "H", "clip": "Hold" } ] },
            { "blending": "additive", "states": [ { "name": "S", "clip": "Shift" } ] } ] })",
       nullptr, {1, 1, 0}, {1, 2, 0}},
      {"a mask naming a parent joint covers the joints below it",
       R"({ "model": "rig", "layers": [ { "states": [ { "name": "H", "clip": "Hold" } ] },
            { "mask": ["Arm"], "states": [ { "name": "R", "clip": "Reach" } ] } ] })",
       nullptr, {0, 1, 0}, {1, 2, 0}},
      {"a fade between a rotation and its negative leaves the joint still",
       R"({ "model": "rig", "parameters": { "Go": "bool" }, "layers": [ { "default": "A",
            "states": [ { "name": "A", "clip": "Turn" }, { "name": "B", "clip": "TurnBack" } ],
            "transitions": [ { "from": "A", "to": "B", "when": [ { "param": "Go", "is": true } ], "fade": 1 } ] } ] })",
       "Go", {0, 1, 0}, {-1, 1, 0}},
      {"a fade to a rotation written as its negative turns the short way",
       R"({ "model": "rig", "parameters": { "Go": "bool" }, "layers": [ { "default": "A",
            "states": [ { "name": "A", "clip": "Hold" }, { "name": "B", "clip": "TurnBack" } ],
            "transitions": [ { "from": "A", "to": "B", "when": [ { "param": "Go", "is": true } ], "fade": 1 } ] } ] })",
       "Go", {0, 1, 0}, {-0.70711f, 1.70711f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.controller, animtest::ThreeJointRig());
    if (c.boolToSet) rig.animator->SetBool(Rig::Id(c.boolToSet), true);
    rig.world.Advance(0);  // a fade starts here
    rig.Run(0.5f);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(rig.JointAt(1)[axis], c.arm[axis], 1e-4f) << "arm, axis " << axis;
      EXPECT_NEAR(rig.JointAt(2)[axis], c.hand[axis], 1e-4f) << "hand, axis " << axis;
    }
  }
}

TEST(AnimationWorld, ChildrenNamedLikeAJointFollowIt) {
  Rig rig;
  eng::SceneObject* arm = rig.engine.scene().CreateObject("Arm", &rig.animator->object());
  rig.animator->SetController("Rig");  // binds the children present now
  rig.animator->SetBool(Rig::Id("IsWalk"), true);
  rig.world.Advance(0);
  rig.world.Advance(1);
  EXPECT_NEAR(arm->localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(arm->localPosition().y, 1, 1e-5f);
  EXPECT_NEAR(rig.animator->JointPosition("Arm").x, 1, 1e-5f);
}

// The swing turns the arm from 0 to 90 degrees about z over its one second;
// each row sets the animator's pace and offset and runs the world a while.
TEST(AnimationWorld, AnAnimatorsSpeedAndCycleOffsetMoveItsLoopingClipsAlongEventsIncluded) {
  const char* json = R"({ "model": "rig", "parameters": { "Die": "trigger" },
    "layers": [ { "name": "Base", "default": "Loop",
      "states": [ { "name": "Loop", "clip": "Swing", "events": [ { "time": 0.5, "call": "Test.Ping" } ] },
                  { "name": "Once", "clip": "Swing", "loop": false } ],
      "transitions": [ { "from": "Loop", "to": "Once", "when": [ { "param": "Die" } ], "fade": 0 } ] } ] })";
  struct Row {
    const char* what;
    float speed, offset, seconds;
    bool once;  // in the state that does not loop
    float degrees;
    int pings;
  };
  const Row rows[] = {
      {"as authored", 1, 0, 0.25f, false, 22.5f, 0},
      {"twice the pace", 2, 0, 0.25f, false, 45, 1},
      {"four tenths of a clip in", 1, 0.4f, 0.25f, false, 58.5f, 1},
      {"both, wrapping round", 2, 0.4f, 0.4f, false, 18, 1},
      {"a clip that does not loop keeps its own clock", 1, 0.5f, 0.25f, true, 22.5f, 0},
  };
  for (const Row& r : rows) {
    Rig rig(json);
    rig.animator->speed = r.speed;
    rig.animator->cycleOffset = r.offset;
    if (r.once) {
      rig.animator->SetTrigger(Rig::Id("Die"));
      rig.world.Advance(0);
    }
    for (int i = 0; i < 5; ++i) rig.world.Advance(r.seconds / 5);
    const glm::mat4 arm = rig.animator->JointMatrix(1);
    EXPECT_NEAR(glm::degrees(std::atan2(-arm[1].x, arm[1].y)), r.degrees, 1e-2f) << r.what;
    EXPECT_EQ(rig.pings, r.pings) << r.what;
  }
}

// A child on a joint no clip moves is placed once, from the joint's rest
// place, even when the animator starts before the world's first step.
TEST(AnimationWorld, AChildOnAStillJointTakesItsRestPlaceFromTheStart) {
  eng::Engine engine;
  auto& world = engine.Module<eng::AnimationWorld>();
  auto model = animtest::TwoJointRig();
  eng::ModelJoint tip;
  tip.name = "Tip";
  tip.parent = 0;
  tip.rest.t = {0, 0, 2};
  tip.inverseBind = glm::translate(glm::mat4(1), glm::vec3(0, 0, -2));
  model->joints.push_back(tip);
  world.AddModel(model);
  std::vector<eng::ControllerProblem> problems;
  const char* json = R"({ "model": "rig", "parameters": {},
    "layers": [ { "name": "Base", "default": "Idle", "states": [ { "name": "Idle", "clip": "Swing" } ],
                  "transitions": [] } ] })";
  world.AddController(animtest::Controller(json, model, "Still", &problems));
  ASSERT_TRUE(problems.empty());
  eng::SceneObject* o = engine.scene().CreateObject("rig");
  eng::SceneObject* child = engine.scene().CreateObject("Tip", o);
  o->AddBehaviour<eng::Animator>()->SetController("Still");
  engine.RunFrames(3);
  EXPECT_NEAR(child->localPosition().z, 2, 1e-5f);
}

}  // namespace

namespace {

// Where the arm's skin matrix puts the joint sideways, in a palette.
float ArmPlaceX(const std::vector<float>& palette, const eng::Animator& a) {
  return palette[(static_cast<size_t>(a.paletteOffset()) + 1) * 12 + 9];
}

// A window draws between ticks: each character's joints part of the way
// from the step before to the last one; a character that has no step
// before stands as it is, and without blending the palette is the last step's.
TEST(AnimationWorld, BetweenTicksTheDrawnPoseIsPartOfTheWayFromTheStepBefore) {
  Rig rig;
  eng::Clock& clock = rig.engine.clock();
  clock.blendsDrawing = true;
  rig.animator->SetBool(Rig::Id("IsWalk"), true);
  rig.world.Advance(0);    // the fade to the walk begins: the arm still at x 0
  rig.world.Advance(0.3f);  // past the fade: the arm at x 1
  auto* late = rig.engine.scene().CreateObject("late")->AddBehaviour<eng::Animator>();
  late->SetController("Rig");
  late->SetBool(Rig::Id("IsWalk"), true);
  clock.drawBlend = 0.25f;
  EXPECT_NEAR(ArmPlaceX(rig.world.DrawnPalette(), *rig.animator), 0.25f, 1e-6f);
  EXPECT_NEAR(ArmPlaceX(rig.world.palette(), *rig.animator), 1, 1e-6f) << "the last step's own pose is kept apart";
  EXPECT_EQ(ArmPlaceX(rig.world.DrawnPalette(), *late), ArmPlaceX(rig.world.palette(), *late));
  clock.drawBlend = 1;
  EXPECT_NEAR(ArmPlaceX(rig.world.DrawnPalette(), *rig.animator), 1, 1e-6f);
  clock.drawBlend = 0.25f;
  clock.blendsDrawing = false;
  EXPECT_NEAR(ArmPlaceX(rig.world.DrawnPalette(), *rig.animator), 1, 1e-6f);
}

}  // namespace
