/*
 * Each frame casts a ray down from the parent, puts the shadow where it hits, and scales and fades
 * it from the values that Start recorded.
 */
#include "game/presentation/ground_shadow.h"

#include <algorithm>

#include "platform/core/layers.h"
#include "platform/physics/physics.h"

void GroundShadow::Describe(eng::FieldVisitor& v) { v("halfAtHeight", halfAtHeight); }

void GroundShadow::Start() {
  _scale = object().localScale();
  _groundMask = eng::Layers::GetMask("Ground");
  if (auto* r = object().GetBehaviour<eng::Renderer>()) {
    _material = r->material();  // this shadow's own, so fading it leaves the others be
    if (_material) _alpha = _material->color.a;
  }
}

void GroundShadow::LateUpdate() {
  eng::SceneObject* owner = object().parent();
  if (!owner) return;
  eng::Vec3 above = owner->position();
  eng::RaycastHit hit;
  // Starting 0.5 higher lets a parent standing at road level still hit. On a miss the shadow stays
  // as it was.
  if (!eng::Physics::Raycast(above + eng::UP * 0.5f, -eng::UP, hit, PROBE_LENGTH, _groundMask)) return;
  float height = std::max(0.f, above.y - hit.point.y);
  // Height 0 gives 1, height 3 gives 0.5 and height 9 gives 0.25.
  float k = halfAtHeight / (halfAtHeight + height);
  object().SetPosition({above.x, hit.point.y + LIFT, above.z});
  // Scales the size from Start, not the current one, so the shrinking does not build up over
  // frames.
  object().SetLocalScale(_scale * k);
  if (_material) _material->color.a = _alpha * k;
}
