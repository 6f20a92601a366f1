// Inside the physics module: every collider is turned into one of two
// world-space shapes, an oriented box or a swept sphere (a capsule; a sphere
// is a capsule whose segment is a point), and tested exactly as that shape.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/physics/physics.h"

namespace eng::physics {

enum class ShapeKind : uint8_t { Box, Capsule };

struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0, 0, 0};
  Vec3 axis[3] = {RIGHT, UP, FORWARD};  // box axes, unit length
  Vec3 half{0, 0, 0};                      // box half extents
  Vec3 p0{0, 0, 0}, p1{0, 0, 0};           // capsule segment
  float radius = 0;
};

enum class ColliderType : uint8_t { Box, Sphere, Capsule, Other };
ColliderType TypeOf(const Collider& c);

WorldShape BoxShape(const BoxCollider& c);
WorldShape SphereShape(const SphereCollider& c);
WorldShape CapsuleShape(const CapsuleCollider& c);
// A collider type the module does not know is treated as its world box.
WorldShape ShapeOf(const Collider& c, ColliderType type);

Bounds BoundsOf(const WorldShape& w);
// The same box as BoundsOf(ShapeOf(...)), without building the whole shape.
Bounds ProxyBounds(const Collider& c, ColliderType type);
// No infinity or NaN in it: v - v is 0 for a finite sum v and NaN otherwise
// (coordinates so huge that their sum overflows count as not finite too).
inline bool IsFinite(const Bounds& b) {
  const float v = (b.min.x + b.min.y + b.min.z) + (b.max.x + b.max.y + b.max.z);
  return v - v == 0;
}
inline bool IsFinite(const Vec3& p, float r) {
  const float v = (p.x + p.y + p.z) + r;
  return v - v == 0;
}

// The authored fields a collider's world box is worked out from, besides its
// object's placement (unused ones zero), compared bit for bit.
struct ShapeFields {
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};
  float radius = 0;
  float height = 0;
  int32_t direction = 0;
};
// Both read every step for every collider: inline.
inline ShapeFields FieldsOf(const Collider& c, ColliderType type) {
  ShapeFields f;
  f.center = c.center;
  switch (type) {
    case ColliderType::Box: f.size = static_cast<const BoxCollider&>(c).size; break;
    case ColliderType::Sphere: f.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ColliderType::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      f.radius = capsule.radius;
      f.height = capsule.height;
      f.direction = capsule.direction;
      break;
    }
    case ColliderType::Other: break;
  }
  return f;
}
// Bit for bit: -0 and 0 (or two NaNs) are not the same input.
inline bool SameFields(const ShapeFields& a, const ShapeFields& b) {
  static_assert(sizeof(ShapeFields) == 9 * sizeof(float), "no padding to compare");
  return std::memcmp(&a, &b, sizeof a) == 0;
}
// SameFields(f, FieldsOf(c, type)) without gathering the fields first.
inline bool FieldsStill(const ShapeFields& f, const Collider& c, ColliderType type) {
  if (std::memcmp(&f.center, &c.center, sizeof f.center) != 0) return false;
  switch (type) {
    case ColliderType::Box: return std::memcmp(&f.size, &static_cast<const BoxCollider&>(c).size, sizeof f.size) == 0;
    case ColliderType::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      return std::memcmp(&f.radius, &sphere.radius, sizeof f.radius) == 0;
    }
    case ColliderType::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      return std::memcmp(&f.radius, &capsule.radius, sizeof f.radius) == 0 &&
             std::memcmp(&f.height, &capsule.height, sizeof f.height) == 0 && f.direction == capsule.direction;
    }
    case ColliderType::Other: break;
  }
  return true;
}

// A collider's shape worked out up to where its object stands: everything
// that stays the same while the object only moves (its rotation, scale and
// the collider's fields as they were). Placing it at a position gives the
// same shape and box, bit for bit, as working them out from the start.
struct KeptShape {
  bool valid = false;
  ColliderType type = ColliderType::Other;
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  ShapeFields fields;
  WorldShape shape;          // centred on the offset from the object's position
  Vec3 along{0, 0, 0};       // a capsule's half segment
  Vec3 boundsOffset{0, 0, 0};  // a box's box, as ProxyBounds works it out
  Vec3 boundsExtent{0, 0, 0};
};
// Works the kept shape out again unless rotation, scale and fields are the
// ones it was worked out from; true when it did. Box, Sphere and Capsule only.
bool Keep(KeptShape& kept, const Collider& c, ColliderType type, const Quat& rotation, const Vec3& scale,
          const ShapeFields& fields);
// How far from its object's position the shape reaches at most, whatever
// the object's rotation (with room for rounding). Box, Sphere and Capsule only.
float ReachOf(const Collider& c, ColliderType type, const Vec3& scale);
// The kept shape at `position` (the object's world position), and its box.
void Place(const KeptShape& kept, const Vec3& position, WorldShape& shape, Bounds& bounds);
// Place for a shape last placed from the same kept shape: only what the
// position changes is written.
inline void Move(const KeptShape& kept, const Vec3& position, WorldShape& shape, Bounds& bounds) {
  shape.center = position + kept.shape.center;
  if (shape.kind == ShapeKind::Box) {
    const Vec3 center = position + kept.boundsOffset;
    bounds = {center - kept.boundsExtent, center + kept.boundsExtent};
    return;
  }
  shape.p0 = shape.center - kept.along;
  shape.p1 = shape.center + kept.along;
  const Vec3 r{shape.radius, shape.radius, shape.radius};
  bounds = {glm::min(shape.p0, shape.p1) - r, glm::max(shape.p0, shape.p1) + r};
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// `dir` is unit length. A ray that starts inside a shape does not hit it.
bool RayShape(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
              Vec3& normal);

}  // namespace eng::physics
