// A character's pose in lanes: its joints' local placements four at a time,
// one joint a lane and each component in four floats of its own, laid out
// for the passes that go over every joint of every character each frame.
// Sampling writes them (clip_sampler.h), blending mixes them whole lanes at
// a time, and the model pass turns them into joint matrices, each a
// separate loop over flat arrays. Joint j is lane j % 4 of group j / 4;
// lanes past a model's last joint hold an identity and are never read out.
//
// The sums are those of the plain forms joint by joint (the same products
// added in the same order), so a pose comes out the same to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/anim/float4.h"
#include "platform/anim/model.h"

namespace eng {

struct PoseLanes {
  Float4 t[3];  // place x, y, z
  Float4 r[4];  // rotation x, y, z, w
  Float4 s[3];  // scale x, y, z
};

// Groups of four lanes a model of `joints` joints needs.
inline size_t LaneGroups(size_t joints) { return (joints + 3) / 4; }

// ---- One joint at a time (for the rare paths and for tests)
JointPose ReadLane(const PoseLanes* pose, size_t joint);
void WriteLane(PoseLanes* pose, size_t joint, const JointPose& p);
// A whole pose in lanes: LaneGroups(joints.size()) groups.
void ToLanes(const std::vector<JointPose>& joints, std::vector<PoseLanes>& out);

// ---- Blending
// `out` becomes `a` blended `w` (0..1) of the way to `b`: places and scales
// straight, rotations the short way round and renormalised. Only in the
// lanes `masks` (one a group; null for every lane) holds: elsewhere `out`
// keeps what it holds. `out` may be `a` or `b`.
void BlendLanes(const PoseLanes* a, const PoseLanes* b, float w, PoseLanes* out, size_t groups,
                const Mask4* masks = nullptr);
// Adds `w` of `sampled`'s difference from `rest` onto `out`, for the joints
// whose `flags` entry is set (null: every joint).
void AddLanes(const PoseLanes* rest, const PoseLanes* sampled, float w, PoseLanes* out, size_t joints,
              const uint8_t* flags);

// ---- Local to model
// What the model pass reads of a skeleton, per joint: parents before children.
struct SkeletonLanes {
  const int* parents = nullptr;         // -1 for a top joint
  const Affine* inverseBind = nullptr;  // from the bind-pose model space into the joint's
  const uint8_t* bindMovesOnly = nullptr;  // inverse bind with no turn or scale: a cheaper product
  const Float4* bindShift = nullptr;       // the inverse bind's place, each entry in all four lanes: three a joint
  size_t joints = 0;
};
// Joint matrices from a pose in lanes: each joint in the model's space into
// `model`, and its skinning matrix (model times inverse bind) into `palette`
// as four columns of three floats, twelve a joint.
void ModelPass(const PoseLanes* locals, const SkeletonLanes& skeleton, Affine* model, float* palette);
// Joint matrices of four characters of one model at once, one character a
// lane: the palette's usual case, for about half the work. The same
// matrices as ModelPass, to the bit; writes only the palettes (one a
// character, each the start of that character's block). `scratch` holds
// the model-space matrices on the way, one a joint.
struct AffineLanes {
  Float4 axis[3][3];  // axis[c][r]: row r of column c, for four characters
  Float4 place[3];
};
void ModelPass4(const PoseLanes* const locals[4], const SkeletonLanes& skeleton, float* const palettes[4],
                AffineLanes* scratch);
// A joint's palette entry from its skinning matrix.
void WritePaletteEntry(const Affine& skin, float* out);

}  // namespace eng
