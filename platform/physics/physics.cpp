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

Vec3 Physics::gravity{0, -9.81f, 0};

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
  struct ColliderSlot {
    Collider* collider = nullptr;
    const SceneObject* object = nullptr;  // a behaviour never changes objects; saves a hop per step
    Id id;
    ColliderType type = ColliderType::Other;
    // What the last step worked out for this collider, and what it was worked
    // out from: a collider whose object has not moved and whose shape fields
    // are as they were keeps its box (most of a level stands still), and its
    // body while the bodies are the same too.
    bool cached = false;
    uint32_t placementSerial = 0;
    uint32_t bodiesSerial = 0;
    ShapeFields fields;
    Bounds bounds;
    int body = -1;
  };
  struct BodyOwner {
    const SceneObject* object;
    int body;
    bool operator<(const BodyOwner& o) const { return std::less<const SceneObject*>()(object, o.object); }
  };

  // Registered colliders and bodies: exactly the enabled ones on active objects.
  std::vector<ColliderSlot> colliders;
  std::vector<Rigidbody*> bodies;
  // Changes whenever the list of bodies does (the cached bodies of colliders go stale).
  uint32_t bodiesSerial = 0;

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
    b->_pendingForce = b->_pendingAcceleration = b->_pendingImpulse = b->_pendingVelocityChange = ZERO;
    if (b->isKinematic) continue;
    float mass = std::max(b->mass, MIN_MASS);
    b->velocity += force * (dt / mass) + acceleration * dt + impulse / mass + change;
    if (b->useGravity) b->velocity += gravity * dt;
    // A body at rest is not written: re-deriving a child's local position drifts.
    if (b->velocity != ZERO) b->object().SetPosition(b->object().position() + b->velocity * dt);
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
  for (ColliderSlot& slot : colliders) {
    Proxy p;
    p.collider = slot.collider;
    p.id = slot.id;
    p.type = slot.type;
    // The serial is read before the box is worked out, which reads the
    // placement: a write after this step changes it.
    const uint32_t placement = slot.object->placementSerial();
    const ShapeFields fields = FieldsOf(*slot.collider, slot.type);
    const bool samePlace = slot.cached && slot.placementSerial == placement && SameFields(slot.fields, fields);
    if (!samePlace) {
      slot.bounds = ProxyBounds(*slot.collider, slot.type);
      slot.body = BodyOf(*slot.object);
    } else if (slot.bodiesSerial != bodiesSerial) {
      slot.body = BodyOf(*slot.object);
    }
    // A collider of a kind this module does not know is asked every step.
    slot.cached = slot.type != ColliderType::Other;
    slot.placementSerial = placement;
    slot.bodiesSerial = bodiesSerial;
    slot.fields = fields;
    p.bounds = slot.bounds;
    if (!IsFinite(p.bounds)) continue;  // a NaN position would poison the grid
    p.body = slot.body;
    p.trigger = slot.collider->isTrigger;
    p.firstBucket = p.lastBucket = 0;
    if (p.body >= 0) dynamicProxies.push_back(static_cast<int>(proxies.size()));
    proxies.push_back(p);
  }
}

void Physics::Impl::BuildGrid() {
  grid.Build(proxies);
  lateColliders.clear();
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
        pairs.push_back(a.id < b.id ? ContactPair{a.id, b.id, kind} : ContactPair{b.id, a.id, kind});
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
  auto test = [&](Collider* c) {
    if (!c || !Layers::InMask(c->object().layer(), layerMask)) return;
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
