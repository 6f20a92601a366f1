// Reading a clip at a time: each channel's keys interpolated as the file
// says (STEP holds a key, LINEAR blends, rotations along the shorter arc,
// CUBICSPLINE follows its tangents). Before the first key a channel holds
// the first key, after the last the last.
//
// Two forms: channel by channel into a plain pose (SampleClip), and the one
// the animation world runs for every character each frame (SampleLanes),
// which reads a clip prepared once when its model is added (LanedClip) into
// a pose in lanes, and finds its keys from where it found them last time
// (KeyCursor). Both give the same pose to the bit.
#pragma once

#include <vector>

#include "platform/anim/model.h"
#include "platform/anim/pose_lanes.h"

namespace eng {

// A state's clock read as a time inside its clip: wrapped into
// 0..duration when looping (a clock run backwards wraps to the clip's
// end), held at the ends otherwise.
float ClipTime(float stateTime, float duration, bool loop);
// The same, for a clock read again and again: `loops` keeps how many whole
// clips the last reading had gone round (any value is safe, a hint).
float ClipTime(float stateTime, float duration, bool loop, int32_t& loops);

// The key at or before a time and the share of the way to the next one.
// Safe for any floats: k (and k + 1 unless `last`) are keys of a non-empty
// list and u is in 0..1 even for a NaN or infinite time, or NaN key times.
struct KeySpan {
  size_t k = 0;
  float u = 0;
  float dt = 0;
  bool last = false;  // at or past the last key (or before the first): key k alone
};
KeySpan FindSpan(const std::vector<float>& times, float t);

// Where the last reading of one list of key times found its span. A clip
// read a little later (or earlier) than last time finds its span a step
// away instead of by a search; a jump anywhere falls back to the search.
// Any value is safe: a cursor is a hint, checked before it is used.
struct KeyCursor {
  uint32_t k = 0;
};
KeySpan FindSpan(const std::vector<float>& times, float t, KeyCursor& cursor);

Vec3 SampleVec3(const ClipChannel& c, float t);
Quat SampleRotation(const ClipChannel& c, float t);
Vec3 SampleVec3(const ClipChannel& c, const KeySpan& span);
Quat SampleRotation(const ClipChannel& c, const KeySpan& span);
// Writes every channel of `clip` at time `t` into `pose` (one entry per
// joint of the model); joints the clip leaves alone keep what they hold.
void SampleClip(const Clip& clip, float t, JointPose* pose);

// Channels that share their key times (glTF exporters write one time list
// for a whole clip) are grouped once, so a clip finds its place in each
// list of times once a step instead of once a channel.
struct ClipTracks {
  std::vector<const std::vector<float>*> times;  // one per distinct list
  std::vector<uint32_t> channelTrack;            // index into times, per channel
  static ClipTracks Of(const Clip& clip);
};
void SampleClip(const Clip& clip, const ClipTracks& tracks, float t, JointPose* pose);

// ---- Sampling into lanes

// A clip prepared for sampling into lanes, for a model of `joints` joints.
// The usual clip (one list of times, LINEAR keys, each joint's place,
// rotation and scale moved by one channel at most) keeps its keys side by
// side, a key's values for four joints in one Float4, so a key is read for
// four joints at once; any other clip is read channel by channel.
// Channels that name no joint of the model, or hold fewer values than
// their times need, are left out.
struct LanedClip {
  ClipTracks tracks;
  size_t joints = 0;
  std::vector<uint8_t> usable;  // per channel

  // A group of four joints one property of which the clip moves.
  struct Moved {
    uint32_t group = 0;
    Mask4 lanes = {0, 0, 0, 0};
  };
  bool laned = false;
  std::vector<Moved> rotations, places, scales;
  // Per key: each moved rotation group's x y z w, each moved place group's
  // x y z, then each moved scale group's x y z.
  std::vector<Float4> keys;
  size_t keyStride = 0;  // Float4s a key

  static LanedClip Of(const Clip& clip, size_t joints);
};

// Samples `clip` at `t` into `out` (LaneGroups(joints) groups): what the
// clip moves from its keys, every other joint from `rest`. `cursors` holds
// one KeyCursor per track of the clip (lanes.tracks.times), kept from one
// call to the next; `spans` has room for as many spans.
void SampleLanes(const Clip& clip, const LanedClip& lanes, float t, KeyCursor* cursors, KeySpan* spans,
                 const PoseLanes* rest, PoseLanes* out);

}  // namespace eng
