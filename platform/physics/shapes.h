// Inside the physics module: every collider is turned into one of two
// world-space shapes, an oriented box or a swept sphere (a capsule; a sphere
// is a capsule whose segment is a point), and tested exactly as that shape.
#pragma once

#include <cstdint>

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
bool IsFinite(const Bounds& b);

// The authored fields a collider's world box is worked out from, besides its
// object's placement (unused ones zero), compared bit for bit.
struct ShapeFields {
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};
  float radius = 0;
  float height = 0;
  int32_t direction = 0;
};
ShapeFields FieldsOf(const Collider& c, ColliderType type);
bool SameFields(const ShapeFields& a, const ShapeFields& b);

bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// `dir` is unit length. A ray that starts inside a shape does not hit it.
bool RayShape(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
              Vec3& normal);

}  // namespace eng::physics
