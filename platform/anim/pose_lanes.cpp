#include "platform/anim/pose_lanes.h"

#include <cstring>

namespace eng {

glm::mat4 Affine::Matrix() const {
  glm::mat4 m;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) m[col][row] = c[col][row];
  return m;
}

Affine Affine::Of(const glm::mat4& m) {
  Affine a;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) a.c[col][row] = m[col][row];
  return a;
}

// ---- One joint at a time ------------------------------------------------------------------

JointPose ReadLane(const PoseLanes* pose, size_t joint) {
  const PoseLanes& g = pose[joint / 4];
  const size_t l = joint % 4;
  JointPose p;
  p.t = Vec3(g.t[0][l], g.t[1][l], g.t[2][l]);
  p.r = Quat(g.r[3][l], g.r[0][l], g.r[1][l], g.r[2][l]);
  p.s = Vec3(g.s[0][l], g.s[1][l], g.s[2][l]);
  return p;
}

void WriteLane(PoseLanes* pose, size_t joint, const JointPose& p) {
  PoseLanes& g = pose[joint / 4];
  const size_t l = joint % 4;
  for (int i = 0; i < 3; ++i) g.t[i][l] = p.t[i];
  g.r[0][l] = p.r.x, g.r[1][l] = p.r.y, g.r[2][l] = p.r.z, g.r[3][l] = p.r.w;
  for (int i = 0; i < 3; ++i) g.s[i][l] = p.s[i];
}

void ToLanes(const std::vector<JointPose>& joints, std::vector<PoseLanes>& out) {
  out.assign(LaneGroups(joints.size()), PoseLanes{});
  for (size_t g = 0; g < out.size(); ++g)
    for (size_t l = 0; l < 4; ++l) WriteLane(out.data(), g * 4 + l, JointPose{});
  for (size_t j = 0; j < joints.size(); ++j) WriteLane(out.data(), j, joints[j]);
}

// ---- Blending -----------------------------------------------------------------------------

namespace {

// The short-way blend of two rotations, renormalised: glm's dot products
// (w and x, then y and z, paired) so the lanes match the plain form.
Quat BlendRotation(const Quat& a, Quat b, float w) {
  if (glm::dot(a, b) < 0) b = -b;
  const Quat q = a * (1 - w) + b * w;
  return q * (1.f / std::sqrt(glm::dot(q, q)));
}

void AddPose(const JointPose& rest, const JointPose& sampled, float w, JointPose& base) {
  base.t += (sampled.t - rest.t) * w;
  Quat delta = glm::inverse(rest.r) * sampled.r;
  base.r = glm::normalize(base.r * BlendRotation(IDENTITY, delta, w));
  base.s *= Vec3(1) + (sampled.s / rest.s - Vec3(1)) * w;
}

}  // namespace

void BlendLanes(const PoseLanes* a, const PoseLanes* b, float w, PoseLanes* out, size_t groups, const Mask4* masks) {
  const Float4 W = Splat(w), V = Splat(1 - w), ONE = Splat(1.f);
  const Mask4 ALL = {-1, -1, -1, -1};
  for (size_t g = 0; g < groups; ++g) {
    const PoseLanes& x = a[g];
    const PoseLanes& y = b[g];
    const Mask4 m = masks ? masks[g] : ALL;
    PoseLanes r;
    for (int i = 0; i < 3; ++i) r.t[i] = x.t[i] + (y.t[i] - x.t[i]) * W;
    for (int i = 0; i < 3; ++i) r.s[i] = x.s[i] + (y.s[i] - x.s[i]) * W;
    const Float4 d = (x.r[3] * y.r[3] + x.r[0] * y.r[0]) + (x.r[1] * y.r[1] + x.r[2] * y.r[2]);
    const Mask4 flip = d < Splat(0.f);
    Float4 q[4];
    for (int i = 0; i < 4; ++i) q[i] = x.r[i] * V + Select(flip, -y.r[i], y.r[i]) * W;
    const Float4 inv = ONE / Sqrt((q[3] * q[3] + q[0] * q[0]) + (q[1] * q[1] + q[2] * q[2]));
    for (int i = 0; i < 4; ++i) r.r[i] = q[i] * inv;
    PoseLanes& o = out[g];
    for (int i = 0; i < 3; ++i) o.t[i] = Select(m, r.t[i], o.t[i]);
    for (int i = 0; i < 4; ++i) o.r[i] = Select(m, r.r[i], o.r[i]);
    for (int i = 0; i < 3; ++i) o.s[i] = Select(m, r.s[i], o.s[i]);
  }
}

void AddLanes(const PoseLanes* rest, const PoseLanes* sampled, float w, PoseLanes* out, size_t joints,
              const uint8_t* flags) {
  for (size_t j = 0; j < joints; ++j) {
    if (flags && !flags[j]) continue;
    JointPose p = ReadLane(out, j);
    AddPose(ReadLane(rest, j), ReadLane(sampled, j), w, p);
    WriteLane(out, j, p);
  }
}

// ---- Local to model -----------------------------------------------------------------------

void WritePaletteEntry(const Affine& skin, float* out) {
  // The first three columns go as one four-float store each, the spare lane
  // overwritten by the next column; the last stops at the entry's end, which
  // may be the start of another character's entries.
  std::memcpy(out, &skin.c[0], sizeof(Float4));
  std::memcpy(out + 3, &skin.c[1], sizeof(Float4));
  std::memcpy(out + 6, &skin.c[2], sizeof(Float4));
  std::memcpy(out + 9, &skin.c[3], 3 * sizeof(float));
}

namespace {

// A group's local rotation-and-scale axes, four joints at a time: axis[c][r]
// is row r of column c.
struct AxesLanes {
  Float4 axis[3][3];
};

// Inlined into the passes, which GCC would otherwise call for it.
#define ENG_INLINE inline __attribute__((always_inline))

ENG_INLINE AxesLanes AxesOf(const PoseLanes& p) {
  const Float4 x = p.r[0], y = p.r[1], z = p.r[2], w = p.r[3];
  const Float4 xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y,
               wz = w * z;
  const Float4 ONE = Splat(1.f), TWO = Splat(2.f);
  AxesLanes a;
  a.axis[0][0] = (ONE - TWO * (yy + zz)) * p.s[0];
  a.axis[0][1] = TWO * (xy + wz) * p.s[0];
  a.axis[0][2] = TWO * (xz - wy) * p.s[0];
  a.axis[1][0] = TWO * (xy - wz) * p.s[1];
  a.axis[1][1] = (ONE - TWO * (xx + zz)) * p.s[1];
  a.axis[1][2] = TWO * (yz + wx) * p.s[1];
  a.axis[2][0] = TWO * (xz + wy) * p.s[2];
  a.axis[2][1] = TWO * (yz - wx) * p.s[2];
  a.axis[2][2] = (ONE - TWO * (xx + yy)) * p.s[2];
  return a;
}

// out = a * b for affine transforms (b's columns in a's frame).
inline void Compose(const Affine& a, const Affine& b, Affine& out) {
  for (int col = 0; col < 4; ++col)
    out.c[col] = a.c[0] * b.c[col][0] + a.c[1] * b.c[col][1] + a.c[2] * b.c[col][2] + a.c[3] * b.c[col][3];
}

// One joint of a group: lane L, a constant so each entry is one shuffle away.
template <int L>
inline void PlaceJoint(const AxesLanes& a, const PoseLanes& p, size_t j, const SkeletonLanes& sk, Affine* model,
                       float* palette) {
  Affine m;
  const int parent = sk.parents[j];
  if (parent < 0) {
    for (int c = 0; c < 3; ++c) m.c[c] = Float4{a.axis[c][0][L], a.axis[c][1][L], a.axis[c][2][L], 0};
    m.c[3] = Float4{p.t[0][L], p.t[1][L], p.t[2][L], 1};
  } else {
    // The parent's columns weighed by the local ones' entries (a local
    // axis has no place part, so the parent's place adds only to the place).
    const Affine& up = model[parent];
    const Float4 p0 = up.c[0], p1 = up.c[1], p2 = up.c[2], p3 = up.c[3];
    for (int c = 0; c < 3; ++c)
      m.c[c] = p0 * SplatLane<L>(a.axis[c][0]) + p1 * SplatLane<L>(a.axis[c][1]) + p2 * SplatLane<L>(a.axis[c][2]);
    m.c[3] = p0 * SplatLane<L>(p.t[0]) + p1 * SplatLane<L>(p.t[1]) + p2 * SplatLane<L>(p.t[2]) + p3;
  }
  model[j] = m;
  Affine skin;
  if (sk.bindMovesOnly[j]) {
    // The usual bind pose only shifts: the axes carry over as they are.
    const Float4* b = &sk.bindShift[j * 3];
    skin.c[0] = m.c[0], skin.c[1] = m.c[1], skin.c[2] = m.c[2];
    skin.c[3] = m.c[0] * b[0] + m.c[1] * b[1] + m.c[2] * b[2] + m.c[3];
  } else {
    Compose(m, sk.inverseBind[j], skin);
  }
  WritePaletteEntry(skin, palette + j * 12);
}

}  // namespace

void ModelPass(const PoseLanes* locals, const SkeletonLanes& sk, Affine* model, float* palette) {
  const size_t n = sk.joints;
  for (size_t g = 0, j = 0; j < n; ++g, j += 4) {
    const AxesLanes a = AxesOf(locals[g]);
    PlaceJoint<0>(a, locals[g], j, sk, model, palette);
    if (j + 1 < n) PlaceJoint<1>(a, locals[g], j + 1, sk, model, palette);
    if (j + 2 < n) PlaceJoint<2>(a, locals[g], j + 2, sk, model, palette);
    if (j + 3 < n) PlaceJoint<3>(a, locals[g], j + 3, sk, model, palette);
  }
}

namespace {

// Joint j of four characters whose local poses, one character a lane, are
// in `local`.
ENG_INLINE void PlaceJoint4(const PoseLanes& local, size_t j, const SkeletonLanes& sk, AffineLanes* model,
                            float* const palettes[4]) {
  const AxesLanes a = AxesOf(local);
  AffineLanes& m = model[j];
  const int parent = sk.parents[j];
  if (parent < 0) {
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) m.axis[c][r] = a.axis[c][r];
    for (int r = 0; r < 3; ++r) m.place[r] = local.t[r];
  } else {
    const AffineLanes& up = model[parent];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c)
        m.axis[c][r] = up.axis[0][r] * a.axis[c][0] + up.axis[1][r] * a.axis[c][1] + up.axis[2][r] * a.axis[c][2];
      m.place[r] = up.axis[0][r] * local.t[0] + up.axis[1][r] * local.t[1] + up.axis[2][r] * local.t[2] + up.place[r];
    }
  }
  AffineLanes skin;
  if (sk.bindMovesOnly[j]) {
    const Float4* b = &sk.bindShift[j * 3];
    skin = m;
    for (int r = 0; r < 3; ++r)
      skin.place[r] = m.axis[0][r] * b[0] + m.axis[1][r] * b[1] + m.axis[2][r] * b[2] + m.place[r];
  } else {
    const Affine& b = sk.inverseBind[j];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c)
        skin.axis[c][r] = m.axis[0][r] * b.c[c][0] + m.axis[1][r] * b.c[c][1] + m.axis[2][r] * b.c[c][2] +
                          m.place[r] * b.c[c][3];
      skin.place[r] =
          m.axis[0][r] * b.c[3][0] + m.axis[1][r] * b.c[3][1] + m.axis[2][r] * b.c[3][2] + m.place[r] * b.c[3][3];
    }
  }
  // Each character's twelve floats in order: three transposes of four rows.
  Float4 rows[12] = {skin.axis[0][0], skin.axis[0][1], skin.axis[0][2], skin.axis[1][0],
                     skin.axis[1][1], skin.axis[1][2], skin.axis[2][0], skin.axis[2][1],
                     skin.axis[2][2], skin.place[0],   skin.place[1],   skin.place[2]};
  for (int i = 0; i < 12; i += 4) {
    Transpose(rows[i], rows[i + 1], rows[i + 2], rows[i + 3]);
    for (int c = 0; c < 4; ++c) std::memcpy(palettes[c] + j * 12 + static_cast<size_t>(i), &rows[i + c], sizeof(Float4));
  }
}

template <size_t N>
ENG_INLINE void TurnRows(const PoseLanes* const locals[4], size_t g, Float4 (PoseLanes::*component)[N], PoseLanes* byJoint) {
  for (size_t i = 0; i < N; ++i) {
    Float4 rows[4];
    for (int c = 0; c < 4; ++c) rows[c] = (locals[c][g].*component)[i];
    Transpose(rows[0], rows[1], rows[2], rows[3]);
    for (int l = 0; l < 4; ++l) (byJoint[l].*component)[i] = rows[l];
  }
}

}  // namespace

void ModelPass4(const PoseLanes* const locals[4], const SkeletonLanes& sk, float* const palettes[4],
                AffineLanes* scratch) {
  const size_t n = sk.joints;
  float* const out[4] = {palettes[0], palettes[1], palettes[2], palettes[3]};
  for (size_t g = 0, j = 0; j < n; ++g, j += 4) {
    // Four joints of four characters: each component's rows turned into
    // one row a joint, one character a lane.
    PoseLanes byJoint[4];
    TurnRows(locals, g, &PoseLanes::t, byJoint);
    TurnRows(locals, g, &PoseLanes::r, byJoint);
    TurnRows(locals, g, &PoseLanes::s, byJoint);
    for (size_t l = 0; l < 4 && j + l < n; ++l) PlaceJoint4(byJoint[l], j + l, sk, scratch, out);
  }
}

}  // namespace eng
