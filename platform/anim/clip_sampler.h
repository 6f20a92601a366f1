// Reading a clip at a time: each channel's keys interpolated as the file
// says (STEP holds a key, LINEAR blends, rotations along the shorter arc,
// CUBICSPLINE follows its tangents). Before the first key a channel holds
// the first key, after the last the last.
#pragma once

#include "platform/anim/model.h"

namespace eng {

// A state's clock read as a time inside its clip: wrapped into
// 0..duration when looping, held at the ends otherwise.
float ClipTime(float stateTime, float duration, bool loop);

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

}  // namespace eng
