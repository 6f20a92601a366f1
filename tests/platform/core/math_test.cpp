// The engine's axis and rotation conventions, and its random numbers.
#include <gtest/gtest.h>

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

void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

void ExpectSameRotation(const Quat& a, const Quat& b, const std::string& what) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5f) << what;
}

// Difference of two angles in degrees, folded into -180..180.
float AngleDiff(float a, float b) {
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
  const Vec3 angles[] = {{0, 0, 0},    {10, 20, 30},    {-45, 200, 10}, {80, -170, -60},
                         {0, 359, 0},  {-89, 45, 179},  {30, 0, -90},   {5, 90, 270}};
  for (const Vec3& a : angles) {
    const Quat q = eng::EulerDeg(a);
    const Vec3 back = eng::ToEulerDeg(q);
    const std::string what = std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z);
    for (int i = 0; i < 3; ++i) {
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
  EXPECT_FLOAT_EQ(eng::Angle(eng::ZERO, eng::FORWARD), 0);
  ExpectNear(eng::Normalized(eng::ZERO), eng::ZERO, "a zero vector stays zero");
  ExpectNear(eng::Normalized({0, 3, 4}), {0, 0.6f, 0.8f}, "unit");
}

TEST(MathConventions, SlerpTakesTheShorterArc) {
  const Quat half = eng::Slerp(eng::IDENTITY, eng::EulerDeg(0, 270, 0), 0.5f);
  ExpectNear(half * eng::FORWARD, eng::EulerDeg(0, -45, 0) * eng::FORWARD, "halfway to 270 is -45");
  ExpectSameRotation(eng::Slerp(eng::IDENTITY, eng::EulerDeg(0, 90, 0), 2.f), eng::EulerDeg(0, 90, 0),
                     "t is clamped");
}

// ---- Random -------------------------------------------------------------------------

std::vector<float> Draws(uint64_t seed) {
  eng::Random::Seed(seed);
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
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
  for (uint64_t key = 0; key < 100; ++key) eng::Random::Stable(key);
  EXPECT_EQ(eng::Random::Range(0, 1000000), plain) << "the sequence is untouched";
  EXPECT_EQ(eng::Random::Stable(42), first) << "draws in between change nothing";
  EXPECT_NE(eng::Random::Stable(43), first);
  eng::Random::Seed(8);
  EXPECT_NE(eng::Random::Stable(42), first) << "another seed, another number";
  float lo = 1, hi = 0;
  for (uint64_t key = 0; key < 2000; ++key) {
    float v = eng::Random::Stable(key);
    ASSERT_GE(v, 0.f);
    ASSERT_LT(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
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
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    EXPECT_EQ(*seen.begin(), c.min);
    EXPECT_EQ(*seen.rbegin(), c.max - 1);
  }
  EXPECT_EQ(eng::Random::Range(4, 4), 4) << "an empty range gives its start";
  EXPECT_EQ(eng::Random::Range(4, 1), 4);
  for (int i = 0; i < 1000; ++i) {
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
  EXPECT_NEAR(sum / 20000, 0.5f, 0.02f);
  EXPECT_EQ(eng::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, TopDrawStaysInsideTheRange) {
  // This seed's first draw is the generator's largest value; with these ends
  // plain min + (max - min) * 1 rounds past max.
  constexpr uint64_t TOP_FIRST = 19333426;
  eng::Random::Seed(TOP_FIRST);
  ASSERT_EQ(eng::Random::Value(), 1.f);
  eng::Random::Seed(TOP_FIRST);
  EXPECT_LE(eng::Random::Range(-53.4794884f, 22.7861176f), 22.7861176f);
}

}  // namespace
