// Collider shapes in world space, and the exact tests between them: overlaps
// of oriented boxes and swept spheres, and rays against both.
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace eng::physics {
// ---- World shapes -----------------------------------------------------------------
//
// Every collider is turned into one of two world-space shapes: an oriented box,
// or a swept sphere (a capsule; a sphere is a capsule whose segment is a point).


ColliderType TypeOf(const Collider& c) {
  // Callers downcast by this answer with static_cast, so the type handed to ShapeOf, Keep, ReachOf
  // or ProxyBounds has to be the one found for that same collider.
  if (IsA<BoxCollider>(&c)) return ColliderType::Box;
  if (IsA<SphereCollider>(&c)) return ColliderType::Sphere;
  if (IsA<CapsuleCollider>(&c)) return ColliderType::Capsule;
  return ColliderType::Other;
}

static float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

WorldShape BoxShape(const BoxCollider& c) {
  const SceneObject& o = c.object();
  Quat r = o.rotation();
  Vec3 s = o.lossyScale();
  WorldShape w;
  w.kind = ShapeKind::Box;
  // The offset is scaled in the object's own axes first, then rotated, then moved. Keep repeats
  // this order without the position, so a change here has to be made there too.
  w.center = o.position() + r * (s * c.center);
  w.axis[0] = r * RIGHT;
  w.axis[1] = r * UP;
  w.axis[2] = r * FORWARD;
  // The absolute value keeps half extents non-negative under mirrored scale: size 2 with scale -3
  // gives a half extent of 3. The separating-axis and ray tests rely on that.
  w.half = glm::abs(c.size * s) * 0.5f;
  return w;
}

WorldShape SphereShape(const SphereCollider& c) {
  const SceneObject& o = c.object();
  Vec3 s = o.lossyScale();
  WorldShape w;
  w.kind = ShapeKind::Capsule;
  w.center = o.position() + o.rotation() * (s * c.center);
  w.p0 = w.p1 = w.center;
  // Under uneven scale the shape stays a sphere and takes the largest factor: radius 0.5 at scale
  // (1, 2, 3) becomes 1.5.
  w.radius = std::fabs(c.radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
  return w;
}

WorldShape CapsuleShape(const CapsuleCollider& c) {
  const SceneObject& o = c.object();
  Quat r = o.rotation();
  Vec3 s = o.lossyScale();
  // A direction outside 0 to 2 falls back to y, which also keeps the indexing of s and localAxis
  // in range.
  int a = c.direction >= 0 && c.direction <= 2 ? c.direction : 1;
  const Vec3 localAxis[3] = {RIGHT, UP, FORWARD};
  WorldShape w;
  w.kind = ShapeKind::Capsule;
  w.center = o.position() + r * (s * c.center);
  // The two axes across the capsule set its radius; for direction 1 these are z and x.
  w.radius = std::fabs(c.radius) * MaxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
  // Height counts the caps. Height 2 and radius 0.5 give a half height of 1, so the segment ends
  // lie 0.5 from the centre. A height below the diameter is raised to it, which shrinks the
  // segment to a point instead of turning it round.
  float halfHeight = std::max(std::fabs(c.height * s[a]) * 0.5f, w.radius);
  Vec3 along = r * localAxis[a] * (halfHeight - w.radius);
  w.p0 = w.center - along;
  w.p1 = w.center + along;
  return w;
}

// A collider type the module does not know is treated as its world box.
static WorldShape BoundsShape(const Bounds& b) {
  // Kind and axes keep their defaults, a box aligned with the world axes, so centre and half
  // extents are enough.
  WorldShape w;
  w.center = (b.min + b.max) * 0.5f;
  w.half = (b.max - b.min) * 0.5f;
  return w;
}

WorldShape ShapeOf(const Collider& c, ColliderType type) {
  switch (type) {
    case ColliderType::Box: return BoxShape(static_cast<const BoxCollider&>(c));
    case ColliderType::Sphere: return SphereShape(static_cast<const SphereCollider&>(c));
    case ColliderType::Capsule: return CapsuleShape(static_cast<const CapsuleCollider&>(c));
    case ColliderType::Other: break;
  }
  return BoundsShape(c.WorldBounds());
}

Bounds BoundsOf(const WorldShape& w) {
  if (w.kind == ShapeKind::Capsule) {
    Vec3 r{w.radius, w.radius, w.radius};
    return {glm::min(w.p0, w.p1) - r, glm::max(w.p0, w.p1) + r};
  }
  // Each world axis sums what the three box axes contribute to it. Half extents of 1 turned 45
  // degrees about y reach 0.707 + 0.707 = 1.414 along x and z, and still 1 along y.
  Vec3 extent = glm::abs(w.axis[0]) * w.half.x + glm::abs(w.axis[1]) * w.half.y + glm::abs(w.axis[2]) * w.half.z;
  return {w.center - extent, w.center + extent};
}

// The same box as BoundsOf(ShapeOf(...)), without building the whole shape.
Bounds ProxyBounds(const Collider& c, ColliderType type) {
  if (type != ColliderType::Box) return BoundsOf(ShapeOf(c, type));
  const auto& box = static_cast<const BoxCollider&>(c);
  const SceneObject& o = box.object();
  // The columns of the matrix are the rotated box axes. Rotating by matrix can round differently
  // from rotating by quaternion as BoxShape does, which is why Keep stores a separate bounds
  // offset for boxes.
  glm::mat3 m = glm::mat3_cast(o.rotation());
  Vec3 s = o.lossyScale();
  Vec3 center = o.position() + m * (s * box.center);
  Vec3 h = glm::abs(box.size * s) * 0.5f;
  Vec3 extent = glm::abs(m[0]) * h.x + glm::abs(m[1]) * h.y + glm::abs(m[2]) * h.z;
  return {center - extent, center + extent};
}

// ---- Kept shapes -----------------------------------------------------------------
//
// The same operations as BoxShape, SphereShape, CapsuleShape and ProxyBounds,
// split at the object's position: what comes before it is kept.

bool Keep(KeptShape& kept, const Collider& c, ColliderType type, const Quat& r, const Vec3& s,
          const ShapeFields& fields) {
  // Comparing bits rather than values means an unchanged NaN still counts as unchanged and does
  // not force new work on each call.
  if (kept.valid && kept.type == type && std::memcmp(&kept.rotation, &r, sizeof r) == 0 &&
      std::memcmp(&kept.scale, &s, sizeof s) == 0 && SameFields(kept.fields, fields))
    return false;
  kept.valid = true;
  kept.type = type;
  kept.rotation = r;
  kept.scale = s;
  kept.fields = fields;
  WorldShape& w = kept.shape;
  w = WorldShape{};
  switch (type) {
    case ColliderType::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      w.kind = ShapeKind::Box;
      // This is an offset from the object, not a world position; Place and Move add the position.
      w.center = r * (s * box.center);
      w.axis[0] = r * RIGHT;
      w.axis[1] = r * UP;
      w.axis[2] = r * FORWARD;
      w.half = glm::abs(box.size * s) * 0.5f;
      const glm::mat3 m = glm::mat3_cast(r);
      // Worked out with the matrix, as in ProxyBounds, and not copied from the shape's centre, so
      // that the placed box matches ProxyBounds to the last bit.
      kept.boundsOffset = m * (s * box.center);
      const Vec3 h = glm::abs(box.size * s) * 0.5f;
      kept.boundsExtent = glm::abs(m[0]) * h.x + glm::abs(m[1]) * h.y + glm::abs(m[2]) * h.z;
      break;
    }
    case ColliderType::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      w.kind = ShapeKind::Capsule;
      w.center = r * (s * sphere.center);
      w.radius = std::fabs(sphere.radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
      break;
    }
    case ColliderType::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const int a = capsule.direction >= 0 && capsule.direction <= 2 ? capsule.direction : 1;
      const Vec3 localAxis[3] = {RIGHT, UP, FORWARD};
      w.kind = ShapeKind::Capsule;
      w.center = r * (s * capsule.center);
      w.radius = std::fabs(capsule.radius) * MaxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float halfHeight = std::max(std::fabs(capsule.height * s[a]) * 0.5f, w.radius);
      kept.along = r * localAxis[a] * (halfHeight - w.radius);
      break;
    }
    // An unknown type offers just its world box, which cannot be split at the position. Leaving
    // the entry invalid makes the next call start over, and the kept data must not be placed.
    case ColliderType::Other: kept.valid = false; break;
  }
  return true;
}

float ReachOf(const Collider& c, ColliderType type, const Vec3& s) {
  float reach = 0;
  switch (type) {
    case ColliderType::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      // Rotation does not change lengths, so the offset's length plus the half diagonal bounds the
      // box in whatever way it is turned. Size (2, 2, 2) at unit scale with centre (3, 0, 0) gives
      // 3 + 1.732 = 4.732, returned as about 4.738 with the added room.
      reach = Magnitude(s * box.center) + Magnitude(glm::abs(box.size * s) * 0.5f);
      break;
    }
    case ColliderType::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      reach = Magnitude(s * sphere.center) + std::fabs(sphere.radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
      break;
    }
    case ColliderType::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const int a = capsule.direction >= 0 && capsule.direction <= 2 ? capsule.direction : 1;
      const float radius = std::fabs(capsule.radius) * MaxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
      // The farthest point of a capsule from its centre is the tip of a cap, at the same half
      // height that CapsuleShape uses.
      reach = Magnitude(s * capsule.center) + std::max(std::fabs(capsule.height * s[a]) * 0.5f, radius);
      break;
    }
    case ColliderType::Other: break;
  }
  // A little room keeps the rounding of the shape's own sizes inside the ball.
  return reach * 1.001f + 1e-3f;
}

void Place(const KeptShape& kept, const Vec3& position, WorldShape& shape, Bounds& bounds) {
  shape = kept.shape;
  shape.center = position + kept.shape.center;
  if (shape.kind == ShapeKind::Box) {
    // The box comes from boundsOffset, not from shape.center, because the two may differ in their
    // last bits.
    const Vec3 center = position + kept.boundsOffset;
    bounds = {center - kept.boundsExtent, center + kept.boundsExtent};
    return;
  }
  shape.p0 = shape.center - kept.along;
  shape.p1 = shape.center + kept.along;
  bounds = BoundsOf(shape);
}


// ---- Distances and overlaps ---------------------------------------------------------

// Squared distance between segments p1-q1 and p2-q2 (closest points by clamping).
static float SegmentSegmentDistSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
  // Compared with squared lengths, so a segment shorter than about 1e-6 is treated as a point.
  // This also keeps the divisions by a and e away from zero.
  constexpr float TINY = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= TINY && e <= TINY) return glm::dot(r, r);
  if (a <= TINY) {
    t = Clamp01(f / e);
  } else {
    float c = glm::dot(d1, r);
    if (e <= TINY) {
      s = Clamp01(-c / a);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // For parallel segments denom vanishes and many pairs are equally close, so s starts at 0
      // and the clamping of t below corrects it.
      s = denom > TINY ? Clamp01((b * f - c * e) / denom) : 0;
      // The best t for this s. If it leaves 0..1 it is clamped and s is solved again for that end.
      // Example: (0,0,0)-(1,0,0) against (3,1,0)-(3,5,0) gives s = 1 and t = -0.25; t becomes 0, s
      // stays 1, and the squared distance is 4 + 1 = 5.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  Vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(gap, gap);
}

static Vec3 ToBoxFrame(const WorldShape& box, const Vec3& p) {
  Vec3 d = p - box.center;
  // Dotting with the unit axes undoes the box's rotation. Lengths are unchanged, so distances
  // measured in this frame hold in the world.
  return {glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
}

// Squared distance from a point in the box's own frame to the box.
static float PointBoxDistSq(const Vec3& local, const Vec3& half) {
  // Coordinates within the half extent count as zero, so a point inside gives 0. Local (3, 0.5, 0)
  // against half extents of 1 leaves (2, 0, 0), a squared distance of 4.
  Vec3 outside = glm::max(glm::abs(local) - half, Vec3{0, 0, 0});
  return glm::dot(outside, outside);
}

// The distance from a point moving along a line to a box is convex in the
// line parameter, so a golden-section search finds its smallest value.
static float SegmentBoxDistSq(const WorldShape& box, const Vec3& p0, const Vec3& p1) {
  Vec3 a = ToBoxFrame(box, p0), b = ToBoxFrame(box, p1);
  auto at = [&](float t) { return PointBoxDistSq(a + (b - a) * t, box.half); };
  if (a == b) return at(0);
  constexpr float INV_PHI = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - (hi - lo) * INV_PHI, x2 = lo + (hi - lo) * INV_PHI;
  float f1 = at(x1), f2 = at(x2);
  // A zero means the segment touches the box, and nothing can be smaller, so the search stops.
  // Otherwise 40 rounds shrink the interval by 0.618 each, to about 4e-9 of the segment.
  for (int i = 0; i < 40 && f1 > 0 && f2 > 0; ++i) {
    if (f1 < f2) {
      // The golden ratio places the surviving inner point exactly where the next round needs one,
      // so each round evaluates a single new point.
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - (hi - lo) * INV_PHI;
      f1 = at(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + (hi - lo) * INV_PHI;
      f2 = at(x2);
    }
  }
  // The search closes in on the ends without evaluating them, so both are tested here for a
  // minimum that lies at an end.
  return std::min({f1, f2, at(0), at(1)});
}

// Separating-axis test of two oriented boxes: 3 + 3 face axes, 9 edge axes.
static bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  constexpr float PARALLEL_SLACK = 1e-6f;  // keeps near-parallel edge axes from false separations
  float R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::fabs(R[i][j]) + PARALLEL_SLACK;
    }
  Vec3 t = ToBoxFrame(a, b.center);
  for (int i = 0; i < 3; ++i) {
    float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
    // The boxes are apart on this axis when the centre distance exceeds the sum of their projected
    // half widths. Aligned boxes with half extents of 1 separate at distance 3 (3 > 2), while at 2
    // they touch and count as overlapping.
    if (std::fabs(t[i]) > a.half[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
    float d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(d) > ra + b.half[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is the cross product of edge i of a and edge j of b. It is perpendicular to both
      // edges, so those two drop out of the sums. It is not normalised, which is fine because d,
      // ra and rb all scale with its length. For parallel edges it vanishes, and the slack then
      // outweighs rounding in d.
      float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
      float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
      float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(d) > ra + rb) return false;
    }
  }
  return true;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return BoxesOverlap(a, b);
  // From here at least one side is a capsule. Squared values are compared to avoid a root, and
  // equality counts, so shapes that just touch overlap.
  if (a.kind == ShapeKind::Box) return SegmentBoxDistSq(a, b.p0, b.p1) <= b.radius * b.radius;
  if (b.kind == ShapeKind::Box) return SegmentBoxDistSq(b, a.p0, a.p1) <= a.radius * a.radius;
  float reach = a.radius + b.radius;
  return SegmentSegmentDistSq(a.p0, a.p1, b.p0, b.p1) <= reach * reach;
}

// ---- Rays ---------------------------------------------------------------------------
// `dir` is unit length. Rays that start inside a shape do not hit it.

namespace {
struct RayHit {
  float distance = std::numeric_limits<float>::infinity();
  Vec3 normal{0, 0, 0};
  bool Take(float t, const Vec3& n, float maxDistance) {
    // Keeps the nearest hit offered so far; on a tie the earlier one stays. This lets RayCapsule
    // try its parts in turn on one RayHit.
    if (t < 0 || t > maxDistance || t >= distance) return false;
    distance = t;
    normal = n;
    return true;
  }
};
}  // namespace

static bool RayBox(const WorldShape& box, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 o = ToBoxFrame(box, origin);
  // Strict comparisons: an origin exactly on a face is not inside and goes on to be a hit at
  // distance 0.
  if (std::fabs(o.x) < box.half.x && std::fabs(o.y) < box.half.y && std::fabs(o.z) < box.half.z) return false;
  Vec3 d{glm::dot(dir, box.axis[0]), glm::dot(dir, box.axis[1]), glm::dot(dir, box.axis[2])};
  float tNear = 0, tFar = maxDistance;
  int face = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses outright or gets no limit from them;
    // dividing by d[i] would be meaningless.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < -box.half[i] || o[i] > box.half[i]) return false;
      continue;
    }
    float t1 = (-box.half[i] - o[i]) / d[i];
    float t2 = (box.half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last pair of faces to be entered is where the ray meets the box. Equality matters for an
    // origin lying on the entry face, where t1 is 0 and the face must still be recorded.
    if (t1 >= tNear) {
      tNear = t1;
      face = i;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  // No face is recorded when the entries all lie behind the origin, as when starting on the far
  // face, so the normal just opposes the ray. Otherwise it is the face turned against the ray:
  // from (-5, 0, 0) along +x at half extents of 1, the distance is 4 and the normal -x.
  Vec3 normal = face < 0 ? -dir : box.axis[face] * (d[face] > 0 ? -1.f : 1.f);
  return hit.Take(tNear, normal, maxDistance);
}

static void RaySphere(const Vec3& c, float r, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 m = origin - c;
  float b = glm::dot(m, dir);
  float q = glm::dot(m, m) - r * r;
  // The origin is outside and the sphere's centre lies behind it, so the ray cannot reach the
  // sphere.
  if (q > 0 && b > 0) return;
  // With a unit direction the quadratic's leading factor is 1 and drops out. From 5 units away
  // straight at radius 1: b = -5, q = 24, disc = 1, so t = 5 - 1 = 4.
  float disc = b * b - q;
  if (disc < 0) return;
  float t = std::max(-b - std::sqrt(disc), 0.f);
  hit.Take(t, Normalized(origin + dir * t - c), maxDistance);
}

// The side of a capsule: the cylinder between its two cap centres.
static void RayCylinder(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 axis = w.p1 - w.p0;
  float length = Magnitude(axis);
  if (length < 1e-6f) return;
  Vec3 n = axis / length;
  Vec3 m = origin - w.p0;
  // Removing the parts along the axis turns the side into a circle in a plane. The shortened
  // direction is no longer unit length, so the quadratic keeps its factor a.
  Vec3 dPerp = dir - n * glm::dot(dir, n);
  Vec3 mPerp = m - n * glm::dot(m, n);
  float a = glm::dot(dPerp, dPerp);
  if (a < 1e-12f) return;  // along the axis: only the caps can be hit
  float b = glm::dot(mPerp, dPerp);
  float c = glm::dot(mPerp, mPerp) - w.radius * w.radius;
  float disc = b * b - a * c;
  if (disc < 0) return;
  float t = std::max((-b - std::sqrt(disc)) / a, 0.f);
  float along = glm::dot(m + dir * t, n);
  // The quadratic describes an endless cylinder; points past either cap centre belong to the
  // spheres that RayCapsule tests.
  if (along < 0 || along > length) return;
  hit.Take(t, Normalized(mPerp + dPerp * t), maxDistance);
}

static bool RayCapsule(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  // Passing the origin as both ends gives a point-to-segment distance. This check has to come
  // first, since the part tests do not reject an origin inside the capsule.
  if (SegmentSegmentDistSq(origin, origin, w.p0, w.p1) < w.radius * w.radius) return false;
  float before = hit.distance;
  RaySphere(w.p0, w.radius, origin, dir, maxDistance, hit);
  // A sphere, or a capsule no taller than its diameter, has equal ends, and one sphere test covers
  // it.
  if (w.p1 != w.p0) {
    RaySphere(w.p1, w.radius, origin, dir, maxDistance, hit);
    RayCylinder(w, origin, dir, maxDistance, hit);
  }
  return hit.distance < before;
}

bool RayShape(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
              Vec3& normal) {
  RayHit hit;
  bool found = w.kind == ShapeKind::Box ? RayBox(w, origin, dir, maxDistance, hit)
                                        : RayCapsule(w, origin, dir, maxDistance, hit);
  // On a miss the caller's distance and normal are left untouched.
  if (!found) return false;
  distance = hit.distance;
  normal = hit.normal;
  return true;
}

}  // namespace eng::physics
