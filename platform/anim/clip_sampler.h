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

Vec3 SampleVec3(const ClipChannel& c, float t);
Quat SampleRotation(const ClipChannel& c, float t);
// Writes every channel of `clip` at time `t` into `pose` (one entry per
// joint of the model); joints the clip leaves alone keep what they hold.
void SampleClip(const Clip& clip, float t, JointPose* pose);

}  // namespace eng
