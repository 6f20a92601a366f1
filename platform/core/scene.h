// Scene objects, behaviours and the handles that refer to them.
//
// Lifecycle, as the scene dispatches it to each behaviour:
//   Awake        creation (at once, when the object is first active in the scene)
//   OnEnable     each time the behaviour becomes active and enabled
//   Start        once, at the beginning of the next frame, before its first Update
//   FixedUpdate  each physics step (fixed game-time step)
//   Update       each frame
//   LateUpdate   after each frame's updates, routines and animations
//   OnDisable    each time it stops being active and enabled
//   OnDestroy    when its destruction completes at the end of the frame
//
// Destroy never deletes on the spot: the object is queued and removed when
// the frame ends. Handles (ObjectRef, Ref<T>) carry a generation, so a handle
// to a destroyed object reads as empty instead of dangling.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object_pool.h"
#include "platform/core/reflect.h"

namespace eng {

class Scene;
class SceneObject;
class Behaviour;
class Collider;

class Engine;

// A slot index from 1 (0 is null) with the owning scene's tag in its top
// bits, plus a generation that is never reused. The tag lets a scene tell a
// stale handle (reads as empty) from one of another live scene (a misuse).
struct Id {
  static constexpr int TAG_SHIFT = 24;
  static constexpr uint32_t SLOT_MASK = (1u << TAG_SHIFT) - 1;
  uint32_t index = 0;
  uint32_t gen = 0;
  bool IsNull() const { return index == 0; }
  uint32_t slot() const { return index & SLOT_MASK; }
  uint32_t sceneTag() const { return index >> TAG_SHIFT; }
  bool operator==(const Id&) const = default;
  // A fixed order for sorted lists of handles: by slot, then generation.
  bool operator<(const Id& o) const { return index != o.index ? index < o.index : gen < o.gen; }
};

// ---- Behaviour types ----------------------------------------------------------------
// Every behaviour class gets a small number the first time it is asked for,
// and each behaviour remembers its own class's number. "Is this behaviour a
// T?" is then a compare, or a look into a table that remembers each answer
// the language's own cast gave once; no lookup by type walks a class tree
// more than once per pair of classes.

namespace detail {
uint16_t NextTypeIndex();
// Whether class `concrete` is (or derives from) class `query`; `probe` is the
// cast that answers it the first time, for one behaviour of that class.
bool Derives(uint16_t concrete, uint16_t query, bool (*probe)(const Behaviour*), const Behaviour* b);
}  // namespace detail

template <class T>
uint16_t TypeIndexOf() {
  static const uint16_t index = detail::NextTypeIndex();
  return index;
}

// Whether `b` is a T (its own class or one derived from it).
template <class T>
bool IsA(const Behaviour* b);

// ---- Handles -------------------------------------------------------------------

// A nullable handle to a scene object (or template object).
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const SceneObject* o);  // NOLINT: implicit by design
  SceneObject* Get() const;
  SceneObject* operator->() const { return Get(); }
  SceneObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Compares what the handles resolve to, so a handle to a destroyed object
  // equals null, as it reads.
  bool operator==(const ObjectRef& o) const { return Get() == o.Get(); }
  Id id;
};

class BehaviourRefBase {
 public:
  Behaviour* GetBase() const;
  Id id;
};

// A nullable handle to a behaviour of type T.
template <class T>
class Ref : public BehaviourRefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* b);  // NOLINT: implicit by design
  T* Get() const { return static_cast<T*>(GetBase()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return GetBase() == o.GetBase(); }  // see ObjectRef
  static bool Accepts(const Behaviour* b) { return b && IsA<T>(b); }
};

// ---- Behaviour -------------------------------------------------------------------

class Behaviour {
 public:
  // Behaviours live in the scene's pool (see object_pool.h).
  static void* operator new(std::size_t bytes) { return detail::PoolTake(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { detail::PoolGive(block, bytes); }

  Behaviour() = default;
  // Copies carry the authored state only; the copy belongs to no object yet.
  Behaviour(const Behaviour& o) : _enabled(o._enabled) {}
  Behaviour& operator=(const Behaviour&) = delete;
  virtual ~Behaviour() = default;

  SceneObject& object() const { return *_object; }
  Id id() const { return _id; }
  bool enabled() const { return _enabled; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Lifecycle hooks (see the top of this file).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Contacts, delivered after the physics step that found them.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(Collider& other) { (void)other; }

  // Authored fields (see reflect.h).
  virtual void Describe(FieldVisitor& v) { (void)v; }
  // A copy with the same field values (BehaviourOf implements it).
  virtual std::unique_ptr<Behaviour> CloneBehaviour() const = 0;

  // The frame steps a class overrides (BehaviourOf works it out), so the
  // frame loop calls nothing a behaviour does not have.
  enum Phase : uint8_t { FIXED_UPDATE = 1, UPDATE = 2, LATE_UPDATE = 4 };
  virtual uint8_t Phases() const = 0;
  // This behaviour's own class, for IsA (set when it joins a scene).
  uint16_t typeIndex() const { return _type; }
  virtual uint16_t ClassTypeIndex() const = 0;
  virtual const std::type_info& ClassType() const = 0;

 private:
  friend class Scene;
  friend class SceneObject;
  SceneObject* _object = nullptr;
  Id _id;
  uint16_t _type = 0;
  uint8_t _phases = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
  bool _started = false;
  bool _startQueued = false;
  bool _destroying = false;
};

// Derive every behaviour class from BehaviourOf<Self> (or BehaviourOf<Self,
// Base>): it gives cloning by copy constructor, the class's type index, and
// the list of frame steps the class overrides. A class deriving from
// another behaviour class without it is a misuse the scene reports.
template <class Derived, class Base = Behaviour>
class BehaviourOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Behaviour> CloneBehaviour() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  uint8_t Phases() const override {
    // A step the class does not declare anywhere below Behaviour is still Behaviour's own.
    using Plain = void (Behaviour::*)();
    uint8_t p = 0;
    if constexpr (!std::is_same_v<decltype(&Derived::FixedUpdate), Plain>) p |= Behaviour::FIXED_UPDATE;
    if constexpr (!std::is_same_v<decltype(&Derived::Update), Plain>) p |= Behaviour::UPDATE;
    if constexpr (!std::is_same_v<decltype(&Derived::LateUpdate), Plain>) p |= Behaviour::LATE_UPDATE;
    return p;
  }
  uint16_t ClassTypeIndex() const override {
    static_assert(alignof(Derived) <= detail::POOL_ALIGNMENT, "behaviours live in pool blocks aligned to 16 bytes");
    return TypeIndexOf<Derived>();
  }
  const std::type_info& ClassType() const override { return typeid(Derived); }
};

// ---- Scene object ------------------------------------------------------------------

enum class Space { World, Self };

class SceneObject {
 public:
  // Scene objects live in the scene's pool (see object_pool.h).
  static void* operator new(std::size_t bytes) { return detail::PoolTake(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { detail::PoolGive(block, bytes); }

  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  Id id() const { return _id; }
  Scene& scene() const { return *_scene; }

  // ---- Identity
  const std::string& name() const { return _name; }
  void SetName(std::string n) { _name = std::move(n); }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string t) { _tag = std::move(t); }
  bool CompareTag(std::string_view t) const { return _tag == t; }
  int layer() const { return _layer; }
  void SetLayer(int l) { _layer = l; }

  // ---- Activity
  bool activeSelf() const { return _activeSelf; }
  // Active itself, all its parents active, and part of the running scene.
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool on);
  // A template object: authored content outside the running scene.
  bool IsTemplate() const { return !_inScene; }
  // Destroy was called; the object goes at the end of the frame.
  bool IsDestroying() const { return _destroying; }

  // ---- Transform (world unless named local)
  // World values are kept per object and worked out again only after a
  // change above or at the object (a write marks the object and everything
  // below it), so a read costs the same at any depth.
  Vec3 position() const { return WorldPosition(); }
  void SetPosition(const Vec3& p) {
    if (_parent && _parent->IsPlainRoot()) WriteUnderPlainRoot(p);
    else SetPositionElsewhere(p);
  }
  Quat rotation() const { return WorldRotation(); }
  void SetRotation(const Quat& q) { SetUnitRotation(glm::normalize(q)); }
  // SetRotation for a rotation already of unit length (a look rotation, a
  // slerp between unit rotations): kept as given, not normalised again.
  void SetUnitRotation(const Quat& unit) {
    if (_parent && _parent->IsPlainRoot()) WriteUnderPlainRoot(unit);
    else SetUnitRotationElsewhere(unit);
  }
  Vec3 eulerAngles() const { return ToEulerDeg(rotation()); }
  void SetEulerAngles(const Vec3& deg) { SetRotation(EulerDeg(deg)); }
  const Vec3& localPosition() const { return _localPosition; }
  // A write that leaves the local value as it was, bit for bit, changes
  // nothing and marks nothing (see placementSerial).
  void SetLocalPosition(const Vec3& p) { WriteLocalPosition(p); }
  const Quat& localRotation() const { return _localRotation; }
  void SetLocalRotation(const Quat& q) { WriteLocalRotation(glm::normalize(q)); }
  Vec3 localEulerAngles() const { return ToEulerDeg(_localRotation); }
  void SetLocalEulerAngles(const Vec3& deg) { WriteLocalRotation(EulerDeg(deg)); }
  const Vec3& localScale() const { return _localScale; }
  void SetLocalScale(const Vec3& s) {
    if (SameBits(s, _localScale)) return;
    _localScale = s;
    MarkMoved(STALE_SCALE);
  }
  // Product of the local scales up the chain (exact for unrotated or uniform scales).
  Vec3 lossyScale() const { return WorldScale(); }

  // A number that changes whenever a write marks this object's world values
  // out of date (a write that changes it or a parent, SetParent above it;
  // not a write of the value already there). A cache of something worked
  // out from the placement reads the world values it needs (position,
  // rotation, lossyScale) when it takes the number: while the number stays
  // the same, so do they. (A write that only puts out of date values nobody
  // has read since the last change need not change it again; the first did.)
  uint32_t placementSerial() const { return _placementSerial; }

  // q * (0, 0, 1) written out: the same operations as the general product
  // with the zero terms left out, so the same bits.
  Vec3 forward() const {
    const Quat& q = WorldRotation();
    return {(q.y * q.w + q.x * q.z) * 2, (q.y * q.z - q.x * q.w) * 2, 1 - (q.x * q.x + q.y * q.y) * 2};
  }
  Vec3 right() const { return rotation() * RIGHT; }
  Vec3 up() const { return rotation() * UP; }
  // Turns the object so that its forward is `dir` (normalised; zero is ignored).
  // A level direction, the common case (people and bosses turning on the
  // road), is a turn about +y that comes out of unit length.
  void SetForward(const Vec3& dir) {
    if (Magnitude(dir) < 1e-6f) return;
    if (dir.y == 0) SetUnitRotation(YawRotation(dir.x, dir.z));
    else SetRotation(LookRotation(dir, UP));
  }
  // Turns about `axis` by `degrees`; Space::Self takes the axis in local terms.
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void LookAt(const Vec3& worldPoint, const Vec3& up = UP);
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  // ---- Hierarchy
  SceneObject* parent() const { return _parent; }
  // worldPositionStays keeps the world placement; otherwise the local values stay.
  void SetParent(SceneObject* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  SceneObject* GetChild(int i) const;
  // Direct child by name; a path "a/b" walks down. Null when missing.
  SceneObject* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  SceneObject* root();
  bool IsChildOf(const SceneObject* ancestor) const;

  // ---- Behaviours
  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = b.get();
    AttachBehaviour(std::move(b));
    return raw;
  }
  Behaviour* AttachBehaviour(std::unique_ptr<Behaviour> b);
  template <class T>
  T* GetBehaviour() const {
    for (auto& b : _behaviours)
      if (IsA<T>(b.get())) return static_cast<T*>(b.get());
    return nullptr;
  }
  // On this object or below it, depth first; inactive objects only if asked.
  template <class T>
  T* GetBehaviourInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && _inScene) return nullptr;
    if (auto* t = GetBehaviour<T>()) return t;
    for (auto* c : _children)
      if (auto* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && _inScene) return;
    for (auto& b : _behaviours)
      if (IsA<T>(b.get())) out.push_back(static_cast<T*>(b.get()));
    for (auto* c : _children) c->GetBehavioursInChildren<T>(out, includeInactive);
  }
  // On this object or any parent.
  template <class T>
  T* GetBehaviourInParent() const {
    for (const SceneObject* o = this; o; o = o->_parent)
      if (auto* t = o->GetBehaviour<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return _behaviours; }

 private:
  friend class Scene;
  friend class Behaviour;
  SceneObject() = default;

  // Which kept world values are out of date. Each is worked out on its own
  // when read (a mover that only reads its position pays for no rotation).
  enum : uint8_t { STALE_POSITION = 1, STALE_ROTATION = 2, STALE_SCALE = 4, STALE_ALL = 7 };
  // Marks the world values that a write to this object's local `bits` puts
  // out of date: its own of the same kind, and below it the same kind and
  // every position (a child's place follows any change above it; its
  // rotation and scale only a change of rotation or scale). A child is
  // always at least as out of date as its parent, so below an object that
  // already has these bits the walk stops. A root keeps no world values of
  // its own: its children are always looked at.
  void MarkMoved(uint8_t bits) {
    if (_children.empty()) {
      _stale |= bits;
      ++_placementSerial;
    } else if ((_stale & bits) != bits || !_parent) {
      MarkMovedTree(bits);
    }
  }
  void MarkMovedTree(uint8_t bits);
  // The kept world values, brought up to date, by reference: the transform
  // code reads its parent's values through these without copying them out.
  const Vec3& WorldPosition() const {
    if (!_parent) return _localPosition;
    if (_stale & STALE_POSITION) UpdateWorldPosition();
    return _worldPosition;
  }
  const Quat& WorldRotation() const {
    if (!_parent) return _localRotation;
    if (_stale & STALE_ROTATION) UpdateWorldRotation();
    return _worldRotation;
  }
  const Vec3& WorldScale() const {
    if (!_parent) return _localScale;
    if (_stale & STALE_SCALE) UpdateWorldScale();
    return _worldScale;
  }
  static bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  // A parent that neither turns nor scales (a level's root, a group) is the
  // common case: the shortcuts give the same values without the quaternion
  // work. Told by the bits (a -0 reads as turned, and the long way round
  // gives the same values), which is a few integer compares.
  static bool Unturned(const Quat& q) { return SameBits(q, Quat{1, 0, 0, 0}); }
  static bool Unscaled(const Vec3& s) { return SameBits(s, ONE); }
  // A root whose world frame is the world's own, give or take a shift.
  bool IsPlainRoot() const { return !_parent && Unturned(_localRotation) && Unscaled(_localScale); }
  // Writes under such a root: the world value is known at once, worked out
  // exactly as a later read would, so it is kept instead of being worked
  // out again.
  void WriteUnderPlainRoot(const Vec3& worldPosition) {
    const Vec3& at = _parent->_localPosition;
    if (!WriteLocalPosition(worldPosition - at)) return;
    _worldPosition = at + _localPosition;
    _stale &= static_cast<uint8_t>(~STALE_POSITION);
  }
  void WriteUnderPlainRoot(const Quat& worldRotation) {
    if (!WriteLocalRotation(worldRotation)) return;
    _worldRotation = worldRotation;
    _stale &= static_cast<uint8_t>(~STALE_ROTATION);
  }
  void SetPositionElsewhere(const Vec3& p);
  void SetUnitRotationElsewhere(const Quat& unit);
  // The local writes, marking only when the value changes.
  bool WriteLocalPosition(const Vec3& p) {
    if (SameBits(p, _localPosition)) return false;
    _localPosition = p;
    MarkMoved(STALE_POSITION);
    return true;
  }
  bool WriteLocalRotation(const Quat& q) {
    if (SameBits(q, _localRotation)) return false;
    _localRotation = q;
    MarkMoved(STALE_ROTATION);
    return true;
  }
  // For objects with a parent (a root's world values are its local ones).
  void UpdateWorldPosition() const;
  void UpdateWorldRotation() const;
  void UpdateWorldScale() const;

  // What the frame steps read most comes first: the handle, the placement
  // number, the parent and children in the first cache line, position and
  // rotation (local and world) in the second; scales, behaviours and names
  // after them.
  Scene* _scene = nullptr;
  Id _id;
  uint32_t _placementSerial = 0;
  mutable uint8_t _stale = STALE_ALL;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _inScene = false;
  bool _destroying = false;
  bool _destroyQueued = false;  // Destroy was called on this object itself, not only on a parent
  bool _keepAcrossLoads = false;
  SceneObject* _parent = nullptr;
  std::vector<SceneObject*> _children;
  Vec3 _localPosition{0, 0, 0};
  Quat _localRotation{1, 0, 0, 0};
  // World placement as of the last reads; see _stale. Unused for a root object.
  mutable Vec3 _worldPosition{0, 0, 0};
  mutable Quat _worldRotation{1, 0, 0, 0};
  Vec3 _localScale{1, 1, 1};
  mutable Vec3 _worldScale{1, 1, 1};
  int _layer = 0;
  std::vector<std::unique_ptr<Behaviour>> _behaviours;
  std::string _name;
  std::string _tag = "Untagged";
};

// ---- Scene ------------------------------------------------------------------------

class Scene {
 public:
  // Every scene belongs to an engine (see Engine); it makes its own.
  explicit Scene(Engine* owner);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *_engine; }
  // Unique among every scene the process ever made (caches key on it).
  uint64_t serial() const { return _serial; }

  // The scene that handles resolve against (set by the Engine that owns it).
  static Scene* Current() { return s_current; }
  static void SetCurrent(Scene* s) { s_current = s; }

  // ---- Making objects
  // An empty, active, named object in the running scene.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // An object outside the running scene: authored content to clone from.
  SceneObject* CreateTemplate(std::string name, SceneObject* parent = nullptr);
  // Moves a template tree into the running scene; its behaviours wake at once.
  void AddToScene(SceneObject* root, SceneObject* parent = nullptr);
  // Deep copy (children, behaviours and their field values). References that
  // point inside the copied tree are re-pointed at the copies. The copy's
  // creation steps run at once; its first frame is the next frame. Without a
  // parent the copy takes the source's world placement; under a parent it
  // keeps the source's local values.
  SceneObject* Clone(const SceneObject& source, SceneObject* parent = nullptr);
  SceneObject* Clone(const SceneObject& source, const Vec3& position, const Quat& rotation,
                     SceneObject* parent = nullptr);
  // A deep copy that stays a template (nothing wakes); the content loader
  // uses it to place one template inside another.
  SceneObject* CloneAsTemplate(const SceneObject& source, SceneObject* parent = nullptr);

  // ---- Removing objects
  // Queued; completed at the end of the frame. A second call does nothing.
  void Destroy(SceneObject* o);
  void Destroy(Behaviour* b);
  // Completes every queued destruction (the frame loop calls this last).
  void FlushDestroyed();
  void KeepAcrossLoads(SceneObject* o);
  // Destroys every root object of the running scene that is not kept.
  void UnloadScene();

  // ---- Lookups
  SceneObject* Resolve(Id id) const;
  Behaviour* ResolveBehaviour(Id id) const;
  // First behaviour of type T on an active object of the running scene.
  template <class T>
  T* FindObjectOfType() const {
    for (size_t i = 1; i < _behaviours.size(); ++i) {
      Behaviour* b = _behaviours[i].ptr;
      if (!b || !b->_object->_activeInHierarchy) continue;
      if (IsA<T>(b)) return static_cast<T*>(b);
    }
    return nullptr;
  }
  // Calls fn(T*) for every behaviour of type T on an active object, in slot order.
  template <class T, class Fn>
  void ForEachActive(Fn fn) const {
    for (size_t i = 1; i < _behaviours.size(); ++i) {
      Behaviour* b = _behaviours[i].ptr;
      if (!b || !b->_object->_activeInHierarchy) continue;
      if (IsA<T>(b)) fn(static_cast<T*>(b));
    }
  }
  // A number that changes whenever an object is put under another parent
  // (a cache of who sits under whom holds while it stays the same).
  uint32_t hierarchySerial() const { return _hierarchySerial; }
  // Root objects of the running scene, in creation order.
  std::vector<SceneObject*> Roots() const;
  // Calls fn(const SceneObject&) for each of them, allocating nothing.
  template <class Fn>
  void ForEachRoot(Fn fn) const {
    for (const SceneObject* r : _roots)
      if (r->_inScene) fn(*r);
  }
  size_t LiveObjectCount() const { return _liveObjects; }

  // ---- Frame dispatch (called by the frame loop)
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();

 private:
  friend class SceneObject;
  friend class Behaviour;
  struct ObjectSlot {
    std::unique_ptr<SceneObject> obj;
    uint32_t gen = 0;
  };
  struct BehaviourSlot {
    Behaviour* ptr = nullptr;
    uint32_t gen = 0;
    // The frame steps it gets now: those its class has, while it is
    // started, active and enabled; 0 otherwise.
    uint8_t ticking = 0;
  };

  // The slots that get one frame step, in slot order, so a pass visits only
  // them instead of every behaviour of the scene. A behaviour that starts
  // getting the step marks the list for a rebuild before the next pass; one
  // that stops stays listed (read as not ticking) until enough have.
  struct PhaseList {
    std::vector<uint32_t> slots;
    size_t dropped = 0;
    bool stale = true;
  };
  static int PhaseListIndex(uint8_t phase) {
    return phase == Behaviour::FIXED_UPDATE ? 0 : phase == Behaviour::UPDATE ? 1 : 2;
  }

  SceneObject* NewObject(std::string name, SceneObject* parent, bool inScene);
  void RegisterBehaviour(Behaviour* b);
  void RefreshTicking(Behaviour* b);
  // Every change of a slot's frame steps goes through here.
  void SetTicking(uint32_t slot, uint8_t phases);
  void RebuildPhaseList(PhaseList& list, uint8_t phase);
  void RefreshActive(SceneObject* o);
  void Activate(SceneObject* o);
  void MarkActiveTree(SceneObject* o, std::vector<SceneObject*>& woken);
  void Deactivate(SceneObject* o);
  void MarkInScene(SceneObject* o, bool inScene);
  void MarkDestroying(SceneObject* o, bool destroying);
  // Deep copy with references re-pointed, placed under parent (or at the root); nothing wakes yet.
  SceneObject* CopyAndAttach(const SceneObject& source, SceneObject* parent);
  SceneObject* CopyTree(const SceneObject& src, std::vector<std::pair<Id, Id>>& objMap,
                        std::vector<std::pair<Id, Id>>& behMap);
  void CallDestroyHooks(SceneObject* o);
  void Release(SceneObject* o);
  void ReleaseBehaviour(Behaviour* b);
  template <class Fn>
  void Dispatch(uint8_t phase, Fn fn);

  // A handle whose tag is not ours: empty if its scene has ended, a misuse if it lives.
  void ForeignHandle(Id id) const;

  static inline Scene* s_current = nullptr;
  Id MakeId(uint32_t slot, uint32_t gen) const { return {slot | (_tag << Id::TAG_SHIFT), gen}; }

  Engine* _engine;
  uint64_t _serial;
  uint32_t _tag;
  std::vector<ObjectSlot> _objects;
  std::vector<uint32_t> _freeObjects;
  std::vector<BehaviourSlot> _behaviours;
  std::vector<uint32_t> _freeBehaviours;
  std::vector<SceneObject*> _roots;
  PhaseList _phaseLists[3];
  // The frame step being dispatched (0 between passes), and whether a
  // behaviour began to get it during the pass.
  uint8_t _dispatching = 0;
  bool _gainedDuringPass = false;
  std::vector<Id> _destroyQueue;
  std::vector<Id> _behaviourDestroyQueue;
  std::vector<Id> _startQueue;
  std::vector<Id> _startSnapshot;
  std::vector<SceneObject*> _activating;  // see Activate
  // Scratch lists reused by Destroy and FlushDestroyed, so removing things
  // during play allocates nothing once they have grown.
  std::vector<SceneObject*> _destroyWalk;
  std::vector<Id> _flushBehaviours;
  std::vector<Id> _flushObjects;
  size_t _liveObjects = 0;
  uint32_t _hierarchySerial = 0;
};

// A handle kept in a process-wide static (a game singleton's instance): it
// remembers the scene it was taken in and reads as empty in any other, so a
// second engine never resolves the first one's objects.
template <class T>
class StaticRef {
 public:
  StaticRef() = default;
  StaticRef(const T* b);  // NOLINT: implicit by design
  T* Get() const;
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  Ref<T> _ref;
  uint64_t _scene = 0;
};

// ---- Template definitions ---------------------------------------------------------

// Handles resolve in a few instructions: the tag, the slot's range, the generation.
inline SceneObject* Scene::Resolve(Id id) const {
  if (id.sceneTag() != _tag) {
    if (!id.IsNull()) ForeignHandle(id);
    return nullptr;
  }
  const uint32_t i = id.slot();
  if (i >= _objects.size()) return nullptr;
  const ObjectSlot& slot = _objects[i];
  return slot.gen == id.gen ? slot.obj.get() : nullptr;
}

inline Behaviour* Scene::ResolveBehaviour(Id id) const {
  if (id.sceneTag() != _tag) {
    if (!id.IsNull()) ForeignHandle(id);
    return nullptr;
  }
  const uint32_t i = id.slot();
  if (i >= _behaviours.size()) return nullptr;
  const BehaviourSlot& slot = _behaviours[i];
  return slot.gen == id.gen ? slot.ptr : nullptr;
}

inline SceneObject* ObjectRef::Get() const {
  const Scene* s = Scene::Current();
  return s ? s->Resolve(id) : nullptr;
}

inline Behaviour* BehaviourRefBase::GetBase() const {
  const Scene* s = Scene::Current();
  return s ? s->ResolveBehaviour(id) : nullptr;
}

template <class T>
bool IsA(const Behaviour* b) {
  if constexpr (std::is_same_v<T, Behaviour>) {
    return true;
  } else {
    const uint16_t query = TypeIndexOf<T>();
    if (b->typeIndex() == query) return true;
    return detail::Derives(b->typeIndex(), query, [](const Behaviour* x) { return dynamic_cast<const T*>(x) != nullptr; },
                           b);
  }
}

template <class T>
Ref<T>::Ref(const T* b) {
  if (b) id = static_cast<const Behaviour*>(b)->id();
}

template <class T>
StaticRef<T>::StaticRef(const T* b) : _ref(b), _scene(b ? static_cast<const Behaviour*>(b)->object().scene().serial() : 0) {}

template <class T>
T* StaticRef<T>::Get() const {
  const Scene* current = Scene::Current();
  return current && current->serial() == _scene ? _ref.Get() : nullptr;
}

// Shorthand for the running scene.
inline Scene& CurrentScene() { return *Scene::Current(); }

}  // namespace eng
