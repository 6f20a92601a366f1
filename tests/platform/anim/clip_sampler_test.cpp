// A clip read at a time must give exactly what its keys say between them:
// everything the characters do is made of these readings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/clip_sampler.h"
#include "tests/platform/anim/anim_fixture.h"

namespace {

using animtest::Channel;
using eng::ChannelPath;
using eng::Interpolation;

TEST(ClipSampler, KeysAreInterpolatedAsTheFileSays) {
  const auto linear = Channel(0, ChannelPath::Translation, Interpolation::Linear, {0, 1, 3}, {0, 0, 0, 2, 4, 0, 2, 4, 8});
  const auto step = Channel(0, ChannelPath::Translation, Interpolation::Step, {0, 1, 3}, {0, 0, 0, 2, 4, 0, 2, 4, 8});
  struct Case {
    const char* what;
    const eng::ClipChannel* channel;
    float t;
    eng::Vec3 expected;
  };
  const Case cases[] = {
      {"linear, a quarter of the first span", &linear, 0.25f, {0.5f, 1, 0}},
      {"linear, half of the second span", &linear, 2.f, {2, 4, 4}},
      {"linear, on a key", &linear, 1.f, {2, 4, 0}},
      {"step holds the key before", &step, 0.99f, {0, 0, 0}},
      {"step takes the key it reaches", &step, 1.f, {2, 4, 0}},
      {"before the first key: the first key", &linear, -1.f, {0, 0, 0}},
      {"after the last key: the last key", &linear, 9.f, {2, 4, 8}},
  };
  for (const Case& c : cases) {
    eng::Vec3 v = eng::SampleVec3(*c.channel, c.t);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.what;
  }
}

TEST(ClipSampler, RotationsTurnTheShortWayRound) {
  // The second key is a quarter turn about y written as its negative, the
  // same rotation: blending the long way would pass through a half turn.
  const eng::Quat quarter = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  const eng::Quat neg = -quarter;
  const auto c = Channel(0, ChannelPath::Rotation, Interpolation::Linear, {0, 1}, {0, 0, 0, 1, neg.x, neg.y, neg.z, neg.w});
  for (float t : {0.25f, 0.5f, 0.75f}) {
    eng::Vec3 turned = eng::SampleRotation(c, t) * eng::Vec3(0, 0, 1);
    float degrees = glm::degrees(std::atan2(turned.x, turned.z));
    EXPECT_NEAR(degrees, 90.f * t, 0.01f) << "at " << t;
  }
}

TEST(ClipSampler, CubicSplinesFollowTheirTangents) {
  // Keys (in, value, out): 0 at t 0 and 1 at t 1; flat tangents give the
  // smooth step 3u^2 - 2u^3, tangents of 1 a straight line.
  auto spline = [](float tangent) {
    return Channel(0, ChannelPath::Translation, Interpolation::CubicSpline, {0, 1},
                   {0, 0, 0, 0, 0, 0, tangent, 0, 0, tangent, 0, 0, 1, 0, 0, 0, 0, 0});
  };
  EXPECT_NEAR(eng::SampleVec3(spline(0), 0.25f).x, 3 * 0.0625f - 2 * 0.015625f, 1e-5f);
  EXPECT_NEAR(eng::SampleVec3(spline(1), 0.25f).x, 0.25f, 1e-5f);
  EXPECT_NEAR(eng::SampleVec3(spline(0), 1.f).x, 1.f, 1e-6f);
}

TEST(ClipSampler, StateTimeWrapsWhenLoopingAndHoldsAtTheEndsOtherwise) {
  EXPECT_FLOAT_EQ(eng::ClipTime(2.5f, 1.f, true), 0.5f);
  EXPECT_FLOAT_EQ(eng::ClipTime(2.5f, 1.f, false), 1.f);
  EXPECT_FLOAT_EQ(eng::ClipTime(-0.5f, 1.f, false), 0.f);
  EXPECT_FLOAT_EQ(eng::ClipTime(0.75f, 0.5f, true), 0.25f);
  EXPECT_FLOAT_EQ(eng::ClipTime(-0.25f, 1.f, true), 0.75f) << "a state played backwards wraps to the clip's end";
  EXPECT_FLOAT_EQ(eng::ClipTime(3.f, 0.f, true), 0.f) << "a one-key clip has no length";
}

}  // namespace
