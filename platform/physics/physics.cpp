// The physics module: registered colliders and bodies, the fixed step
// (integrate, find pairs, tell enters from exits, deliver) and raycasts.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/broad_phase.h"

namespace eng {

using namespace physics;

namespace {

// Below this a mass would blow velocities up to infinity.
constexpr float MIN_MASS = 1e-7f;

enum class ContactKind : uint8_t { Trigger, Collision };

struct ContactPair {
  Id a, b;  // a before b in Id order
  ContactKind kind;
};

bool PairLess(const ContactPair& x, const ContactPair& y) {
  if (!(x.a == y.a)) return x.a < y.a;
  if (!(x.b == y.b)) return x.b < y.b;
  return x.kind < y.kind;
}

}  // namespace

struct Physics::Impl {
  // One registered collider and what the steps worked out for it. Each step
  // looks at every collider, but one whose object has not moved and whose
  // shape fields are as they were is left as it is (most of a level stands
  // still). One that moved is filed in the grid by a ball around its object
  // that holds the shape however the object turns; its exact shape and box
  // are worked out only when a body comes near (most people on the road
  // never meet the rider), keeping what only turning or scaling changes.
  // Its body is looked for again only when bodies or parents changed. What
  // every step reads comes first.
  struct ColliderSlot {
    Collider* collider = nullptr;
    const SceneObject* object = nullptr;  // a behaviour never changes objects; saves a hop per step
    uint32_t placementSerial = 0;
    bool placed = false;                  // filed at least once
    bool finite = false;                  // in the grid (a NaN position would poison it)
    bool shaped = false;                  // shape and bounds are of the placement filed
    bool trigger = false;
    ColliderType type = ColliderType::Other;
    int body = -1;
    uint64_t bodiesKey = ~uint64_t{0};    // the bodies and parents the body was looked for among
    ShapeFields fields;
    float reach = 0;                      // radius of the ball around the object that holds the shape
    Vec3 reachScale{0, 0, 0};             // the scale `reach` was worked out for
    Id id;
    Bounds bounds;
    WorldShape shape;
    KeptShape kept;
  };
  struct BodyOwner {
    const SceneObject* object;
    int body;
    bool operator<(const BodyOwner& o) const { return std::less<const SceneObject*>()(object, o.object); }
  };

  // Registered colliders and bodies: exactly the enabled ones on active objects.
  std::vector<ColliderSlot> colliders;
  std::vector<Rigidbody*> bodies;
  // Changes whenever the list of bodies does (the bodies of colliders go stale).
  uint32_t bodiesSerial = 0;

  // Kept between steps, so a warmed-up step allocates nothing.
  std::vector<BodyOwner> bodyOwners;
  uint64_t bodyOwnersKey = ~uint64_t{0};
  SliceGrid grid;
  std::vector<int> dynamicSlots;        // this step's colliders with a body
  std::vector<Id> dynamicIds;           // the same by handle, for rays between steps
  std::vector<ContactPair> pairs, previousPairs;
  std::vector<ContactPair> exits, enters;
  // Colliders registered since the last step; rays test them one by one.
  std::vector<Id> lateColliders;

  void Integrate(float dt, const Vec3& gravity);
  void Refresh();
  void File(int index, bool sameFields);
  void FileUnknown(int index);
  // The slot with its shape and bounds worked out for where it was filed.
  const ColliderSlot& Shaped(int index);
  void FindPairs();
  void DiffPairs();
  void Deliver();
  uint64_t BodiesKey() const;
  int BodyOf(const SceneObject& o) const;
  Collider* Live(const Id& id) const;
  bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, RaycastHit& hit) const;
};

Physics::Physics() : _impl(new Impl) {}
Physics::~Physics() { delete _impl; }

Physics& Physics::Get() { return Engine::Current().Module<Physics>(); }

size_t Physics::ColliderCount() const { return _impl->colliders.size(); }

// ---- Registration ---------------------------------------------------------------------

void Physics::Register(Collider* c) {
  auto& list = _impl->colliders;
  int slot = c->_registrySlot;
  if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot].collider == c) return;
  c->_registrySlot = static_cast<int>(list.size());
  Impl::ColliderSlot entry;
  entry.collider = c;
  entry.object = &c->object();
  entry.id = c->id();
  entry.type = TypeOf(*c);
  list.push_back(entry);
  auto& late = _impl->lateColliders;
  if (!_impl->grid.valid) return;
  // Endless toggling without a step (a frozen clock) must not grow this
  // forever: past that many, rays test every collider until the next step.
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
  const int last = static_cast<int>(list.size()) - 1;
  _impl->grid.Remove(slot);
  if (slot != last) {
    list[slot] = list.back();
    list[slot].collider->_registrySlot = slot;
    _impl->grid.Renumber(last, slot);
  }
  list.pop_back();
  c->_registrySlot = -1;
}

void Physics::Register(Rigidbody* b) {
  auto& list = _impl->bodies;
  int slot = b->_registrySlot;
  if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot] == b) return;
  b->_registrySlot = static_cast<int>(list.size());
  list.push_back(b);
  ++_impl->bodiesSerial;
}

void Physics::Unregister(Rigidbody* b) {
  auto& list = _impl->bodies;
  int slot = b->_registrySlot;
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != b) return;
  // Order kept: bodies integrate in the order they were enabled.
  list.erase(list.begin() + slot);
  for (int i = slot; i < static_cast<int>(list.size()); ++i) list[i]->_registrySlot = i;
  b->_registrySlot = -1;
  ++_impl->bodiesSerial;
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
  _impl->Integrate(dt, gravity);
  _impl->Refresh();
  _impl->FindPairs();
  _impl->DiffPairs();
  _impl->Deliver();
}

void Physics::Impl::Integrate(float dt, const Vec3& gravity) {
  for (Rigidbody* b : bodies) {
    Vec3 force = b->_pendingForce, acceleration = b->_pendingAcceleration;
    Vec3 impulse = b->_pendingImpulse, change = b->_pendingVelocityChange;
    b->_pendingForce = b->_pendingAcceleration = b->_pendingImpulse = b->_pendingVelocityChange = ZERO;
    if (b->isKinematic) continue;
    float mass = std::max(b->mass, MIN_MASS);
    b->velocity += force * (dt / mass) + acceleration * dt + impulse / mass + change;
    if (b->useGravity) b->velocity += gravity * dt;
    // A body at rest is not written: re-deriving a child's local position drifts.
    if (b->velocity != ZERO) b->object().SetPosition(b->object().position() + b->velocity * dt);
  }
}

// The bodies and the parents of the scene as they are now: while both stay,
// so does every collider's body.
uint64_t Physics::Impl::BodiesKey() const {
  const Scene* scene = Scene::Current();
  const uint64_t hierarchy = scene ? scene->hierarchySerial() : 0;
  return (hierarchy << 32) | bodiesSerial;
}

int Physics::Impl::BodyOf(const SceneObject& o) const {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    auto it = std::lower_bound(bodyOwners.begin(), bodyOwners.end(), BodyOwner{p, 0});
    if (it != bodyOwners.end() && it->object == p) return it->body;
  }
  return -1;
}

// Every step, for every collider that moved: kept short and inline.
inline void Physics::Impl::File(int index, bool sameFields) {
  ColliderSlot& slot = colliders[index];
  const SceneObject& o = *slot.object;
  slot.shaped = false;
  if (slot.type == ColliderType::Other) {
    FileUnknown(index);
    return;
  }
  const Vec3& scale = o.lossyScale();
  if (!sameFields || !slot.placed || std::memcmp(&scale, &slot.reachScale, sizeof scale) != 0) {
    slot.reach = ReachOf(*slot.collider, slot.type, scale);
    slot.reachScale = scale;
  }
  slot.placed = true;
  const Vec3& at = o.position();
  // Room for the rounding of coordinates that far out (a few units in the last place).
  const float reach = slot.reach + std::fabs(at.z) * 1e-6f;
  slot.finite = IsFinite(at, reach);
  if (slot.finite) grid.Place(index, at.z - reach, at.z + reach);
  else grid.Remove(index);
}

// A kind this module does not know is asked at once, and every step.
void Physics::Impl::FileUnknown(int index) {
  ColliderSlot& slot = colliders[index];
  Shaped(index);
  slot.placed = false;
  slot.finite = IsFinite(slot.bounds);
  if (slot.finite) grid.Place(index, slot.bounds.min.z, slot.bounds.max.z);
  else grid.Remove(index);
}

void Physics::Impl::Refresh() {
  const uint64_t bodiesKey = BodiesKey();
  if (bodiesKey != bodyOwnersKey) {
    bodyOwners.clear();
    for (int i = 0; i < static_cast<int>(bodies.size()); ++i) bodyOwners.push_back({&bodies[i]->object(), i});
    std::sort(bodyOwners.begin(), bodyOwners.end());
    bodyOwnersKey = bodiesKey;
  }
  dynamicSlots.clear();
  dynamicIds.clear();
  // Nothing below adds or removes colliders.
  ColliderSlot* const slots = colliders.data();
  const int count = static_cast<int>(colliders.size());
  for (int i = 0; i < count; ++i) {
    ColliderSlot& slot = slots[i];
    // The serial is read before the shape is worked out, which reads the
    // placement: a write after this step changes it.
    const uint32_t placement = slot.object->placementSerial();
    const bool sameFields = slot.placed && FieldsStill(slot.fields, *slot.collider, slot.type);
    if (!sameFields || slot.placementSerial != placement) {
      slot.placementSerial = placement;
      if (!sameFields) slot.fields = FieldsOf(*slot.collider, slot.type);
      File(i, sameFields);
    }
    if (slot.bodiesKey != bodiesKey) {
      slot.body = BodyOf(*slot.object);
      slot.bodiesKey = bodiesKey;
    }
    slot.trigger = slot.collider->isTrigger;
    if (slot.body >= 0 && slot.finite) {
      dynamicSlots.push_back(i);
      dynamicIds.push_back(slot.id);
    }
  }
  grid.valid = true;
  lateColliders.clear();
}

const Physics::Impl::ColliderSlot& Physics::Impl::Shaped(int index) {
  ColliderSlot& slot = colliders[index];
  if (slot.shaped) return slot;
  slot.shaped = true;
  const SceneObject& o = *slot.object;
  if (slot.type == ColliderType::Other) {
    slot.shape = ShapeOf(*slot.collider, slot.type);
    slot.bounds = ProxyBounds(*slot.collider, slot.type);
  } else if (Keep(slot.kept, *slot.collider, slot.type, o.rotation(), o.lossyScale(), slot.fields)) {
    Place(slot.kept, o.position(), slot.shape, slot.bounds);
  } else {
    Move(slot.kept, o.position(), slot.shape, slot.bounds);  // it only moved since
  }
  return slot;
}

void Physics::Impl::FindPairs() {
  pairs.clear();
  for (int i : dynamicSlots) {
    const ColliderSlot& a = Shaped(i);
    grid.ForEachNear(a.bounds.min.z, a.bounds.max.z, [&](int j) {
      if (j == i || (colliders[j].body >= 0 && j < i)) return;  // each pair from one side only
      if (colliders[j].body == a.body) return;                   // one body's own colliders
      const ColliderSlot& b = Shaped(j);
      if (!a.bounds.Intersects(b.bounds) || !ShapesOverlap(a.shape, b.shape)) return;
      ContactKind kind = a.trigger || b.trigger ? ContactKind::Trigger : ContactKind::Collision;
      pairs.push_back(a.id < b.id ? ContactPair{a.id, b.id, kind} : ContactPair{b.id, a.id, kind});
    });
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
  // Leaving before entering: a body that crosses from one piece's volume into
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
  if (dir == ZERO || !(maxDistance >= 0)) return false;
  return Get()._impl->Raycast(origin, dir, maxDistance, layerMask, hit);
}

bool Physics::Impl::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask,
                            RaycastHit& hit) const {
  Collider* best = nullptr;
  float bestDistance = maxDistance;
  Vec3 bestNormal{0, 0, 0};
  int bestSlot = -1;
  // `slot` orders colliders that the grid hands out in no fixed order: of
  // two hits at the same distance the lower slot wins, as it would when
  // tested first.
  auto test = [&](Collider* c, int slot) {
    if (!c || !Layers::InMask(c->object().layer(), layerMask)) return;
    float d;
    Vec3 n;
    if (!c->RaycastShape(origin, dir, bestDistance, d, n)) return;
    const bool first = !best || d < bestDistance || (d == bestDistance && slot >= 0 && slot < bestSlot);
    if (!first) return;
    best = c;
    bestDistance = d;
    bestNormal = n;
    bestSlot = slot;
  };

  if (!grid.valid) {
    for (const ColliderSlot& slot : colliders) test(slot.collider, -1);
  } else {
    // Static colliders from the slices the ray crosses; moving ones, and any
    // that arrived since the last step, one by one at their current place.
    float zEnd = dir.z == 0 ? origin.z : origin.z + dir.z * maxDistance;
    float zLo = std::min(origin.z, zEnd), zHi = std::max(origin.z, zEnd);
    grid.ForEachNear(zLo, zHi, [&](int j) {
      const ColliderSlot& slot = colliders[j];
      if (slot.body < 0) test(slot.collider, j);
    });
    for (const Id& id : dynamicIds) test(Live(id), -1);
    for (const Id& id : lateColliders) test(Live(id), -1);
  }
  if (!best) return false;
  hit.collider = best;
  hit.distance = bestDistance;
  hit.normal = bestNormal;
  hit.point = origin + dir * bestDistance;
  return true;
}

}  // namespace eng
