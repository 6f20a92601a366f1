// How the shipped characters move, read from their joints frame by frame:
// the rider's ride pose lives (knees give, arms balance, the body sways and
// leans into the steering whichever way the board faces), and the people run
// with a clear stride, each in their own step and pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/crowd/people_item.h"
#include "game/crowd/road_people.h"
#include "game/flow/game_state.h"
#include "game/rider/rotate_skids.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "tests/app/run_helpers.h"

namespace {

constexpr float FRAME = 1.f / 60.f;
constexpr float DEGREES = 57.2957795f;

// Joint places of one animated character, in its own object's space
// (+y up, +z the way it faces, +x its right).
struct Skeleton {
  const eng::Animator* animator = nullptr;
  std::map<std::string, int> joints;

  explicit Skeleton(const eng::Animator& a) : animator(&a) {
    const eng::Model& model = *a.boundController()->model;
    for (const char* name : {"Hips", "Head", "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R", "LowerArm_R",
                             "Hand_R", "UpperLeg_L", "LowerLeg_L", "Foot_L", "UpperLeg_R", "LowerLeg_R", "Foot_R", "Deck"})
      joints[name] = model.FindJoint(name);
  }
  eng::Vec3 At(const std::string& joint) const { return eng::Vec3(animator->JointMatrix(joints.at(joint))[3]); }
  eng::Vec3 World(const std::string& joint) const { return animator->object().TransformPoint(At(joint)); }
  // Degrees between the bone from a to b and the bone from b to c (0: straight).
  float Bend(const char* a, const char* b, const char* c) const {
    return AngleBetween(At(b) - At(a), At(c) - At(b));
  }
  // Degrees the upper arm is raised from hanging straight down.
  float ArmRaise(const char* side) const {
    std::string s = side;
    return AngleBetween(At("LowerArm_" + s) - At("UpperArm_" + s), {0, -1, 0});
  }
  // Degrees the thigh swings forward of straight down (negative: behind).
  float ThighSwing(const char* side) const {
    std::string s = side;
    eng::Vec3 v = At("LowerLeg_" + s) - At("UpperLeg_" + s);
    return std::atan2(v.z, -v.y) * DEGREES;
  }
  static float AngleBetween(eng::Vec3 a, eng::Vec3 b) {
    float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return std::acos(std::clamp(c, -1.f, 1.f)) * DEGREES;
  }
};

float Range(const std::vector<float>& v) {
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return v.empty() ? 0.f : *hi - *lo;
}

float Mean(const std::vector<float>& v) {
  float s = 0;
  for (float x : v) s += x;
  return v.empty() ? 0.f : s / static_cast<float>(v.size());
}

// Pearson's correlation of two series of the same length.
float Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  float ma = Mean(a), mb = Mean(b), sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.f;
}

RotateSkids* TheRider(GameSession& runner) {
  RotateSkids* found = nullptr;
  runner.engine().scene().ForEachActive<RotateSkids>([&](RotateSkids* r) { found = r; });
  return found;
}

// Level 1 from its guide page, nobody pressing: the test's hands steer.
struct Level1 {
  ContentCopy content;
  GameSession runner;
  std::ostringstream out;

  Level1() {
    eng::Log::SetEcho(false);
    RunOptions o = OptionsFor(content);
    o.frames = 60 * 120;
    std::vector<std::string> problems;
    EXPECT_TRUE(runner.Setup(o, problems));
    runner.engine().GetModule<eng::InputModule>()->SetScreenSize(750, 1334);
    Frames(2);
  }
  eng::InputModule& Input() { return *runner.engine().GetModule<eng::InputModule>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runner.StepFrame(FRAME, out);
  }
  void Start() {
    Input().PointerDown(0, 375, 667);
    Frames(1);
    Input().PointerUp(0, 375, 667);
    Frames(1);
    ASSERT_TRUE(GameState::IsStateStart());
  }
};

// ---- The rider ---------------------------------------------------------------------------

bool Riding(const RotateSkids& rider, const eng::Animator& a) {
  return !rider.isJump && a.IsInState(0, "Ride") && a.FadeShare(0) >= 1;
}

TEST(CharacterMotion, TheRidersRidePoseLivesKneesGiveArmsBalanceAndTheBodySways) {
  Level1 level;
  level.Start();
  RotateSkids* rider = TheRider(level.runner);
  ASSERT_NE(rider, nullptr);
  const eng::Animator* a = rider->object().GetBehaviourInChildren<eng::Animator>();
  ASSERT_NE(a, nullptr);
  Skeleton body(*a);
  std::vector<float> knee, armL, armR, armDiff, elbow, sway;
  // Hands off: the rider rides straight on, through its jumps, for 12 s.
  for (int f = 0; f < 720; ++f) {
    level.Frames(1);
    if (!Riding(*rider, *a)) continue;
    knee.push_back(body.Bend("UpperLeg_L", "LowerLeg_L", "Foot_L"));
    armL.push_back(body.ArmRaise("L"));
    armR.push_back(body.ArmRaise("R"));
    armDiff.push_back(armL.back() - armR.back());
    elbow.push_back(body.Bend("UpperArm_L", "LowerArm_L", "Hand_L"));
    sway.push_back(body.At("Head").x - (body.At("Foot_L").x + body.At("Foot_R").x) * 0.5f);
  }
  ASSERT_GT(knee.size(), 240u) << "four seconds of riding at least";
  // Each row: what a player sees, measured over the ride, and the least of it that reads.
  const struct {
    const char* what;
    float measured, atLeast;
  } rows[] = {
      {"the knees give (degrees the knee bend moves)", Range(knee), 12},
      {"the left arm moves (degrees)", Range(armL), 20},
      {"the right arm moves (degrees)", Range(armR), 20},
      {"the arms balance against each other, not as one (degrees)", Range(armDiff), 30},
      {"the elbows soften and straighten (degrees)", Range(elbow), 10},
      {"the elbows are bent, not held straight (mean degrees)", Mean(elbow), 25},
      {"the arms are held below the shoulders (90 less the mean raise)", 90 - Mean(armL), 25},
      {"the body sways over the board (units the head moves across)", Range(sway), 0.06f},
  };
  for (const auto& r : rows) EXPECT_GE(r.measured, r.atLeast) << r.what;
}

// The head's reach past the feet across the road, in world units (+x: to the right on the screen).
float WorldLean(const Skeleton& body) {
  return body.World("Head").x - (body.World("Foot_L").x + body.World("Foot_R").x) * 0.5f;
}

// Drags right, lets go, drags left, lets go, again and again for 16 s; the
// first board turns the rider round (red faces the camera), so both ways
// the board can face are seen.
TEST(CharacterMotion, SteeringLeansTheRiderIntoTheTurnWhicheverWayItFaces) {
  Level1 level;
  level.Start();
  RotateSkids* rider = TheRider(level.runner);
  ASSERT_NE(rider, nullptr);
  const eng::Animator* a = rider->object().GetBehaviourInChildren<eng::Animator>();
  Skeleton body(*a);
  // Per colour: the lean at the end of each drag right, each drag left, and riding straight.
  std::map<ColorState, std::vector<float>> right, left, straight;
  std::vector<float> feetOnBoard;
  const int PHASE = 40;
  float x = 375;
  for (int f = 0; f < 960; ++f) {
    int phase = (f / PHASE) % 4;  // 0 right, 1 free, 2 left, 3 free
    int into = f % PHASE;
    if (into == 0 && (phase == 0 || phase == 2)) level.Input().PointerDown(0, x, 400);
    if (phase == 0 || phase == 2) {
      // Slow enough not to cross the road in one drag: a third of the steering's full pace.
      x += phase == 0 ? 1.7f : -1.7f;
      level.Input().PointerMove(x, 400);
    }
    if (into == PHASE - 1 && (phase == 0 || phase == 2)) level.Input().PointerUp(0, x, 400);
    level.Frames(1);
    if (!Riding(*rider, *a) || into < PHASE / 2) continue;
    ColorState c = rider->GetCurState();
    (phase == 0 ? right : phase == 2 ? left : straight)[c].push_back(WorldLean(body));
    feetOnBoard.push_back(glm::length(body.At("Foot_L") - body.At("Deck")));
  }
  for (ColorState c : {ColorState::Blue, ColorState::Red}) {
    SCOPED_TRACE(c == ColorState::Red ? "red, facing the camera" : "blue, facing down the road");
    ASSERT_GE(right[c].size(), 20u);
    ASSERT_GE(left[c].size(), 20u);
    ASSERT_GE(straight[c].size(), 20u);
    EXPECT_GT(Mean(right[c]) - Mean(straight[c]), 0.05f) << "steering right leans right";
    EXPECT_LT(Mean(left[c]) - Mean(straight[c]), -0.05f) << "steering left leans left";
  }
  EXPECT_LT(Range(feetOnBoard), 0.05f) << "the feet stay where they stand on the board, leaning or not";
}

// ---- The people ----------------------------------------------------------------------------

// One person's legs over a run: a sample a frame.
struct Stride {
  std::vector<float> thighL, thighR, kneeL, kneeR, feetApart, hipsY, lowFoot;
  void Sample(const Skeleton& b) {
    thighL.push_back(b.ThighSwing("L"));
    thighR.push_back(b.ThighSwing("R"));
    kneeL.push_back(b.Bend("UpperLeg_L", "LowerLeg_L", "Foot_L"));
    kneeR.push_back(b.Bend("UpperLeg_R", "LowerLeg_R", "Foot_R"));
    feetApart.push_back(std::fabs(b.At("Foot_L").z - b.At("Foot_R").z));
    hipsY.push_back(b.At("Hips").y);
    lowFoot.push_back(std::min(b.At("Foot_L").y, b.At("Foot_R").y));
  }
};

// Everyone standing on level 1's road breaks into a run in the same frame,
// as a row picked up together does, and runs on the spot for a second.
std::vector<Stride> RunTogether(Level1& level, std::vector<const PeopleItem*>& people) {
  for (PeopleItem* p : RoadPeople::Get(level.runner.engine()).People()) {
    p->pMove();
    people.push_back(p);
  }
  level.Frames(20);  // past the fade from standing
  std::vector<Stride> strides(people.size());
  std::vector<Skeleton> bodies;
  for (const PeopleItem* p : people) bodies.emplace_back(*p->_animator.Get());
  for (int f = 0; f < 60; ++f) {
    level.Frames(1);
    for (size_t i = 0; i < people.size(); ++i) strides[i].Sample(bodies[i]);
  }
  return strides;
}

// The rest pose's ankle height: where a foot on the ground has its joint.
float AnkleAtRest(const PeopleItem& p) {
  const eng::Model& m = *p._animator.Get()->boundController()->model;
  eng::Vec3 at{0, 0, 0};
  for (int j = m.FindJoint("Foot_L"); j >= 0; j = m.joints[static_cast<size_t>(j)].parent)
    at += m.joints[static_cast<size_t>(j)].rest.t;
  return at.y;
}

TEST(CharacterMotion, PeopleRunWithAClearStrideTheirFeetInTurnAndStayOnTheirPlace) {
  Level1 level;
  std::vector<const PeopleItem*> people;
  std::vector<eng::Vec3> placed;
  for (PeopleItem* p : RoadPeople::Get(level.runner.engine()).People()) placed.push_back(p->object().position());
  std::vector<Stride> strides = RunTogether(level, people);
  ASSERT_GE(people.size(), 8u);
  for (size_t i = 0; i < people.size(); ++i) {
    SCOPED_TRACE("person " + std::to_string(i));
    const Stride& s = strides[i];
    EXPECT_GT(Range(s.thighL), 85) << "the thighs swing well forward and back";
    EXPECT_GT(*std::max_element(s.kneeL.begin(), s.kneeL.end()), 100) << "the leg swinging through folds high";
    EXPECT_LT(Correlation(s.thighL, s.thighR), -0.9f) << "one foot forward as the other goes back";
    EXPECT_GT(Range(s.hipsY), 0.05f) << "the body dips onto each step and rises between";
    EXPECT_LT(*std::min_element(s.lowFoot.begin(), s.lowFoot.end()), AnkleAtRest(*people[i]) + 0.03f)
        << "a foot comes down to the ground in every stride: nobody floats";
    EXPECT_EQ(people[i]->object().position(), placed[i]) << "the run is in the pose, never in the place";
  }
}

// When the sign of a swing changes, by straight lines between frames.
std::vector<float> Crossings(const std::vector<float>& v) {
  const float m = Mean(v);
  std::vector<float> at;
  for (size_t i = 1; i < v.size(); ++i)
    if ((v[i - 1] - m) * (v[i] - m) < 0) at.push_back(static_cast<float>(i - 1) + (m - v[i - 1]) / (v[i] - v[i - 1]));
  return at;
}

// Frames from one stride to the next.
float StrideFrames(const Stride& s) {
  std::vector<float> at = Crossings(s.thighL);
  return at.size() < 2 ? 0.f : 2 * (at.back() - at.front()) / static_cast<float>(at.size() - 1);
}

TEST(CharacterMotion, PeopleStartingTogetherRunEachInTheirOwnStepAndPace) {
  Level1 level;
  std::vector<const PeopleItem*> people;
  std::vector<Stride> strides = RunTogether(level, people);
  ASSERT_GE(people.size(), 8u);
  int pairs = 0, inStep = 0;
  for (size_t i = 0; i < people.size(); ++i)
    for (size_t j = i + 1; j < people.size(); ++j, ++pairs)
      if (Correlation(strides[i].thighL, strides[j].thighL) > 0.95f) ++inStep;
  EXPECT_LT(inStep, pairs / 5) << inStep << " of " << pairs << " pairs run in step";
  float shortest = 1e9f, longest = 0;
  for (const Stride& s : strides) {
    shortest = std::min(shortest, StrideFrames(s));
    longest = std::max(longest, StrideFrames(s));
  }
  EXPECT_GT(longest / shortest, 1.06f) << "strides of " << shortest << " to " << longest << " frames";

  Level1 again;
  std::vector<const PeopleItem*> samePeople;
  std::vector<Stride> sameStrides = RunTogether(again, samePeople);
  ASSERT_EQ(sameStrides.size(), strides.size());
  for (size_t i = 0; i < strides.size(); ++i)
    EXPECT_EQ(sameStrides[i].thighL, strides[i].thighL) << "the same seed, the same steps, person " << i;
}

}  // namespace
