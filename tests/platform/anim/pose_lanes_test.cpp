// Poses in lanes of four joints, blended whole lanes at a time and turned
// into joint matrices one character or four at a time: every form must give
// the plain joint-by-joint sums to the bit, so a character looks and acts
// the same however its pose was worked out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/pose_lanes.h"

namespace {

// Repeatable numbers in -1..1.
struct Numbers {
  uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.f - 1.f;
  }
  eng::Quat Turn() { return glm::normalize(eng::Quat(Next(), Next(), Next(), Next())); }
  eng::JointPose Pose(bool scaled) {
    eng::JointPose p;
    p.t = {Next(), Next() * 2, Next()};
    p.r = Turn();
    if (scaled) p.s = {1 + 0.5f * Next(), 1 + 0.5f * Next(), 1 + 0.5f * Next()};
    return p;
  }
};

// A skeleton of two top joints with chains below them, some inverse binds
// that only shift and some that turn and scale.
struct Skeleton {
  static constexpr size_t JOINTS = 11;
  std::vector<int> parents = {-1, 0, 1, 2, 0, 4, -1, 6, 7, 3, 8};
  std::vector<eng::Affine> inverseBind;
  std::vector<uint8_t> bindMovesOnly;
  std::vector<eng::Float4> bindShift;
  Skeleton() {
    for (size_t j = 0; j < JOINTS; ++j) {
      glm::mat4 b = glm::translate(glm::mat4(1), glm::vec3(0.1f * static_cast<float>(j), -1, 0.5f));
      const bool turned = j % 3 == 2;
      if (turned) b = glm::scale(glm::rotate(b, 0.4f * static_cast<float>(j), glm::vec3(0, 1, 1)), glm::vec3(1.5f));
      inverseBind.push_back(eng::Affine::Of(b));
      bindMovesOnly.push_back(turned ? 0 : 1);
      for (int row = 0; row < 3; ++row) bindShift.push_back(eng::Splat(b[3][row]));
    }
  }
  eng::SkeletonLanes Lanes() const {
    return {parents.data(), inverseBind.data(), bindMovesOnly.data(), bindShift.data(), JOINTS};
  }
};

TEST(PoseLanes, FourCharactersAtOnceGiveTheOneCharacterPaletteToTheBit) {
  const Skeleton skeleton;
  Numbers n;
  std::vector<eng::PoseLanes> poses[4];
  for (int c = 0; c < 4; ++c) {
    std::vector<eng::JointPose> joints;
    for (size_t j = 0; j < Skeleton::JOINTS; ++j) joints.push_back(n.Pose(c % 2 == 1));
    eng::ToLanes(joints, poses[c]);
  }
  // The four characters' entries side by side in one palette, as the world keeps them.
  const size_t stride = Skeleton::JOINTS * 12;
  std::vector<float> byFour(4 * stride, -7.f), byOne(4 * stride + 1, -7.f);
  const eng::PoseLanes* locals[4] = {poses[0].data(), poses[1].data(), poses[2].data(), poses[3].data()};
  float* palettes[4] = {&byFour[0], &byFour[stride], &byFour[2 * stride], &byFour[3 * stride]};
  std::vector<eng::AffineLanes> scratch(Skeleton::JOINTS);
  eng::ModelPass4(locals, skeleton.Lanes(), palettes, scratch.data());
  std::vector<eng::Affine> model(Skeleton::JOINTS);
  for (int c = 3; c >= 0; --c)  // last first: no character's entries spill into the next one's
    eng::ModelPass(poses[c].data(), skeleton.Lanes(), model.data(), &byOne[static_cast<size_t>(c) * stride]);
  for (size_t i = 0; i < 4 * stride; ++i)
    EXPECT_EQ(byFour[i], byOne[i]) << "character " << i / stride << ", joint " << i % stride / 12 << ", float "
                                   << i % 12;
  EXPECT_EQ(byOne[4 * stride], -7.f) << "nothing written past the last entry";

  // The one-character pass's model matrices are the joints' placements.
  for (size_t j = 0; j < Skeleton::JOINTS; ++j) {
    glm::mat4 want(1);
    for (int k = static_cast<int>(j); k >= 0; k = skeleton.parents[static_cast<size_t>(k)]) {
      const eng::JointPose p = eng::ReadLane(poses[0].data(), static_cast<size_t>(k));
      want = glm::translate(glm::mat4(1), p.t) * glm::mat4_cast(p.r) * glm::scale(glm::mat4(1), p.s) * want;
    }
    const glm::mat4 got = model[j].Matrix();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col][row], want[col][row], 1e-4f) << "joint " << j;
  }
}

// The plain blend of one joint: places and scales straight, the rotation
// the short way round and renormalised (glm's forms).
eng::JointPose PlainBlend(const eng::JointPose& a, const eng::JointPose& b, float w) {
  eng::JointPose out;
  out.t = a.t + (b.t - a.t) * w;
  eng::Quat to = b.r;
  if (glm::dot(a.r, to) < 0) to = -to;
  const eng::Quat q = a.r * (1 - w) + to * w;
  out.r = q * (1.f / std::sqrt(glm::dot(q, q)));
  out.s = a.s + (b.s - a.s) * w;
  return out;
}

TEST(PoseLanes, BlendingInLanesIsThePlainBlendToTheBitInTheMaskedLanesOnly) {
  constexpr size_t JOINTS = 10;
  Numbers n;
  std::vector<eng::JointPose> a, b;
  for (size_t j = 0; j < JOINTS; ++j) {
    a.push_back(n.Pose(true));
    b.push_back(n.Pose(j % 2 == 0));
  }
  b[3].r = -a[3].r;  // the same rotation written as its negative
  std::vector<eng::PoseLanes> la, lb;
  eng::ToLanes(a, la);
  eng::ToLanes(b, lb);
  const uint8_t flags[JOINTS] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
  const eng::Mask4 masks[3] = {eng::LaneMask(flags, 4), eng::LaneMask(flags + 4, 4), eng::LaneMask(flags + 8, 2)};
  for (float w : {0.f, 0.25f, 0.6f, 1.f}) {
    std::vector<eng::PoseLanes> out = la;
    eng::BlendLanes(out.data(), lb.data(), w, out.data(), out.size(), masks);
    for (size_t j = 0; j < JOINTS; ++j) {
      const eng::JointPose want = flags[j] ? PlainBlend(a[j], b[j], w) : a[j];
      const eng::JointPose got = eng::ReadLane(out.data(), j);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got.t[i], want.t[i]) << "joint " << j << ", weight " << w;
        EXPECT_EQ(got.s[i], want.s[i]) << "joint " << j << ", weight " << w;
      }
      for (int i = 0; i < 4; ++i) EXPECT_EQ(got.r[i], want.r[i]) << "joint " << j << ", weight " << w;
    }
  }
}

}  // namespace
