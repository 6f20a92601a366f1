// Physics: colliders, rigid bodies, contacts and raycasts.
//
// Contacts are found once per physics step (fixed 0.02 s of game time) and
// delivered after the step, to every behaviour on the objects of both
// colliders: OnTriggerEnter / OnTriggerExit when either side is a trigger,
// OnCollisionEnter when both are solid. As in engines of this kind, a pair is
// only considered when at least one side has a rigid body (on its object or a
// parent); two static colliders never report each other.
//
// Rigid bodies integrate velocity and gravity each step; forces queued with
// AddForce apply at the next step (Force: f*dt/m, Impulse: f/m,
// VelocityChange: f, Acceleration: f*dt). Solid contacts are reported, not
// resolved: the game moves its characters by writing positions.
//
// The broad phase buckets colliders along z (the worlds it is made for are
// long and thin along z), so a step costs about linear time in the number of
// colliders. Layers are the engine's named layer table (platform/core/layers.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/engine_module.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace eng {

class Rigidbody;

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
};

// ---- Colliders ------------------------------------------------------------------------

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // local offset of the shape

  // World-space box around the shape.
  virtual Bounds WorldBounds() const = 0;
  // Exact overlap test against another collider (shapes are treated as
  // oriented by their object; capsules and spheres exactly, boxes as OBBs).
  virtual bool Overlaps(const Collider& other) const;
  // Ray against this shape: distance along the unit direction, or false.
  // A ray that starts inside the shape does not hit it (one on its surface does).
  virtual bool RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                            Vec3& normal) const = 0;
  // The rigid body on this object or the nearest parent, if any.
  Rigidbody* attachedRigidbody() const;
  void Describe(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  // Where the physics module keeps this collider; a copy carries a stale
  // value, which the module tells apart by checking its own slot.
  int _registrySlot = -1;
};

class BoxCollider : public BehaviourOf<BoxCollider, Collider> {
 public:
  Vec3 size{1, 1, 1};
  Bounds WorldBounds() const override;
  bool RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                    Vec3& normal) const override;
  void Describe(FieldVisitor& v) override;
};

class SphereCollider : public BehaviourOf<SphereCollider, Collider> {
 public:
  float radius = 0.5f;
  Bounds WorldBounds() const override;
  bool RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                    Vec3& normal) const override;
  void Describe(FieldVisitor& v) override;
};

// Upright along the object's local y unless direction says otherwise (0 x, 1 y, 2 z).
class CapsuleCollider : public BehaviourOf<CapsuleCollider, Collider> {
 public:
  float radius = 0.5f;
  float height = 2.f;
  int32_t direction = 1;
  Bounds WorldBounds() const override;
  bool RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                    Vec3& normal) const override;
  void Describe(FieldVisitor& v) override;
};

// ---- Rigid bodies ------------------------------------------------------------------

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public BehaviourOf<Rigidbody> {
 public:
  Vec3 velocity{0, 0, 0};
  float mass = 1.f;
  bool useGravity = true;
  // Kinematic bodies are moved only by the game; forces and gravity ignore them.
  bool isKinematic = false;

  // Queued; applied at the next physics step.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void Describe(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  Vec3 _pendingForce{0, 0, 0};          // Force: scaled by dt / mass
  Vec3 _pendingAcceleration{0, 0, 0};   // Acceleration: scaled by dt
  Vec3 _pendingImpulse{0, 0, 0};        // Impulse: divided by mass
  Vec3 _pendingVelocityChange{0, 0, 0}; // VelocityChange: as is
  int _registrySlot = -1;               // as Collider::_registrySlot
};

// ---- Queries and the step --------------------------------------------------------------

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  SceneObject* object() const { return collider ? &collider->object() : nullptr; }
};

class Physics : public EngineModule {
 public:
  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The physics module of the current engine (made on first use).
  static Physics& Get();
  // This engine's pull on bodies that use gravity (units per second squared).
  Vec3 gravity{0, -9.81f, 0};

  // Closest hit along `direction` within maxDistance; layerMask is a bit mask
  // of layers (Layers::GetMask), ALL for every layer. Triggers are hit too.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask = Layers::ALL);

  void FixedStep(float dt) override;

  // Bookkeeping by the colliders and bodies themselves.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  size_t ColliderCount() const;

 private:
  struct Impl;
  Impl* _impl;
};

}  // namespace eng
