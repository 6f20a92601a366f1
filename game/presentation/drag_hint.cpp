/*
 * Turns the unscaled time since the last enabling into a sine offset on local x, leaving y and z
 * alone.
 */
#include "game/presentation/drag_hint.h"

#include <cmath>

#include "platform/core/float_math.h"
#include "platform/core/time.h"

void DragHint::Describe(eng::FieldVisitor& v) {
  v("reach", reach);
  v("period", period);
}

void DragHint::OnEnable() { _started = eng::Time::unscaledTime(); }

void DragHint::Update() {
  float t = eng::Time::unscaledTime() - _started;
  // With a period of 1.6, at 0.4 s the sine is 1 and x is 150; a period of 0 or less holds x at 0.
  float swing = period > 0 ? eng::Sin(6.2831853f * t / period) : 0.f;
  eng::Vec3 p = object().localPosition();
  object().SetLocalPosition({reach * swing, p.y, p.z});
}
