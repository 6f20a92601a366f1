// The collider and rigid-body behaviours: their authored fields and their
// bookkeeping with the physics module of their engine.
#include "platform/physics/physics.h"

#include "platform/core/engine.h"
#include "platform/physics/shapes.h"

namespace eng {

using namespace physics;

// ---- Colliders ----------------------------------------------------------------------

bool Collider::Overlaps(const Collider& other) const {
  // Both shapes are worked out at the call, not taken from the slots the step keeps.
  return ShapesOverlap(ShapeOf(*this, TypeOf(*this)), ShapeOf(other, TypeOf(other)));
}

// The step does not go through this: it finds a collider's body in its own sorted list of
// registered bodies.
Rigidbody* Collider::attachedRigidbody() const { return object().GetBehaviourInParent<Rigidbody>(); }

void Collider::Describe(FieldVisitor& v) {
  v("isTrigger", isTrigger);
  v("center", center);
}

// Registering twice is harmless. Once a step has filled the grid, a newcomer also joins the late
// list, so rays find it before the next step files it.
void Collider::OnEnable() { object().scene().engine().Module<Physics>().Register(this); }

// Unregistering moves the last collider into the freed slot, so a slot number can change while its
// collider stays enabled.
void Collider::OnDisable() {
  if (auto* physics = object().scene().engine().GetModule<Physics>()) physics->Unregister(this);
}

Bounds BoxCollider::WorldBounds() const { return BoundsOf(BoxShape(*this)); }
bool BoxCollider::RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                               Vec3& normal) const {
  // Physics passes its best distance so far as maxDistance, and reads distance and normal only
  // when this returns true.
  return RayShape(BoxShape(*this), origin, dir, maxDistance, distance, normal);
}
void BoxCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("size", size);
}

Bounds SphereCollider::WorldBounds() const { return BoundsOf(SphereShape(*this)); }
bool SphereCollider::RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                                  Vec3& normal) const {
  return RayShape(SphereShape(*this), origin, dir, maxDistance, distance, normal);
}
void SphereCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("radius", radius);
}

Bounds CapsuleCollider::WorldBounds() const { return BoundsOf(CapsuleShape(*this)); }
bool CapsuleCollider::RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                                   Vec3& normal) const {
  return RayShape(CapsuleShape(*this), origin, dir, maxDistance, distance, normal);
}
void CapsuleCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("radius", radius);
  v("height", height);
  v("direction", direction);
}

// ---- Rigid bodies -------------------------------------------------------------------

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // Sums wait for the next step, which clears them even for a kinematic body. With mass 2 and dt
  // 0.02, a value of 10 adds 0.1 to velocity as Force, 5 as Impulse, 10 as VelocityChange and 0.2
  // as Acceleration.
  switch (mode) {
    case ForceMode::Force: _pendingForce += force; break;
    case ForceMode::Impulse: _pendingImpulse += force; break;
    case ForceMode::VelocityChange: _pendingVelocityChange += force; break;
    case ForceMode::Acceleration: _pendingAcceleration += force; break;
  }
}

void Rigidbody::Describe(FieldVisitor& v) {
  v("mass", mass);
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
}

// A change in the list of bodies makes the next step look up every collider's body again.
void Rigidbody::OnEnable() { object().scene().engine().Module<Physics>().Register(this); }

void Rigidbody::OnDisable() {
  if (auto* physics = object().scene().engine().GetModule<Physics>()) physics->Unregister(this);
}

}  // namespace eng
