#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace eng {

Vec3 Physics::gravity{0, -9.81f, 0};

// ---- Layers -------------------------------------------------------------------------

namespace {
constexpr int LAYER_COUNT = 32;

const char* LayerNameAt(int layer) {
  switch (layer) {
    case 0: return "Default";
    case 8: return "Ground";
    case 9: return "Player";
    case 10: return "Enemy";
    case 11: return "People";
    case 12: return "UI";
    default: return "";
  }
}

bool InMask(int layer, int mask) {
  if (mask == Layers::kAll) return true;
  if (layer < 0 || layer >= LAYER_COUNT) return false;
  return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < LAYER_COUNT; ++i)
    if (name == LayerNameAt(i)) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= LAYER_COUNT) return "";
  return LayerNameAt(layer);
}

int Layers::GetMask(std::string_view name) {
  int layer = NameToLayer(name);
  return layer < 0 ? 0 : static_cast<int>(1u << layer);
}

// ---- World shapes -----------------------------------------------------------------
//
// Every collider is turned into one of two world-space shapes: an oriented box,
// or a swept sphere (a capsule; a sphere is a capsule whose segment is a point).

namespace {

enum class ShapeKind : uint8_t { Box, Capsule };

struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0, 0, 0};
  Vec3 axis[3] = {kRight, kUp, kForward};  // box axes, unit length
  Vec3 half{0, 0, 0};                      // box half extents
  Vec3 p0{0, 0, 0}, p1{0, 0, 0};           // capsule segment
  float radius = 0;
};

enum class ColliderType : uint8_t { Box, Sphere, Capsule, Other };

ColliderType TypeOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return ColliderType::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return ColliderType::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return ColliderType::Capsule;
  return ColliderType::Other;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

WorldShape BoxShape(const BoxCollider& c) {
  const SceneObject& o = c.object();
  Quat r = o.rotation();
  Vec3 s = o.lossyScale();
  WorldShape w;
  w.kind = ShapeKind::Box;
  w.center = o.position() + r * (s * c.center);
  w.axis[0] = r * kRight;
  w.axis[1] = r * kUp;
  w.axis[2] = r * kForward;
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
  w.radius = std::fabs(c.radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
  return w;
}

WorldShape CapsuleShape(const CapsuleCollider& c) {
  const SceneObject& o = c.object();
  Quat r = o.rotation();
  Vec3 s = o.lossyScale();
  int a = c.direction >= 0 && c.direction <= 2 ? c.direction : 1;
  const Vec3 localAxis[3] = {kRight, kUp, kForward};
  WorldShape w;
  w.kind = ShapeKind::Capsule;
  w.center = o.position() + r * (s * c.center);
  w.radius = std::fabs(c.radius) * MaxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
  float halfHeight = std::max(std::fabs(c.height * s[a]) * 0.5f, w.radius);
  Vec3 along = r * localAxis[a] * (halfHeight - w.radius);
  w.p0 = w.center - along;
  w.p1 = w.center + along;
  return w;
}

// A collider type the module does not know is treated as its world box.
WorldShape BoundsShape(const Bounds& b) {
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
  Vec3 extent = glm::abs(w.axis[0]) * w.half.x + glm::abs(w.axis[1]) * w.half.y + glm::abs(w.axis[2]) * w.half.z;
  return {w.center - extent, w.center + extent};
}

// The same box as BoundsOf(ShapeOf(...)), without building the whole shape.
Bounds ProxyBounds(const Collider& c, ColliderType type) {
  if (type != ColliderType::Box) return BoundsOf(ShapeOf(c, type));
  const auto& box = static_cast<const BoxCollider&>(c);
  const SceneObject& o = box.object();
  glm::mat3 m = glm::mat3_cast(o.rotation());
  Vec3 s = o.lossyScale();
  Vec3 center = o.position() + m * (s * box.center);
  Vec3 h = glm::abs(box.size * s) * 0.5f;
  Vec3 extent = glm::abs(m[0]) * h.x + glm::abs(m[1]) * h.y + glm::abs(m[2]) * h.z;
  return {center - extent, center + extent};
}

bool IsFinite(const Bounds& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
         std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// ---- Distances and overlaps ---------------------------------------------------------

// Squared distance between segments p1-q1 and p2-q2 (closest points by clamping).
float SegmentSegmentDistSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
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
      s = denom > TINY ? Clamp01((b * f - c * e) / denom) : 0;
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

Vec3 ToBoxFrame(const WorldShape& box, const Vec3& p) {
  Vec3 d = p - box.center;
  return {glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
}

// Squared distance from a point in the box's own frame to the box.
float PointBoxDistSq(const Vec3& local, const Vec3& half) {
  Vec3 outside = glm::max(glm::abs(local) - half, Vec3{0, 0, 0});
  return glm::dot(outside, outside);
}

// The distance from a point moving along a line to a box is convex in the
// line parameter, so a golden-section search finds its smallest value.
float SegmentBoxDistSq(const WorldShape& box, const Vec3& p0, const Vec3& p1) {
  Vec3 a = ToBoxFrame(box, p0), b = ToBoxFrame(box, p1);
  auto at = [&](float t) { return PointBoxDistSq(a + (b - a) * t, box.half); };
  if (a == b) return at(0);
  constexpr float INV_PHI = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - (hi - lo) * INV_PHI, x2 = lo + (hi - lo) * INV_PHI;
  float f1 = at(x1), f2 = at(x2);
  for (int i = 0; i < 40 && f1 > 0 && f2 > 0; ++i) {
    if (f1 < f2) {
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
  return std::min({f1, f2, at(0), at(1)});
}

// Separating-axis test of two oriented boxes: 3 + 3 face axes, 9 edge axes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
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
  if (a.kind == ShapeKind::Box) return SegmentBoxDistSq(a, b.p0, b.p1) <= b.radius * b.radius;
  if (b.kind == ShapeKind::Box) return SegmentBoxDistSq(b, a.p0, a.p1) <= a.radius * a.radius;
  float reach = a.radius + b.radius;
  return SegmentSegmentDistSq(a.p0, a.p1, b.p0, b.p1) <= reach * reach;
}

// ---- Rays ---------------------------------------------------------------------------
// `dir` is unit length. Rays that start inside a shape do not hit it.

struct RayHit {
  float distance = std::numeric_limits<float>::infinity();
  Vec3 normal{0, 0, 0};
  bool Take(float t, const Vec3& n, float maxDistance) {
    if (t < 0 || t > maxDistance || t >= distance) return false;
    distance = t;
    normal = n;
    return true;
  }
};

bool RayBox(const WorldShape& box, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 o = ToBoxFrame(box, origin);
  if (std::fabs(o.x) < box.half.x && std::fabs(o.y) < box.half.y && std::fabs(o.z) < box.half.z) return false;
  Vec3 d{glm::dot(dir, box.axis[0]), glm::dot(dir, box.axis[1]), glm::dot(dir, box.axis[2])};
  float tNear = 0, tFar = maxDistance;
  int face = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < -box.half[i] || o[i] > box.half[i]) return false;
      continue;
    }
    float t1 = (-box.half[i] - o[i]) / d[i];
    float t2 = (box.half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 >= tNear) {
      tNear = t1;
      face = i;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  Vec3 normal = face < 0 ? -dir : box.axis[face] * (d[face] > 0 ? -1.f : 1.f);
  return hit.Take(tNear, normal, maxDistance);
}

void RaySphere(const Vec3& c, float r, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 m = origin - c;
  float b = glm::dot(m, dir);
  float q = glm::dot(m, m) - r * r;
  if (q > 0 && b > 0) return;
  float disc = b * b - q;
  if (disc < 0) return;
  float t = std::max(-b - std::sqrt(disc), 0.f);
  hit.Take(t, Normalized(origin + dir * t - c), maxDistance);
}

// The side of a capsule: the cylinder between its two cap centres.
void RayCylinder(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  Vec3 axis = w.p1 - w.p0;
  float length = Magnitude(axis);
  if (length < 1e-6f) return;
  Vec3 n = axis / length;
  Vec3 m = origin - w.p0;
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
  if (along < 0 || along > length) return;
  hit.Take(t, Normalized(mPerp + dPerp * t), maxDistance);
}

bool RayCapsule(const WorldShape& w, const Vec3& origin, const Vec3& dir, float maxDistance, RayHit& hit) {
  if (SegmentSegmentDistSq(origin, origin, w.p0, w.p1) < w.radius * w.radius) return false;
  float before = hit.distance;
  RaySphere(w.p0, w.radius, origin, dir, maxDistance, hit);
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
  if (!found) return false;
  distance = hit.distance;
  normal = hit.normal;
  return true;
}

}  // namespace

// ---- Colliders ----------------------------------------------------------------------

bool Collider::Overlaps(const Collider& other) const {
  return ShapesOverlap(ShapeOf(*this, TypeOf(*this)), ShapeOf(other, TypeOf(other)));
}

Rigidbody* Collider::attachedRigidbody() const { return object().GetBehaviourInParent<Rigidbody>(); }

void Collider::Describe(FieldVisitor& v) {
  v("isTrigger", isTrigger);
  v("center", center);
}

void Collider::OnEnable() {
  if (Engine::HasCurrent()) Physics::Get().Register(this);
}

void Collider::OnDisable() {
  if (!Engine::HasCurrent()) return;
  if (auto* physics = Engine::Current().GetModule<Physics>()) physics->Unregister(this);
}

Bounds BoxCollider::WorldBounds() const { return BoundsOf(BoxShape(*this)); }
bool BoxCollider::RaycastShape(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                               Vec3& normal) const {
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

void Rigidbody::OnEnable() {
  if (Engine::HasCurrent()) Physics::Get().Register(this);
}

void Rigidbody::OnDisable() {
  if (!Engine::HasCurrent()) return;
  if (auto* physics = Engine::Current().GetModule<Physics>()) physics->Unregister(this);
}

// ---- The module ---------------------------------------------------------------------

namespace {

// Road-sized buckets: a rider and the things it can touch share one or two.
constexpr float BUCKET_SIZE = 8.f;
// A scene spread over a huge z range gets wider buckets rather than millions.
constexpr int MAX_BUCKETS = 8192;
// Below this a mass would blow velocities up to infinity.
constexpr float MIN_MASS = 1e-7f;

bool IdLess(const Id& a, const Id& b) { return a.index != b.index ? a.index < b.index : a.gen < b.gen; }

enum class ContactKind : uint8_t { Trigger, Collision };

struct ContactPair {
  Id a, b;  // a before b in IdLess order
  ContactKind kind;
};

bool PairLess(const ContactPair& x, const ContactPair& y) {
  if (!(x.a == y.a)) return IdLess(x.a, y.a);
  if (!(x.b == y.b)) return IdLess(x.b, y.b);
  return x.kind < y.kind;
}

// The colliders of one step, kept small: the step walks all of them several
// times, and only the few whose boxes meet need their exact shape.
struct Proxy {
  Collider* collider;
  Id id;
  Bounds bounds;
  int body;  // index into the step's bodies, -1 for a static collider
  int firstBucket, lastBucket;
  ColliderType type;
  bool trigger;
};

// Colliders sorted into slices of z (a collider goes into every slice it spans),
// stored flat: bucket k holds items[start[k] .. start[k + 1]).
struct BucketGrid {
  bool valid = false;  // false until the first step, or after too much has changed
  float zMin = 0, zMax = 0;
  float size = BUCKET_SIZE;
  int count = 0;
  std::vector<int> start;
  std::vector<int> items;

  int BucketOf(float z) const {
    float f = (z - zMin) / size;
    if (!(f > 0)) return 0;  // also NaN
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
  }
};

}  // namespace

struct Physics::Impl {
  struct ColliderSlot {
    Collider* collider;
    const SceneObject* object;  // a behaviour never changes objects; saves a hop per step
    Id id;
    ColliderType type;
  };
  struct BodyOwner {
    const SceneObject* object;
    int body;
    bool operator<(const BodyOwner& o) const { return std::less<const SceneObject*>()(object, o.object); }
  };

  // Registered colliders and bodies: exactly the enabled ones on active objects.
  std::vector<ColliderSlot> colliders;
  std::vector<Rigidbody*> bodies;

  // Per-step working sets, kept between steps so a warmed-up step allocates nothing.
  std::vector<BodyOwner> bodyOwners;
  std::vector<Proxy> proxies;
  std::vector<int> dynamicProxies;
  BucketGrid grid;
  std::vector<ContactPair> pairs, previousPairs;
  std::vector<ContactPair> exits, enters;
  // Colliders registered since the grid was built; rays test them one by one.
  std::vector<Id> lateColliders;

  void Integrate(float dt);
  void BuildProxies();
  void BuildGrid();
  void FindPairs();
  void DiffPairs();
  void Deliver();
  int BodyOf(const SceneObject& o) const;
  Collider* Live(const Id& id) const;
  bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit& hit) const;
};

Physics::Physics() : _impl(new Impl) {}
Physics::~Physics() { delete _impl; }

Physics& Physics::Get() {
  Engine& engine = Engine::Current();
  if (auto* p = engine.GetModule<Physics>()) return *p;
  return *engine.AddModule<Physics>();
}

size_t Physics::ColliderCount() const { return _impl->colliders.size(); }

// ---- Registration ---------------------------------------------------------------------

void Physics::Register(Collider* c) {
  auto& list = _impl->colliders;
  int slot = c->_registrySlot;
  if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot].collider == c) return;
  c->_registrySlot = static_cast<int>(list.size());
  list.push_back({c, &c->object(), c->id(), TypeOf(*c)});
  auto& late = _impl->lateColliders;
  if (!_impl->grid.valid) return;
  // Endless toggling without a step (a frozen clock) must not grow this forever.
  if (late.size() > list.size() + 64) {
    _impl->grid.valid = false;
    late.clear();
  } else {
    late.push_back(c->id());
  }
}

void Physics::Unregister(Collider* c) {
  auto& list = _impl->colliders;
  int slot = c->_registrySlot;
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot].collider != c) return;
  list[slot] = list.back();
  list[slot].collider->_registrySlot = slot;
  list.pop_back();
  c->_registrySlot = -1;
}

void Physics::Register(Rigidbody* b) {
  auto& list = _impl->bodies;
  int slot = b->_registrySlot;
  if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot] == b) return;
  b->_registrySlot = static_cast<int>(list.size());
  list.push_back(b);
}

void Physics::Unregister(Rigidbody* b) {
  auto& list = _impl->bodies;
  int slot = b->_registrySlot;
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != b) return;
  // Order kept: bodies integrate in the order they were enabled.
  list.erase(list.begin() + slot);
  for (int i = slot; i < static_cast<int>(list.size()); ++i) list[i]->_registrySlot = i;
  b->_registrySlot = -1;
}

Collider* Physics::Impl::Live(const Id& id) const {
  Scene* scene = Scene::Current();
  Behaviour* b = scene ? scene->ResolveBehaviour(id) : nullptr;
  if (!b) return nullptr;
  auto* c = static_cast<Collider*>(b);  // the id was a collider's, and ids are never reused
  int slot = c->_registrySlot;
  bool registered = slot >= 0 && slot < static_cast<int>(colliders.size()) && colliders[slot].collider == c;
  return registered ? c : nullptr;
}

// ---- The step -----------------------------------------------------------------------

void Physics::FixedStep(float dt) {
  _impl->Integrate(dt);
  _impl->BuildProxies();
  _impl->BuildGrid();
  _impl->FindPairs();
  _impl->DiffPairs();
  _impl->Deliver();
}

void Physics::Impl::Integrate(float dt) {
  for (Rigidbody* b : bodies) {
    Vec3 force = b->_pendingForce, acceleration = b->_pendingAcceleration;
    Vec3 impulse = b->_pendingImpulse, change = b->_pendingVelocityChange;
    b->_pendingForce = b->_pendingAcceleration = b->_pendingImpulse = b->_pendingVelocityChange = kZero;
    if (b->isKinematic) continue;
    float mass = std::max(b->mass, MIN_MASS);
    b->velocity += force * (dt / mass) + acceleration * dt + impulse / mass + change;
    if (b->useGravity) b->velocity += gravity * dt;
    // A body at rest is not written: re-deriving a child's local position drifts.
    if (b->velocity != kZero) b->object().SetPosition(b->object().position() + b->velocity * dt);
  }
}

int Physics::Impl::BodyOf(const SceneObject& o) const {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    auto it = std::lower_bound(bodyOwners.begin(), bodyOwners.end(), BodyOwner{p, 0});
    if (it != bodyOwners.end() && it->object == p) return it->body;
  }
  return -1;
}

void Physics::Impl::BuildProxies() {
  bodyOwners.clear();
  for (int i = 0; i < static_cast<int>(bodies.size()); ++i) bodyOwners.push_back({&bodies[i]->object(), i});
  std::sort(bodyOwners.begin(), bodyOwners.end());

  proxies.clear();
  dynamicProxies.clear();
  for (const ColliderSlot& slot : colliders) {
    Proxy p;
    p.collider = slot.collider;
    p.id = slot.id;
    p.type = slot.type;
    p.bounds = ProxyBounds(*slot.collider, slot.type);
    if (!IsFinite(p.bounds)) continue;  // a NaN position would poison the grid
    p.body = BodyOf(*slot.object);
    p.trigger = slot.collider->isTrigger;
    p.firstBucket = p.lastBucket = 0;
    if (p.body >= 0) dynamicProxies.push_back(static_cast<int>(proxies.size()));
    proxies.push_back(p);
  }
}

void Physics::Impl::BuildGrid() {
  grid.valid = true;
  lateColliders.clear();
  if (proxies.empty()) {
    grid.count = 0;
    grid.start.assign(1, 0);
    return;
  }
  float zMin = proxies[0].bounds.min.z, zMax = proxies[0].bounds.max.z;
  for (const Proxy& p : proxies) {
    zMin = std::min(zMin, p.bounds.min.z);
    zMax = std::max(zMax, p.bounds.max.z);
  }
  grid.zMin = zMin;
  grid.zMax = zMax;
  grid.size = std::max(BUCKET_SIZE, (zMax - zMin) / static_cast<float>(MAX_BUCKETS - 1));
  grid.count = std::min(static_cast<int>((zMax - zMin) / grid.size) + 1, MAX_BUCKETS);

  // Counting sort: count per bucket, turn counts into ends, then fill backwards
  // so each bucket lists its colliders in proxy order.
  grid.start.assign(static_cast<size_t>(grid.count) + 1, 0);
  for (Proxy& p : proxies) {
    p.firstBucket = grid.BucketOf(p.bounds.min.z);
    p.lastBucket = grid.BucketOf(p.bounds.max.z);
    for (int k = p.firstBucket; k <= p.lastBucket; ++k) ++grid.start[k];
  }
  for (int k = 1; k < grid.count; ++k) grid.start[k] += grid.start[k - 1];
  grid.start[grid.count] = grid.start[grid.count - 1];
  grid.items.resize(static_cast<size_t>(grid.start[grid.count]));
  for (int i = static_cast<int>(proxies.size()) - 1; i >= 0; --i)
    for (int k = proxies[i].firstBucket; k <= proxies[i].lastBucket; ++k) grid.items[--grid.start[k]] = i;
}

void Physics::Impl::FindPairs() {
  pairs.clear();
  for (int i : dynamicProxies) {
    const Proxy& a = proxies[i];
    const WorldShape aShape = ShapeOf(*a.collider, a.type);
    for (int k = a.firstBucket; k <= a.lastBucket; ++k) {
      for (int s = grid.start[k]; s < grid.start[k + 1]; ++s) {
        int j = grid.items[s];
        const Proxy& b = proxies[j];
        if (j == i || (b.body >= 0 && j < i)) continue;       // each pair from one side only
        if (std::max(a.firstBucket, b.firstBucket) != k) continue;  // and in one bucket only
        if (b.body == a.body) continue;                        // one body's own colliders
        if (!a.bounds.Intersects(b.bounds) || !ShapesOverlap(aShape, ShapeOf(*b.collider, b.type))) continue;
        ContactKind kind = a.trigger || b.trigger ? ContactKind::Trigger : ContactKind::Collision;
        pairs.push_back(IdLess(a.id, b.id) ? ContactPair{a.id, b.id, kind} : ContactPair{b.id, a.id, kind});
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), PairLess);
}

void Physics::Impl::DiffPairs() {
  exits.clear();
  enters.clear();
  size_t i = 0, j = 0;
  while (i < previousPairs.size() || j < pairs.size()) {
    if (j == pairs.size() || (i < previousPairs.size() && PairLess(previousPairs[i], pairs[j]))) {
      if (previousPairs[i].kind == ContactKind::Trigger) exits.push_back(previousPairs[i]);
      ++i;
    } else if (i == previousPairs.size() || PairLess(pairs[j], previousPairs[i])) {
      enters.push_back(pairs[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  std::swap(previousPairs, pairs);
}

namespace {

enum class ContactEvent : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };

// Hands `other` to every behaviour on the receiver's object. Handlers may
// switch objects off or destroy them, so both sides are looked up again before
// each call and an object that went inactive hears no more.
void DeliverOne(const Id& receiverId, const Id& otherId, ContactEvent event) {
  Scene* scene = Scene::Current();
  for (size_t i = 0; scene; ++i) {
    auto* receiver = static_cast<Collider*>(scene->ResolveBehaviour(receiverId));
    auto* other = static_cast<Collider*>(scene->ResolveBehaviour(otherId));
    if (!receiver || !other) return;
    SceneObject& o = receiver->object();
    if (!o.activeInHierarchy() || i >= o.behaviours().size()) return;
    Behaviour* b = o.behaviours()[i].get();
    switch (event) {
      case ContactEvent::TriggerEnter: b->OnTriggerEnter(*other); break;
      case ContactEvent::TriggerExit: b->OnTriggerExit(*other); break;
      case ContactEvent::CollisionEnter: b->OnCollisionEnter(*other); break;
    }
  }
}

}  // namespace

void Physics::Impl::Deliver() {
  // Leaving before entering: a rider that crosses from one piece's volume into
  // the next hears about the old one first.
  for (const ContactPair& p : exits) {
    DeliverOne(p.a, p.b, ContactEvent::TriggerExit);
    DeliverOne(p.b, p.a, ContactEvent::TriggerExit);
  }
  for (const ContactPair& p : enters) {
    ContactEvent e = p.kind == ContactKind::Trigger ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
    DeliverOne(p.a, p.b, e);
    DeliverOne(p.b, p.a, e);
  }
}

// ---- Raycasts -----------------------------------------------------------------------

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask) {
  Vec3 dir = Normalized(direction);
  if (dir == kZero || !(maxDistance >= 0)) return false;
  return Get()._impl->Raycast(origin, dir, maxDistance, layerMask, hit);
}

bool Physics::Impl::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask,
                            RaycastHit& hit) const {
  Collider* best = nullptr;
  float bestDistance = maxDistance;
  Vec3 bestNormal{0, 0, 0};
  auto test = [&](Collider* c) {
    if (!c || !InMask(c->object().layer(), layerMask)) return;
    float d;
    Vec3 n;
    if (!c->RaycastShape(origin, dir, bestDistance, d, n) || (best && d >= bestDistance)) return;
    best = c;
    bestDistance = d;
    bestNormal = n;
  };

  if (!grid.valid) {
    for (const ColliderSlot& slot : colliders) test(slot.collider);
  } else {
    // Static colliders from the buckets the ray crosses; moving ones, and any
    // that arrived since the grid was built, one by one at their current place.
    float zEnd = dir.z == 0 ? origin.z : origin.z + dir.z * maxDistance;
    float zLo = std::min(origin.z, zEnd), zHi = std::max(origin.z, zEnd);
    if (grid.count > 0 && zHi >= grid.zMin && zLo <= grid.zMax) {
      int k0 = grid.BucketOf(zLo), k1 = grid.BucketOf(zHi);
      for (int k = k0; k <= k1; ++k)
        for (int s = grid.start[k]; s < grid.start[k + 1]; ++s) {
          const Proxy& p = proxies[grid.items[s]];
          if (p.body < 0) test(Live(p.id));
        }
    }
    for (int i : dynamicProxies) test(Live(proxies[i].id));
    for (const Id& id : lateColliders) test(Live(id));
  }
  if (!best) return false;
  hit.collider = best;
  hit.distance = bestDistance;
  hit.normal = bestNormal;
  hit.point = origin + dir * bestDistance;
  return true;
}

}  // namespace eng
