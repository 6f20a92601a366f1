// The engine's axis and rotation conventions, and its random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace {

using eng::Quat;
using eng::Vec3;

// Checks which way the engine's rotations turn the axes, how exact its quaternion helpers are, and
// what its random numbers promise. Conventions are checked with small tables of turned axes.
// Accuracy is checked over thousands of inputs from Draw, a generator of the test's own, against
// properties the result must have or a reference worked out in doubles. The engine's random
// numbers come from one shared sequence, so each of those tests seeds it before drawing.
void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

void ExpectSameRotation(const Quat& a, const Quat& b, const std::string& what) {
  // A quaternion and its negative are the same rotation, hence the absolute value. The check is
  // coarse: a dot product of 1 - 1e-5 is about half a degree apart. AngleApart is the finer
  // measure.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5f) << what;
}

// Difference of two angles in degrees, folded into -180..180.
float AngleDiff(float a, float b) {
  // 359 against 1 gives 358, which folds to -2. fmod keeps the sign of its first argument, so both
  // sides need folding.
  float d = std::fmod(a - b, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

struct TurnCase {
  const char* name;
  Quat rotation;
  Vec3 axis;
  Vec3 expected;
};

TEST(MathConventions, TurnsMoveTheAxesWhereTheGameExpects) {
  // The order of turns can be followed by hand: pitch 30 takes forward to (0, -0.5, 0.866), and
  // yaw 90 then swings its z part onto x, giving (0.866, -0.5, 0). In the other order the result
  // would differ.
  const TurnCase cases[] = {
      {"yaw +90 turns forward to the right", eng::EulerDeg(0, 90, 0), eng::FORWARD, {1, 0, 0}},
      {"yaw -90 turns forward to the left", eng::EulerDeg(0, -90, 0), eng::FORWARD, {-1, 0, 0}},
      {"yaw 180 turns around", eng::EulerDeg(0, 180, 0), eng::FORWARD, {0, 0, -1}},
      {"pitch +90 tips forward down", eng::EulerDeg(90, 0, 0), eng::FORWARD, {0, -1, 0}},
      {"roll +90 lifts right to up", eng::EulerDeg(0, 0, 90), eng::RIGHT, {0, 1, 0}},
      {"pitch applies before yaw", eng::EulerDeg(30, 90, 0), eng::FORWARD, {0.8660254f, -0.5f, 0}},
      {"roll applies before pitch", eng::EulerDeg(90, 0, 90), eng::RIGHT, {0, 0, 1}},
      {"angle-axis about up", eng::AngleAxisDeg(90, eng::UP), eng::FORWARD, {1, 0, 0}},
      {"look right", eng::LookRotation({3, 0, 0}), eng::FORWARD, {1, 0, 0}},
      {"look right keeps up", eng::LookRotation({3, 0, 0}), eng::UP, {0, 1, 0}},
      {"look back mirrors right", eng::LookRotation({0, 0, -1}), eng::RIGHT, {-1, 0, 0}},
      {"look down a slope", eng::LookRotation({0, -1, 1}), eng::UP, {0, 0.7071068f, 0.7071068f}},
      {"look straight up", eng::LookRotation({0, 1, 0}), eng::FORWARD, {0, 1, 0}},
      {"look at nothing", eng::LookRotation({0, 0, 0}), eng::FORWARD, {0, 0, 1}},
      {"from-to", eng::FromToRotation({1, 0, 0}, {0, 0, 2}), eng::RIGHT, {0, 0, 1}},
      {"from-to reversed", eng::FromToRotation({0, 1, 0}, {0, -1, 0}), eng::UP, {0, -1, 0}},
  };
  for (const auto& c : cases) ExpectNear(c.rotation * c.axis, c.expected, c.name);
}

TEST(MathConventions, EulerAnglesRoundTrip) {
  // The pitches stay within 90 degrees either way, because a steeper one comes back as another set
  // of angles for the same rotation.
  const Vec3 angles[] = {{0, 0, 0},    {10, 20, 30},    {-45, 200, 10}, {80, -170, -60},
                         {0, 359, 0},  {-89, 45, 179},  {30, 0, -90},   {5, 90, 270}};
  for (const Vec3& a : angles) {
    const Quat q = eng::EulerDeg(a);
    const Vec3 back = eng::ToEulerDeg(q);
    const std::string what = std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z);
    for (int i = 0; i < 3; ++i) {
      // Angles come back in 0..360, so -45 returns as 315; the folded difference counts the two as
      // equal.
      EXPECT_NEAR(AngleDiff(back[i], a[i]), 0, 1e-3f) << what << " axis " << i;
      EXPECT_GE(back[i], 0) << what;
      EXPECT_LT(back[i], 360) << what;
    }
    ExpectSameRotation(eng::EulerDeg(back), q, what);
  }
  // Straight up or down the angles are not unique; the rotation must survive.
  for (const Vec3& a : {Vec3{90, 30, 0}, Vec3{-90, 120, 40}, Vec3{90, 0, 75}}) {
    ExpectSameRotation(eng::EulerDeg(eng::ToEulerDeg(eng::EulerDeg(a))), eng::EulerDeg(a), "gimbal");
  }
}

TEST(MathConventions, AnglesBetweenDirections) {
  EXPECT_FLOAT_EQ(eng::SignedAngle(eng::FORWARD, eng::RIGHT, eng::UP), 90);
  EXPECT_FLOAT_EQ(eng::SignedAngle(eng::FORWARD, -eng::RIGHT, eng::UP), -90);
  EXPECT_NEAR(eng::SignedAngle({0, 0, 5}, {1, 0, 1}, eng::UP), 45, 1e-4f) << "lengths do not matter";
  EXPECT_FLOAT_EQ(eng::Angle(eng::FORWARD, -eng::FORWARD), 180);
  // A zero vector has no direction, and the answer is a plain 0 rather than NaN.
  EXPECT_FLOAT_EQ(eng::Angle(eng::ZERO, eng::FORWARD), 0);
  ExpectNear(eng::Normalized(eng::ZERO), eng::ZERO, "a zero vector stays zero");
  ExpectNear(eng::Normalized({0, 3, 4}), {0, 0.6f, 0.8f}, "unit");
}

TEST(MathConventions, SlerpTakesTheShorterArc) {
  // 270 degrees one way is 90 the other way, so half of the short arc is -45, not 135.
  const Quat half = eng::Slerp(eng::IDENTITY, eng::EulerDeg(0, 270, 0), 0.5f);
  ExpectNear(half * eng::FORWARD, eng::EulerDeg(0, -45, 0) * eng::FORWARD, "halfway to 270 is -45");
  ExpectSameRotation(eng::Slerp(eng::IDENTITY, eng::EulerDeg(0, 90, 0), 2.f), eng::EulerDeg(0, 90, 0),
                     "t is clamped");
}

// ---- Lean rotation helpers against plain double-precision ones ------------------------

// Unit quaternions and directions, the same every run.
struct Draw {
  uint64_t state;
  double Next() {  // 0..1
    // The multiplication is meant to wrap round at 2^64, which unsigned arithmetic defines.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // 53 bits are what a double holds exactly, so the result is a multiple of 2^-53 from 0 up to
    // but not including 1.
    return static_cast<double>(state >> 11) * 0x1p-53;
  }
  float In(double lo, double hi) { return static_cast<float>(lo + (hi - lo) * Next()); }
  Vec3 Direction() {
    for (;;) {
      Vec3 v{In(-1, 1), In(-1, 1), In(-1, 1)};
      // Keeping points inside the unit ball stops directions from crowding toward the corners of
      // the cube, and points too near the centre are dropped. The vector is not scaled to unit
      // length; it is between 0.1 and 1 long.
      if (glm::dot(v, v) > 0.01f && glm::dot(v, v) <= 1) return v;
    }
  }
  Quat Rotation() { return eng::EulerDeg(In(-180, 180), In(-180, 180), In(-180, 180)); }
};

// The angle in radians between two rotations, from the chord between them
// (an arc cosine of their dot product would blur small angles).
double AngleApart(const Quat& a, Quat b) {
  // Picks whichever of b and -b is nearer, since both stand for the same rotation.
  if (glm::dot(a, b) < 0) b = -b;
  double chord = std::sqrt(std::pow(static_cast<double>(a.w) - b.w, 2) + std::pow(static_cast<double>(a.x) - b.x, 2) +
                           std::pow(static_cast<double>(a.y) - b.y, 2) + std::pow(static_cast<double>(a.z) - b.z, 2));
  // Unit quaternions lie half the rotation angle apart, and their chord is twice the sine of half
  // of that, hence the factor 4. For a 90 degree turn the chord is 0.765, the arc sine of its half
  // is 22.5 degrees, and 4 times that is 90. Rounding could push the half chord past 1, so it is
  // capped.
  return 4 * std::asin(std::min(1.0, chord / 2));
}

double UnitError(const Quat& q) { return std::fabs(std::sqrt(static_cast<double>(glm::dot(q, q))) - 1); }

TEST(MathConventions, LookRotationFacesForwardWithUpLeaningUp) {
  Draw draw{1};
  std::vector<std::pair<Vec3, Vec3>> cases;  // forward, up
  for (int i = 0; i < 20000; ++i) cases.push_back({draw.Direction() * draw.In(0.001, 1000), draw.Direction()});
  // Level forwards with up +y take the yaw-only form: every heading, at
  // several lengths, straight back and a hair beside it.
  for (int i = 0; i < 3600; ++i) {
    // Tenths of a degree in radians, so 3,600 of them go once round.
    float a = static_cast<float>(i) * 0.1f * 0.017453292f;
    for (float len : {0.001f, 1.f, 1000.f}) cases.push_back({Vec3{std::sin(a), 0, std::cos(a)} * len, eng::UP});
  }
  for (Vec3 f : {Vec3{0, 0, -1}, Vec3{1e-20f, 0, -1}, Vec3{-1e-30f, 0, -5}, Vec3{1e-3f, 0, -1e3f}})
    cases.push_back({f, eng::UP});
  // Up along the forward: any right will do, but a real rotation.
  cases.push_back({{0, 2, 0}, eng::UP});
  // The same case with the forward pointing down and an up vector that is not of unit length.
  cases.push_back({{0, -1, 0}, {0, 3, 0}});
  for (const auto& [forward, up] : cases) {
    const Quat q = eng::LookRotation(forward, up);
    const std::string what = "forward " + std::to_string(forward.x) + "," + std::to_string(forward.y) + "," +
                             std::to_string(forward.z) + " up " + std::to_string(up.y);
    ASSERT_LT(UnitError(q), 1e-6) << what;
    const Vec3 f = glm::normalize(forward);
    ASSERT_LT(glm::length(q * eng::FORWARD - f), 2e-6f) << what;
    // The turned up leans toward `up` and is square to the forward.
    const Vec3 r = glm::cross(up, f);
    // A short cross product means that up is almost along the forward, and then no particular
    // right is expected. Unit length and the facing were already checked above.
    if (glm::length(r) > 1e-3f) {
      // The right axis has to be square to the given up. The turned up need not equal it, since up
      // may lean along the forward.
      ASSERT_LT(std::fabs(glm::dot(q * eng::RIGHT, glm::normalize(up))), 2e-6f) << what;
      ASSERT_GT(glm::dot(q * eng::UP, up), 0) << what;
    }
  }
}

// Spherical interpolation worked out in doubles, the angle from the chord.
Quat ReferenceSlerp(const Quat& qa, const Quat& qb, double t) {
  glm::dvec4 a{qa.w, qa.x, qa.y, qa.z}, b{qb.w, qb.x, qb.y, qb.z};
  a = glm::normalize(a);
  b = glm::normalize(b);
  if (glm::dot(a, b) < 0) b = -b;
  // The angle between the two quaternions, half the angle of the rotation between them. The arc
  // sine of the chord stays exact for nearly equal inputs, where an arc cosine would not.
  double angle = 2 * std::asin(std::min(1.0, glm::length(a - b) / 2));
  glm::dvec4 q = a;
  // For nearly equal inputs sin(angle) goes to zero and the weights would be 0/0, so q stays at a.
  if (angle > 1e-12) q = a * (std::sin((1 - t) * angle) / std::sin(angle)) + b * (std::sin(t * angle) / std::sin(angle));
  // The vectors were packed with w first, so q.x holds w, which is also what the Quat constructor
  // takes first.
  return Quat(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w));
}

TEST(MathConventions, SlerpStaysOnTheArcAndUnit) {
  Draw draw{2};
  struct Pair {
    Quat a, b;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < 20000; ++i) pairs.push_back({draw.Rotation(), draw.Rotation()});
  // Either side of where the blend turns linear, nearly equal rotations and
  // nearly opposite ones (a half turn apart has no shorter way round).
  for (float degrees : {0.f, 1e-4f, 0.01f, 1.f, 2.2f, 2.3f, 2.4f, 3.f, 179.f, 179.99f}) {
    for (int i = 0; i < 200; ++i) {
      Quat a = draw.Rotation();
      // The second rotation is the first plus a turn of the wanted size, so the distance between
      // them is under control while the place on the arc is random.
      pairs.push_back({a, a * eng::AngleAxisDeg(degrees, draw.Direction())});
    }
  }
  for (const auto& [a, b] : pairs) {
    for (float t : {0.f, 0.25f, 0.5f, 0.9f, 1.f}) {
      const Quat q = eng::Slerp(a, b, t);
      ASSERT_LT(UnitError(q), 1e-6) << "t " << t;
      ASSERT_LT(AngleApart(q, ReferenceSlerp(a, b, t)), 1e-5) << "t " << t << " apart " << AngleApart(a, b);
    }
    // At the ends the result must be the input rotation itself, to a tighter limit than along the
    // arc.
    ASSERT_LT(AngleApart(eng::Slerp(a, b, 0), a), 1e-6);
    ASSERT_LT(AngleApart(eng::Slerp(a, b, 1), b), 1e-6);
  }
}

TEST(MathConventions, FromToTurnsOneDirectionOntoTheOther) {
  Draw draw{3};
  for (int i = 0; i < 20000; ++i) {
    const Vec3 from = draw.Direction() * draw.In(0.01, 100);
    // Every tenth nearly opposite, where the half-way form runs out of room.
    Vec3 to = i % 10 == 0 ? -from + draw.Direction() * 1e-4f : draw.Direction();
    const Quat q = eng::FromToRotation(from, to);
    ASSERT_LT(UnitError(q), 1e-6);
    // Both sides are normalized because the inputs have different lengths and a rotation keeps
    // length.
    ASSERT_LT(glm::length(q * glm::normalize(from) - glm::normalize(to)), 2e-3f);
  }
}

TEST(MathConventions, EulerAnglesAreThreeTurnsZThenXThenY) {
  Draw draw{4};
  for (int i = 0; i < 20000; ++i) {
    const Vec3 d{draw.In(-720, 720), draw.In(-720, 720), draw.In(-720, 720)};
    // The rightmost quaternion applies first, so this reads z, then x, then y. Angles up to two
    // whole turns either way show that EulerDeg needs no reduced input.
    const Quat turns = eng::AngleAxisDeg(d.y, eng::UP) * eng::AngleAxisDeg(d.x, eng::RIGHT) *
                       eng::AngleAxisDeg(d.z, eng::FORWARD);
    ASSERT_LT(AngleApart(eng::EulerDeg(d), turns), 1e-5) << d.x << "," << d.y << "," << d.z;
  }
  // Quarter turns are exact.
  EXPECT_EQ(eng::EulerDeg(0, 180, 0) * eng::FORWARD, Vec3(0, 0, -1));
  // Compared with ==, without tolerance, unlike the random cases above.
  EXPECT_EQ(eng::EulerDeg(0, 0, 0), eng::IDENTITY);
}

// ---- Random -------------------------------------------------------------------------

std::vector<float> Draws(uint64_t seed) {
  eng::Random::Seed(seed);
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    // Whole arguments pick the int overload and the float ones below pick the other, so both kinds
    // take turns drawing from one sequence.
    out.push_back(static_cast<float>(eng::Random::Range(0, 1000)));
    out.push_back(eng::Random::Range(-5.f, 5.f));
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  EXPECT_EQ(Draws(7), Draws(7));
  EXPECT_NE(Draws(7), Draws(8));
}

// What varies per object for the eye comes from the seed and a key alone:
// the same for the same pair however many draws came between, spread over
// 0..1, and drawing it leaves the sequence where it was.
TEST(RandomTest, AStableNumberFollowsSeedAndKeyAndTakesNoDraw) {
  eng::Random::Seed(7);
  const float first = eng::Random::Stable(42);
  const int plain = eng::Random::Range(0, 1000000);
  eng::Random::Seed(7);
  // The results are dropped on purpose: if any of these calls took a draw, the Range below would
  // no longer match plain.
  for (uint64_t key = 0; key < 100; ++key) eng::Random::Stable(key);
  EXPECT_EQ(eng::Random::Range(0, 1000000), plain) << "the sequence is untouched";
  EXPECT_EQ(eng::Random::Stable(42), first) << "draws in between change nothing";
  EXPECT_NE(eng::Random::Stable(43), first);
  eng::Random::Seed(8);
  EXPECT_NE(eng::Random::Stable(42), first) << "another seed, another number";
  // Each starts at the opposite end of the range, so the first value replaces both.
  float lo = 1, hi = 0;
  for (uint64_t key = 0; key < 2000; ++key) {
    float v = eng::Random::Stable(key);
    ASSERT_GE(v, 0.f);
    ASSERT_LT(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Among 2,000 evenly spread values the smallest is expected near 1/2000, so 0.01 leaves plenty
  // of room.
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
}

struct IntRangeCase {
  int min, max;
};

TEST(RandomTest, WholeNumberRangeLeavesOutItsTop) {
  eng::Random::Seed(1);
  const IntRangeCase cases[] = {{0, 3}, {-2, 2}, {5, 6}, {10, 11}};
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(eng::Random::Range(c.min, c.max));
    // As many different values as the range is wide, together with the two ends below, means that
    // each value turned up and nothing outside did. The rows one wide, 5..6 and 10..11, can give
    // just their start.
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    EXPECT_EQ(*seen.begin(), c.min);
    EXPECT_EQ(*seen.rbegin(), c.max - 1);
  }
  EXPECT_EQ(eng::Random::Range(4, 4), 4) << "an empty range gives its start";
  // A range whose top is below its start is treated like an empty one.
  EXPECT_EQ(eng::Random::Range(4, 1), 4);
  for (int i = 0; i < 1000; ++i) {
    // The width here is 2^32 - 1, more than an int can hold, so this fails if the range is
    // computed in int.
    int v = eng::Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, FloatRangeHoldsBothEnds) {
  eng::Random::Seed(3);
  float lo = 1, hi = 0, sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = eng::Random::Range(-2.f, 6.f);
    ASSERT_GE(v, -2.f);
    ASSERT_LE(v, 6.f);
    float u = eng::Random::Value();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    sum += u;
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  // The mean of 20,000 even draws strays by about 0.002, so 0.02 fails only for a generator that
  // really leans to one side.
  EXPECT_NEAR(sum / 20000, 0.5f, 0.02f);
  EXPECT_EQ(eng::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, TopDrawStaysInsideTheRange) {
  // This seed's first draw is the generator's largest value; with these ends
  // plain min + (max - min) * 1 rounds past max.
  constexpr uint64_t TOP_FIRST = 19333426;
  eng::Random::Seed(TOP_FIRST);
  ASSERT_EQ(eng::Random::Value(), 1.f);
  // Seeded again because Value has used up the first draw, and Range must get that same top value.
  eng::Random::Seed(TOP_FIRST);
  EXPECT_LE(eng::Random::Range(-53.4794884f, 22.7861176f), 22.7861176f);
}

}  // namespace
