// A clip read at a time must give exactly what its keys say between them:
// everything the characters do is made of these readings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

// Floats a sampler may be handed: a state clock run past every float (NaN,
// infinities, huge values), and key times a loader should have refused
// (NaN, out of order, all equal, infinite).
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
const std::vector<std::vector<float>> ODD_KEY_TIMES = {
    {0, 0.5f, 1}, {NaN, NaN, NaN}, {0, NaN, 1}, {1, 0.5f, 0}, {0, 0, 0}, {-INF, 0, INF}, {0.25f}};
const float ODD_TIMES[] = {NaN, -NaN, INF, -INF, 0, 0.5f, 1, -1, 1e38f, -1e38f, 1e-45f, 0.75f};

// The sampler reads only keys its channel has, whatever floats it is given:
// each pose comes out as one of the keys or between two of them, a unit
// rotation, both through a clip's tracks and channel by channel.
TEST(ClipSampler, AnyFloatTimeOrKeyTimeSamplesInsideTheKeys) {
  for (const auto& k : ODD_KEY_TIMES) {
    for (Interpolation how : {Interpolation::Step, Interpolation::Linear, Interpolation::CubicSpline}) {
      const size_t keys = k.size();
      const size_t perKey = how == Interpolation::CubicSpline ? 3 : 1;
      std::vector<float> moves, turns;
      for (size_t i = 0; i < keys * perKey; ++i) {
        const bool tangent = perKey == 3 && i % 3 != 1;
        const float v = tangent ? 0.f : static_cast<float>(i / perKey + 1);  // keys 1, 2, 3
        moves.insert(moves.end(), {v, v, v});
        turns.insert(turns.end(), {0, 0, 0, tangent ? 0.f : 1.f});
      }
      eng::Clip clip;
      clip.duration = 1;
      clip.channels = {Channel(0, ChannelPath::Translation, how, k, moves),
                       Channel(0, ChannelPath::Rotation, how, k, turns)};
      const eng::ClipTracks tracks = eng::ClipTracks::Of(clip);
      for (float t : ODD_TIMES) {
        SCOPED_TRACE(::testing::Message() << "key times " << ::testing::PrintToString(k) << ", time " << t
                                          << ", interpolation " << static_cast<int>(how));
        eng::JointPose byTracks[1], byChannels[1];
        eng::SampleClip(clip, tracks, t, byTracks);
        eng::SampleClip(clip, t, byChannels);
        for (const eng::JointPose& pose : {byTracks[0], byChannels[0]}) {
          EXPECT_TRUE(pose.t.x >= 1 && pose.t.x <= static_cast<float>(keys)) << pose.t.x;
          EXPECT_NEAR(glm::length(pose.r), 1, 1e-4f);
        }
      }
    }
  }
}

// The search behind it: a span of two keys of the list (or one key at an
// end), and a share of the way between them from 0 to 1.
TEST(ClipSampler, AKeySpanLiesInsideItsListForAnyFloat) {
  for (const auto& k : ODD_KEY_TIMES)
    for (float t : ODD_TIMES) {
      SCOPED_TRACE(::testing::Message() << "key times " << ::testing::PrintToString(k) << ", time " << t);
      const eng::KeySpan span = eng::FindSpan(k, t);
      EXPECT_LT(span.k, k.size());
      if (!span.last) {
        EXPECT_LT(span.k + 1, k.size());
      }
      EXPECT_TRUE(span.u >= 0 && span.u <= 1) << span.u;
    }
}

// Channels that share their key times share one track, told apart by
// content (not by where the list lives), and every channel keeps its own
// track's index however many tracks a clip has.
TEST(ClipSampler, ChannelsWithTheSameKeyTimesShareATrack) {
  const std::vector<float> a = {0, 1}, b = {0, 0.5f, 1}, c = {0, 2};
  eng::Clip clip;
  for (const auto* times : {&a, &b, &a, &c, &b})
    clip.channels.push_back(Channel(0, ChannelPath::Scale, Interpolation::Step, *times,
                                    std::vector<float>(times->size() * 3, 1.f)));
  eng::ClipTracks tracks = eng::ClipTracks::Of(clip);
  EXPECT_EQ(tracks.times.size(), 3u);
  EXPECT_EQ(tracks.channelTrack, (std::vector<uint32_t>{0, 1, 0, 2, 1}));

  // Past what a 16-bit index holds: the last channel's track is its own.
  eng::Clip many;
  for (int i = 0; i < 70000; ++i)
    many.channels.push_back(Channel(0, ChannelPath::Scale, Interpolation::Step, {0, static_cast<float>(i + 1)},
                                    std::vector<float>(6, 1.f)));
  tracks = eng::ClipTracks::Of(many);
  ASSERT_EQ(tracks.times.size(), 70000u);
  EXPECT_EQ(tracks.channelTrack.back(), 69999u);
  EXPECT_EQ(*tracks.times[tracks.channelTrack.back()], many.channels.back().times);
}
