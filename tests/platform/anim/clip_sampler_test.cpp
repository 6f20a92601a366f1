// A clip read at a time must give exactly what its keys say between them:
// everything the characters do is made of these readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <glm/gtc/quaternion.hpp>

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
      // The world's form keeps its cursors from one odd time to the next
      // (NaN key times make a track of each channel's list).
      const eng::LanedClip laned = eng::LanedClip::Of(clip, 1);
      std::vector<eng::PoseLanes> rest;
      eng::ToLanes(std::vector<eng::JointPose>(1), rest);
      std::vector<eng::KeyCursor> cursors(laned.tracks.times.size());
      std::vector<eng::KeySpan> spans(laned.tracks.times.size());
      for (float t : ODD_TIMES) {
        SCOPED_TRACE(::testing::Message() << "key times " << ::testing::PrintToString(k) << ", time " << t
                                          << ", interpolation " << static_cast<int>(how));
        eng::JointPose byTracks[1], byChannels[1];
        eng::SampleClip(clip, tracks, t, byTracks);
        eng::SampleClip(clip, t, byChannels);
        eng::PoseLanes byLanes[1];
        eng::SampleLanes(clip, laned, t, cursors.data(), spans.data(), rest.data(), byLanes);
        for (const eng::JointPose& pose : {byTracks[0], byChannels[0], eng::ReadLane(byLanes, 0)}) {
          EXPECT_TRUE(pose.t.x >= 1 && pose.t.x <= static_cast<float>(keys)) << pose.t.x;
          EXPECT_NEAR(glm::length(pose.r), 1, 1e-4f);
        }
      }
    }
  }
}

// The search behind it: a span of two keys of the list (or one key at an
// end), and a share of the way between them from 0 to 1.
// The same from a cursor, whatever it was left at (any value is a hint).
TEST(ClipSampler, AKeySpanLiesInsideItsListForAnyFloat) {
  for (const auto& k : ODD_KEY_TIMES)
    for (uint32_t hint : {0u, 1u, 2u, 3u, UINT32_MAX}) {
      eng::KeyCursor carried{hint};
      for (float t : ODD_TIMES) {
        SCOPED_TRACE(::testing::Message() << "key times " << ::testing::PrintToString(k) << ", time " << t
                                          << ", cursor " << hint);
        eng::KeyCursor fresh{hint};
        for (const eng::KeySpan& span :
             {eng::FindSpan(k, t), eng::FindSpan(k, t, fresh), eng::FindSpan(k, t, carried)}) {
          EXPECT_LT(span.k, k.size());
          if (!span.last) {
            EXPECT_LT(span.k + 1, k.size());
          }
          EXPECT_TRUE(span.u >= 0 && span.u <= 1) << span.u;
        }
      }
    }
}

// A cursor carried from reading to reading finds the span a search finds,
// however the clock moves: small steps on and back, leaps over spans, a
// loop coming round either way, the ends, the keys themselves.
TEST(ClipSampler, ACursorFindsTheSpanASearchFinds) {
  const std::vector<std::vector<float>> lists = {
      {0, 0.1f, 0.2f, 0.35f, 0.5f, 0.6f, 0.8f, 0.9f, 1}, {0, 0.5f, 0.5f, 1}, {0, 1}, {2}};
  std::vector<float> clock;
  for (float t = -0.1f; t < 1.1f; t += 0.013f) clock.push_back(t);  // on, through both ends
  for (float t = 1.1f; t > -0.1f; t -= 0.021f) clock.push_back(t);  // played backwards
  for (float t : {0.95f, 0.02f, 0.97f, 0.03f, 0.5f, 0.5f, 0.1f, 0.8f, 0.2f, 0.0f, -0.0f, 1.0f, 0.35f, 0.34999f})
    clock.push_back(t);  // loops come round, leaps, the keys themselves
  for (const auto& times : lists)
    for (uint32_t hint : {0u, 5u, UINT32_MAX}) {
      eng::KeyCursor cursor{hint};
      for (float t : clock) {
        SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(times) << " at " << t << ", cursor from "
                                          << hint);
        const eng::KeySpan want = eng::FindSpan(times, t), got = eng::FindSpan(times, t, cursor);
        EXPECT_EQ(got.k, want.k);
        EXPECT_EQ(got.last, want.last);
        EXPECT_EQ(got.u, want.u);
        EXPECT_EQ(got.dt, want.dt);
      }
    }
}

// A clock read with the count of loops its last reading had gone round
// wraps to the very float the remainder gives, whatever the count says.
TEST(ClipSampler, AClipTimeFromALoopCountIsTheRemainderToTheBit) {
  auto wrapped = [](float x, float d) {
    const float r = std::fmod(x, d);
    return r < 0 ? r + d : r;
  };
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  const float clocks[] = {0,     -0.f,   0.25f,  1,      2.5f,    -0.25f, -1,    -3.75f,  1000.1f,  7,
                          0.3f,  0.6f,   0.9f,   1e7f,   3e8f,    -1e9f,  1e-45f, -1e-45f, 12345.67f, -0.3f,
                          NaN,   INF,    -INF,   0.99999994f, 2.9999998f};
  const float durations[] = {1, 0.3f, 2.5f, 1e-30f, 0.43333337f};
  const int32_t counts[] = {0, 1, -1, 5, 1 << 27, 1 << 28, INT32_MAX, INT32_MIN};
  for (float d : durations)
    for (int32_t start : counts) {
      int32_t carried = start;
      for (float x : clocks) {
        SCOPED_TRACE(::testing::Message() << "clock " << x << ", clip " << d << ", count " << start);
        int32_t fresh = start;
        const float want = wrapped(x, d);
        for (float got : {eng::ClipTime(x, d, true, fresh), eng::ClipTime(x, d, true, carried)}) {
          if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << got;
          } else {
            EXPECT_EQ(bits(got), bits(want)) << got << " against " << want;
          }
        }
      }
    }
}

// A clip laid out in lanes reads, to the bit, as the same clip read
// channel by channel into a plain pose: near and far keys, a rotation
// written as its negative, a key of no length, places and scales, joints
// the clip leaves at a rest pose that is not an identity. So do clips that
// cannot be laid out (steps, splines, several lists of times, a property
// moved twice), read channel by channel into lanes.
TEST(ClipSampler, ALanedClipReadsAsChannelByChannelToTheBit) {
  using eng::Clip;
  constexpr int JOINTS = 7;
  const std::vector<float> times = {0, 0.1f, 0.35f, 0.5f, 0.9f, 1};
  auto turns = [](std::vector<float> degrees, float axisTilt) {
    std::vector<float> v;
    for (float deg : degrees) {
      const eng::Quat q = glm::angleAxis(glm::radians(deg), glm::normalize(glm::vec3(axisTilt, 1, 0.3f)));
      v.insert(v.end(), {q.x, q.y, q.z, q.w});
    }
    return v;
  };
  std::vector<float> flipped = turns({0, 10, 20, 30, 40, 50}, 0.2f);
  for (size_t i = 8; i < 12; ++i) flipped[i] = -flipped[i];  // the third key written as its negative
  std::vector<float> empty = turns({0, 5, 10, 15, 20, 25}, 0);
  for (size_t i = 12; i < 16; ++i) empty[i] = 0;  // a key of no length
  const std::vector<float> places = {0, 0, 0, 1, 2, 3, -1, 0.5f, 2, 4, 4, 4, 0, 0, 1, 0.25f, -3, 7};
  const std::vector<float> scales = {1, 1, 1, 2, 2, 2, 0.5f, 1, 3, 1, 1, 1, 4, 0.25f, 1, 1, 2, 1};
  Clip laned;
  laned.channels = {Channel(1, ChannelPath::Rotation, Interpolation::Linear, times, flipped),
                    Channel(2, ChannelPath::Rotation, Interpolation::Linear, times, turns({0, 90, 180, 170, 20, -60}, 1)),
                    Channel(5, ChannelPath::Rotation, Interpolation::Linear, times, empty),
                    Channel(0, ChannelPath::Translation, Interpolation::Linear, times, places),
                    Channel(6, ChannelPath::Translation, Interpolation::Linear, times, scales),
                    Channel(3, ChannelPath::Scale, Interpolation::Linear, times, scales)};
  Clip mixed = laned;
  mixed.channels[0].interpolation = Interpolation::Step;
  mixed.channels.push_back(Channel(4, ChannelPath::Translation, Interpolation::Linear, {0, 0.5f, 2},
                                   {1, 1, 1, 2, 2, 2, 3, 3, 3}));
  mixed.channels.push_back(Channel(6, ChannelPath::Translation, Interpolation::CubicSpline, {0, 1},
                                   {0, 0, 0, 1, 2, 3, 1, 1, 1, 2, 0, 0, 5, 5, 5, 0, 0, 0}));
  std::vector<eng::JointPose> rest(JOINTS);
  for (int j = 0; j < JOINTS; ++j) {
    rest[static_cast<size_t>(j)].t = {0.1f * static_cast<float>(j), 1, -0.5f};
    rest[static_cast<size_t>(j)].r = glm::angleAxis(0.3f * static_cast<float>(j + 1), glm::normalize(glm::vec3(1, 2, 3)));
    rest[static_cast<size_t>(j)].s = {1, 1.5f, 1};
  }
  std::vector<eng::PoseLanes> restLanes;
  eng::ToLanes(rest, restLanes);
  std::vector<float> clock;
  for (float t = -0.2f; t < 1.2f; t += 0.017f) clock.push_back(t);
  for (float t : {0.35f, 0.1f, 1.0f, 0.0f, 0.5f, 0.95f, 0.05f}) clock.push_back(t);
  for (const Clip* clip : {&laned, &mixed}) {
    const eng::LanedClip lanes = eng::LanedClip::Of(*clip, JOINTS);
    EXPECT_EQ(lanes.laned, clip == &laned);
    std::vector<eng::KeyCursor> cursors(lanes.tracks.times.size());
    std::vector<eng::KeySpan> spans(lanes.tracks.times.size());
    for (float t : clock) {
      std::vector<eng::JointPose> want = rest;
      eng::SampleClip(*clip, t, want.data());
      std::vector<eng::PoseLanes> got(restLanes.size());
      eng::SampleLanes(*clip, lanes, t, cursors.data(), spans.data(), restLanes.data(), got.data());
      for (size_t j = 0; j < JOINTS; ++j) {
        const eng::JointPose g = eng::ReadLane(got.data(), j);
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(g.t[i], want[j].t[i]) << (clip == &laned ? "laned" : "mixed") << ", joint " << j << " at " << t;
          EXPECT_EQ(g.s[i], want[j].s[i]) << (clip == &laned ? "laned" : "mixed") << ", joint " << j << " at " << t;
        }
        for (int i = 0; i < 4; ++i)
          EXPECT_EQ(g.r[i], want[j].r[i]) << (clip == &laned ? "laned" : "mixed") << ", joint " << j << " at " << t;
      }
    }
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
