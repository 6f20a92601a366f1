#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/check.h"

namespace eng {

namespace {
// Generations come from one counter shared by every scene, so a handle kept
// from an earlier scene (a test, a reload) can never match a new object.
uint32_t g_nextGen = 1;
uint32_t NextGen() { return g_nextGen++; }

// Tags of the scenes alive now, so a handle can be told apart as stale or foreign.
constexpr uint32_t TAG_COUNT = 1u << (32 - Id::TAG_SHIFT);
bool g_liveTags[TAG_COUNT] = {};
uint32_t g_lastTag = 0;
uint64_t g_nextSerial = 1;

uint32_t TakeTag() {
  for (uint32_t tries = 0; tries < TAG_COUNT; ++tries) {
    g_lastTag = g_lastTag + 1 < TAG_COUNT ? g_lastTag + 1 : 1;
    if (!g_liveTags[g_lastTag]) {
      g_liveTags[g_lastTag] = true;
      return g_lastTag;
    }
  }
  CheckFailed("more scenes alive at once than handles can tell apart", __FILE__, __LINE__);
  return g_lastTag;
}

bool PairBefore(const std::pair<Id, Id>& a, const std::pair<Id, Id>& b) { return a.first < b.first; }

// `map` is sorted by its first ids (see CopyAndAttach).
Id Lookup(const std::vector<std::pair<Id, Id>>& map, Id from) {
  auto it = std::lower_bound(map.begin(), map.end(), std::pair<Id, Id>{from, {}}, PairBefore);
  return it != map.end() && it->first == from ? it->second : Id{};
}

// Re-points references inside a cloned tree at the copies.
class RemapVisitor final : public NullFieldVisitor {
 public:
  RemapVisitor(const std::vector<std::pair<Id, Id>>& objects, const std::vector<std::pair<Id, Id>>& behaviours)
      : _objects(objects), _behaviours(behaviours) {}
  void Object(const char*, ObjectRef& v) override {
    Id to = Lookup(_objects, v.id);
    if (!to.IsNull()) v.id = to;
  }
  void BehaviourField(const char*, BehaviourRefBase& v, bool (*)(const Behaviour*)) override {
    Id to = Lookup(_behaviours, v.id);
    if (!to.IsNull()) v.id = to;
  }

 private:
  const std::vector<std::pair<Id, Id>>& _objects;
  const std::vector<std::pair<Id, Id>>& _behaviours;
};
}  // namespace

// ---- Behaviour types ---------------------------------------------------------------

namespace {
// Answers of Derives, two bits a pair: known, and the answer. Type numbers
// are few (one per behaviour class), so a fixed table covers them all.
constexpr uint32_t MAX_TYPES = 512;
constexpr uint32_t WORDS = MAX_TYPES / 64;
uint64_t g_known[MAX_TYPES][WORDS];
uint64_t g_derives[MAX_TYPES][WORDS];
uint16_t g_nextType = 1;  // 0: a behaviour that has not joined a scene yet
}  // namespace

uint16_t detail::NextTypeIndex() {
  ENG_CHECK(g_nextType < MAX_TYPES, "more behaviour classes than the type table holds");
  return g_nextType++;
}

bool detail::Derives(uint16_t concrete, uint16_t query, bool (*probe)(const Behaviour*), const Behaviour* b) {
  if (concrete == 0 || concrete >= MAX_TYPES || query >= MAX_TYPES) return probe(b);
  const uint64_t bit = uint64_t{1} << (query % 64);
  uint64_t& known = g_known[concrete][query / 64];
  uint64_t& answer = g_derives[concrete][query / 64];
  if (!(known & bit)) {
    known |= bit;
    if (probe(b)) answer |= bit;
  }
  return (answer & bit) != 0;
}

// ---- Handles -------------------------------------------------------------------------

ObjectRef::ObjectRef(const SceneObject* o) {
  if (o) id = o->id();
}



// ---- Behaviour ---------------------------------------------------------------------

void Behaviour::SetEnabled(bool on) {
  if (_enabled == on) return;
  _enabled = on;
  if (!_object || !_object->_activeInHierarchy) return;
  Scene& s = *_object->_scene;
  if (on) {
    if (!_awoken) {
      _awoken = true;
      Awake();
    }
    if (_enabled && !_enableCalled && _object->_activeInHierarchy) {
      _enableCalled = true;
      OnEnable();
      if (!_started && !_startQueued) {
        _startQueued = true;
        s._startQueue.push_back(_id);
      }
    }
  } else if (_enableCalled) {
    _enableCalled = false;
    OnDisable();
  }
  s.RefreshTicking(this);
}

bool Behaviour::isActiveAndEnabled() const { return _enabled && _object && _object->_activeInHierarchy; }

// ---- SceneObject -----------------------------------------------------------------

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool on) {
  if (_activeSelf == on) return;
  _activeSelf = on;
  _scene->RefreshActive(this);
}

void SceneObject::MarkMovedTree(uint8_t bits) {
  _stale |= bits;
  ++_placementSerial;
  const uint8_t below = bits | STALE_POSITION;
  for (SceneObject* c : _children)
    if ((c->_stale & below) != below) c->MarkMovedTree(below);
}

void SceneObject::UpdateWorldPosition() const {
  const SceneObject& p = *_parent;
  const Quat& r = p.WorldRotation();
  const Vec3& s = p.WorldScale();
  const Vec3& at = p.WorldPosition();
  if (Unturned(r) && Unscaled(s)) _worldPosition = at + _localPosition;
  else _worldPosition = at + r * (s * _localPosition);
  _stale &= static_cast<uint8_t>(~STALE_POSITION);
}

void SceneObject::UpdateWorldRotation() const {
  const Quat& r = _parent->WorldRotation();
  _worldRotation = Unturned(r) ? _localRotation : r * _localRotation;
  _stale &= static_cast<uint8_t>(~STALE_ROTATION);
}

void SceneObject::UpdateWorldScale() const {
  const Vec3& s = _parent->WorldScale();
  _worldScale = Unscaled(s) ? _localScale : s * _localScale;
  _stale &= static_cast<uint8_t>(~STALE_SCALE);
}

// Under a parent that neither turns nor scales the world value is known at
// once, as under a plain root (see WriteUnderPlainRoot).
void SceneObject::SetPositionElsewhere(const Vec3& p) {
  if (!_parent) {
    WriteLocalPosition(p);
    return;
  }
  const SceneObject& parent = *_parent;
  const Vec3& at = parent.WorldPosition();
  if (!Unturned(parent.WorldRotation()) || !Unscaled(parent.WorldScale())) {
    WriteLocalPosition(parent.InverseTransformPoint(p));
    return;
  }
  if (!WriteLocalPosition(p - at)) return;
  _worldPosition = at + _localPosition;
  _stale &= static_cast<uint8_t>(~STALE_POSITION);
}

void SceneObject::SetUnitRotationElsewhere(const Quat& n) {
  if (!_parent) {
    WriteLocalRotation(n);
    return;
  }
  const Quat& r = _parent->WorldRotation();
  if (!Unturned(r)) {
    WriteLocalRotation(glm::normalize(glm::inverse(r) * n));
    return;
  }
  if (!WriteLocalRotation(n)) return;
  _worldRotation = n;
  _stale &= static_cast<uint8_t>(~STALE_ROTATION);
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
  const Quat& r = WorldRotation();
  const Vec3& s = WorldScale();
  if (Unturned(r) && Unscaled(s)) return WorldPosition() + local;
  return WorldPosition() + r * (s * local);
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
  const Vec3& s = WorldScale();
  const Quat& r = WorldRotation();
  const Vec3 d = world - WorldPosition();
  const Vec3 v = Unturned(r) ? d : glm::inverse(r) * d;
  if (Unscaled(s)) return v;
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void SceneObject::Rotate(const Vec3& axis, float degrees, Space space) {
  Quat r = AngleAxisDeg(degrees, axis);
  if (space == Space::Self) SetLocalRotation(_localRotation * r);
  else SetRotation(r * rotation());
}

void SceneObject::LookAt(const Vec3& worldPoint, const Vec3& upDir) {
  Vec3 d = worldPoint - position();
  if (Magnitude(d) < 1e-6f) return;
  SetRotation(LookRotation(d, upDir));
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  if (!ENG_CHECK(!newParent || newParent->_scene == _scene, "a parent from another scene")) return;
  for (SceneObject* p = newParent; p; p = p->_parent)
    if (!ENG_CHECK(p != this, "parenting an object under itself or its own child")) return;
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();

  auto& siblings = _parent ? _parent->_children : _scene->_roots;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  _parent = newParent;
  ++_scene->_hierarchySerial;
  (newParent ? newParent->_children : _scene->_roots).push_back(this);
  // A new parent changes every world value below: mark the whole tree now,
  // whatever its stale bits say (a root's never clear, having none of its own).
  MarkMovedTree(STALE_ALL);

  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = newParent ? newParent->lossyScale() : ONE;
    SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
  }
  bool inScene = newParent ? newParent->_inScene : _inScene;
  if (inScene != _inScene) _scene->MarkInScene(this, inScene);
  // A queued destruction takes what is under the object when the frame ends:
  // moving out of a dying parent saves the child, moving in dooms it.
  if (!_destroyQueued) _scene->MarkDestroying(this, newParent && newParent->_destroying);
  _scene->RefreshActive(this);
}

SceneObject* SceneObject::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return _children[static_cast<size_t>(i)];
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto* c : cur->_children)
      if (c->_name == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

int SceneObject::GetSiblingIndex() const {
  auto& siblings = _parent ? _parent->_children : _scene->_roots;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->_parent) o = o->_parent;
  return o;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->_parent)
    if (o == ancestor) return true;
  return false;
}

Behaviour* SceneObject::AttachBehaviour(std::unique_ptr<Behaviour> b) {
  Behaviour* raw = b.get();
  raw->_object = this;
  _behaviours.push_back(std::move(b));
  _scene->RegisterBehaviour(raw);
  if (_activeInHierarchy) {
    raw->_awoken = true;
    raw->Awake();
    if (raw->_enabled && _activeInHierarchy && !raw->_enableCalled && !raw->_destroying) {
      raw->_enableCalled = true;
      raw->OnEnable();
      raw->_startQueued = true;
      _scene->_startQueue.push_back(raw->_id);
    }
    _scene->RefreshTicking(raw);
  }
  return raw;
}

// ---- Scene: making objects ---------------------------------------------------------

Scene::Scene(Engine* owner) : _engine(owner), _serial(g_nextSerial++), _tag(TakeTag()) {
  _objects.emplace_back();     // index 0 is the null handle
  _behaviours.emplace_back();
  if (!s_current) s_current = this;
}

Scene::~Scene() {
  // Tear down without hooks: the program is ending this scene wholesale.
  for (auto& slot : _objects) slot.obj.reset();
  g_liveTags[_tag] = false;
  if (s_current == this) s_current = nullptr;
}

void Scene::ForeignHandle(Id id) const {
  ENG_CHECK(!g_liveTags[id.sceneTag()], "a handle of another running scene was used in this one");
}


namespace {
// A free slot index (reused first), growing the table when none is free.
template <class Slot>
uint32_t TakeSlot(std::vector<Slot>& table, std::vector<uint32_t>& freeList) {
  if (!freeList.empty()) {
    uint32_t index = freeList.back();
    freeList.pop_back();
    return index;
  }
  table.emplace_back();
  return static_cast<uint32_t>(table.size() - 1);
}
}  // namespace

SceneObject* Scene::NewObject(std::string name, SceneObject* parent, bool inScene) {
  uint32_t index = TakeSlot(_objects, _freeObjects);
  auto& slot = _objects[index];
  slot.gen = NextGen();
  slot.obj.reset(new SceneObject());
  SceneObject* o = slot.obj.get();
  o->_scene = this;
  o->_id = MakeId(index, slot.gen);
  o->_name = std::move(name);
  o->_inScene = parent ? parent->_inScene : inScene;
  o->_parent = parent;
  (parent ? parent->_children : _roots).push_back(o);
  ++_liveObjects;
  return o;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  SceneObject* o = NewObject(std::move(name), parent, true);
  RefreshActive(o);
  return o;
}

SceneObject* Scene::CreateTemplate(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, false);
}

void Scene::RegisterBehaviour(Behaviour* b) {
  uint32_t index = TakeSlot(_behaviours, _freeBehaviours);
  // The step lists make their room now, with the slot table, so that a frame
  // that rebuilds one never allocates.
  for (PhaseList& list : _phaseLists)
    if (list.slots.capacity() < _behaviours.size()) list.slots.reserve(_behaviours.capacity());
  auto& slot = _behaviours[index];
  slot.gen = NextGen();
  slot.ptr = b;
  SetTicking(index, 0);
  b->_id = MakeId(index, slot.gen);
  b->_type = b->ClassTypeIndex();
  b->_phases = b->Phases();
  // A class that skipped BehaviourOf<itself> would be cloned and dispatched as its base.
  ENG_CHECK(b->ClassType() == typeid(*b), "a behaviour class must derive from BehaviourOf<itself>");
}

void Scene::MarkInScene(SceneObject* o, bool inScene) {
  o->_inScene = inScene;
  for (auto* c : o->_children) MarkInScene(c, inScene);
}

void Scene::MarkDestroying(SceneObject* o, bool destroying) {
  if (o->_destroyQueued) return;  // its own Destroy call stands for it and its children
  o->_destroying = destroying;
  for (auto* c : o->_children) MarkDestroying(c, destroying);
}

void Scene::AddToScene(SceneObject* root, SceneObject* parent) {
  if (parent) root->SetParent(parent, false);
  MarkInScene(root, true);
  RefreshActive(root);
}

SceneObject* Scene::CopyTree(const SceneObject& src, std::vector<std::pair<Id, Id>>& objMap,
                             std::vector<std::pair<Id, Id>>& behMap) {
  SceneObject* o = NewObject(src._name, nullptr, false);
  objMap.emplace_back(src._id, o->_id);
  o->_tag = src._tag;
  o->_layer = src._layer;
  o->_activeSelf = src._activeSelf;
  o->_localPosition = src._localPosition;
  o->_localRotation = src._localRotation;
  o->_localScale = src._localScale;
  for (auto& b : src._behaviours) {
    auto copy = b->CloneBehaviour();
    copy->_object = o;
    Behaviour* raw = copy.get();
    o->_behaviours.push_back(std::move(copy));
    RegisterBehaviour(raw);
    behMap.emplace_back(b->_id, raw->_id);
  }
  for (auto* c : src._children) {
    SceneObject* cc = CopyTree(*c, objMap, behMap);
    _roots.erase(std::find(_roots.begin(), _roots.end(), cc));
    cc->_parent = o;
    o->_children.push_back(cc);
  }
  return o;
}

SceneObject* Scene::CopyAndAttach(const SceneObject& source, SceneObject* parent) {
  ENG_CHECK(source._scene == this, "cloning an object of another scene");
  std::vector<std::pair<Id, Id>> objMap, behMap;
  SceneObject* root = CopyTree(source, objMap, behMap);
  // Sorted, so re-pointing a tree's references costs n log n, not n squared.
  std::sort(objMap.begin(), objMap.end(), PairBefore);
  std::sort(behMap.begin(), behMap.end(), PairBefore);
  RemapVisitor remap(objMap, behMap);
  for (auto& [from, to] : behMap) ResolveBehaviour(to)->Describe(remap);
  if (parent) {
    _roots.erase(std::find(_roots.begin(), _roots.end(), root));
    root->_parent = parent;
    parent->_children.push_back(root);
  }
  return root;
}

SceneObject* Scene::Clone(const SceneObject& source, SceneObject* parent) {
  SceneObject* root = CopyAndAttach(source, parent);
  if (!parent) {
    // The source may sit under a parent: its local values are not its place.
    root->_localPosition = source.position();
    root->_localRotation = source.rotation();
    root->MarkMoved(SceneObject::STALE_ALL);
  }
  MarkInScene(root, parent ? parent->_inScene : true);
  RefreshActive(root);
  return root;
}

SceneObject* Scene::Clone(const SceneObject& source, const Vec3& position, const Quat& rotation,
                          SceneObject* parent) {
  SceneObject* root = CopyAndAttach(source, parent);
  root->SetPosition(position);
  root->SetRotation(rotation);
  MarkInScene(root, parent ? parent->_inScene : true);
  RefreshActive(root);
  return root;
}

SceneObject* Scene::CloneAsTemplate(const SceneObject& source, SceneObject* parent) {
  SceneObject* root = CopyAndAttach(source, parent);
  MarkInScene(root, false);
  return root;
}

// ---- Scene: activity ---------------------------------------------------------------

void Scene::RefreshTicking(Behaviour* b) {
  SetTicking(b->_id.slot(), b->_started && b->_enableCalled && !b->_destroying ? b->_phases : 0);
}

void Scene::SetTicking(uint32_t slot, uint8_t phases) {
  uint8_t& ticking = _behaviours[slot].ticking;
  const uint8_t gained = phases & ~ticking, lost = ticking & ~phases;
  ticking = phases;
  if (!(gained | lost)) return;
  for (uint8_t phase : {Behaviour::FIXED_UPDATE, Behaviour::UPDATE, Behaviour::LATE_UPDATE}) {
    PhaseList& list = _phaseLists[PhaseListIndex(phase)];
    if (gained & phase) list.stale = true;
    if (lost & phase && ++list.dropped > list.slots.size() / 2) list.stale = true;
  }
  if (gained & _dispatching) _gainedDuringPass = true;
}

void Scene::RebuildPhaseList(PhaseList& list, uint8_t phase) {
  list.slots.clear();
  for (uint32_t i = 1; i < _behaviours.size(); ++i)
    if (_behaviours[i].ticking & phase) list.slots.push_back(i);
  list.dropped = 0;
  list.stale = false;
}

void Scene::RefreshActive(SceneObject* o) {
  bool parentActive = o->_parent ? o->_parent->_activeInHierarchy : true;
  bool now = o->_inScene && o->_activeSelf && parentActive;
  if (now == o->_activeInHierarchy) return;
  if (now) Activate(o);
  else Deactivate(o);
}

void Scene::MarkActiveTree(SceneObject* o, std::vector<SceneObject*>& woken) {
  o->_activeInHierarchy = true;
  woken.push_back(o);
  for (auto* c : o->_children)
    if (c->_inScene && c->_activeSelf && !c->_activeInHierarchy) MarkActiveTree(c, woken);
}

void Scene::Activate(SceneObject* o) {
  // The whole subtree counts as active before any hook runs, so a creation
  // step can already find the behaviours of its children.
  // The list is a member reused as a stack, so switching a pooled object on
  // allocates nothing; a hook that activates more stacks its own part on top
  // and takes it off again before we go on.
  const size_t base = _activating.size();
  MarkActiveTree(o, _activating);
  const size_t end = _activating.size();
  for (size_t k = base; k < end; ++k) {
    SceneObject* w = _activating[k];
    if (Resolve(w->_id) != w || !w->_activeInHierarchy) continue;  // a hook switched it off again
    // Index loops: a hook may add behaviours or children while we walk.
    for (size_t i = 0; i < w->_behaviours.size(); ++i) {
      Behaviour* b = w->_behaviours[i].get();
      if (b->_destroying) continue;
      if (!b->_awoken) {
        b->_awoken = true;
        b->Awake();
      }
      if (!w->_activeInHierarchy) break;
      if (b->_enabled && !b->_enableCalled) {
        b->_enableCalled = true;
        b->OnEnable();
        if (!b->_started && !b->_startQueued) {
          b->_startQueued = true;
          _startQueue.push_back(b->_id);
        }
      }
      RefreshTicking(b);
      if (!w->_activeInHierarchy) break;
    }
  }
  _activating.resize(base);
}

void Scene::Deactivate(SceneObject* o) {
  o->_activeInHierarchy = false;
  for (size_t i = 0; i < o->_behaviours.size(); ++i) {
    Behaviour* b = o->_behaviours[i].get();
    if (b->_enableCalled) {
      b->_enableCalled = false;
      b->OnDisable();
    }
    RefreshTicking(b);
  }
  // A hook may move a child out (or in) while we walk: stay on an index
  // whose child changed, since refreshing one twice does nothing.
  for (size_t i = 0; i < o->_children.size();) {
    SceneObject* c = o->_children[i];
    RefreshActive(c);
    if (i < o->_children.size() && o->_children[i] == c) ++i;
  }
}

// ---- Scene: destruction ------------------------------------------------------------

void Scene::Destroy(SceneObject* o) {
  if (!o || o->_destroying) return;
  if (!ENG_CHECK(o->_scene == this, "destroying an object of another scene")) return;
  std::vector<SceneObject*>& stack = _destroyWalk;
  stack.assign(1, o);
  while (!stack.empty()) {
    SceneObject* cur = stack.back();
    stack.pop_back();
    cur->_destroying = true;
    for (auto* c : cur->_children) stack.push_back(c);
  }
  o->_destroyQueued = true;
  _destroyQueue.push_back(o->_id);
}

void Scene::Destroy(Behaviour* b) {
  if (!b || b->_destroying) return;
  b->_destroying = true;
  _behaviourDestroyQueue.push_back(b->_id);
}

void Scene::CallDestroyHooks(SceneObject* o) {
  for (size_t i = 0; i < o->_behaviours.size(); ++i) {
    Behaviour* b = o->_behaviours[i].get();
    if (b->_enableCalled) {
      b->_enableCalled = false;
      b->OnDisable();
    }
    if (b->_awoken) {
      b->_awoken = false;
      b->OnDestroy();
    }
    SetTicking(b->_id.slot(), 0);
  }
  o->_activeInHierarchy = false;
  for (size_t i = 0; i < o->_children.size(); ++i) CallDestroyHooks(o->_children[i]);
}

void Scene::ReleaseBehaviour(Behaviour* b) {
  SetTicking(b->_id.slot(), 0);
  auto& slot = _behaviours[b->_id.slot()];
  slot.ptr = nullptr;
  slot.gen = 0;
  _freeBehaviours.push_back(b->_id.slot());
}

void Scene::Release(SceneObject* o) {
  for (auto* c : o->_children) Release(c);
  o->_children.clear();
  for (auto& b : o->_behaviours) ReleaseBehaviour(b.get());
  auto& slot = _objects[o->_id.slot()];
  slot.gen = 0;
  _freeObjects.push_back(o->_id.slot());
  --_liveObjects;
  slot.obj.reset();
}

void Scene::FlushDestroyed() {
  // Hooks may destroy more; keep going until nothing is queued.
  while (!_destroyQueue.empty() || !_behaviourDestroyQueue.empty()) {
    // Swapped with scratch lists rather than fresh ones, so both keep their room.
    std::vector<Id>& behaviours = _flushBehaviours;
    behaviours.clear();
    behaviours.swap(_behaviourDestroyQueue);
    for (Id id : behaviours) {
      Behaviour* b = ResolveBehaviour(id);
      if (!b) continue;
      if (b->_enableCalled) {
        b->_enableCalled = false;
        b->OnDisable();
      }
      if (b->_awoken) {
        b->_awoken = false;
        b->OnDestroy();
      }
      SceneObject* o = b->_object;
      ReleaseBehaviour(b);
      auto& list = o->_behaviours;
      list.erase(std::find_if(list.begin(), list.end(), [b](auto& p) { return p.get() == b; }));
    }
    std::vector<Id>& objects = _flushObjects;
    objects.clear();
    objects.swap(_destroyQueue);
    for (Id id : objects) {
      SceneObject* o = Resolve(id);
      if (!o) continue;  // already went with a parent
      CallDestroyHooks(o);
    }
    for (Id id : objects) {
      SceneObject* o = Resolve(id);
      if (!o) continue;
      auto& siblings = o->_parent ? o->_parent->_children : _roots;
      siblings.erase(std::find(siblings.begin(), siblings.end(), o));
      Release(o);
    }
  }
}

void Scene::KeepAcrossLoads(SceneObject* o) {
  if (o) o->root()->_keepAcrossLoads = true;
}

void Scene::UnloadScene() {
  for (SceneObject* r : Roots())
    if (!r->_keepAcrossLoads) Destroy(r);
}

// ---- Scene: lookups and dispatch ---------------------------------------------------

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  for (auto* r : _roots)
    if (r->_inScene) out.push_back(r);
  return out;
}

void Scene::RunStarts() {
  _startSnapshot.clear();
  _startSnapshot.swap(_startQueue);
  for (Id id : _startSnapshot) {
    Behaviour* b = ResolveBehaviour(id);
    if (!b) continue;
    b->_startQueued = false;
    if (b->_started || !b->_enableCalled || b->_destroying) continue;  // re-queued on its next enable
    b->_started = true;
    b->Start();
    RefreshTicking(b);
  }
}

template <class Fn>
void Scene::Dispatch(uint8_t phase, Fn fn) {
  // The pass visits the slots in order, each as it reads when its turn
  // comes. The range is fixed at the start: behaviours added during the pass
  // join next frame; slots freed during the pass read as not ticking.
  const size_t n = _behaviours.size();
  PhaseList& list = _phaseLists[PhaseListIndex(phase)];
  if (list.stale) RebuildPhaseList(list, phase);
  const uint8_t outer = _dispatching;
  _dispatching = phase;
  _gainedDuringPass = false;
  // The list is only rebuilt before a pass, so it stays put during this one.
  for (size_t k = 0; k < list.slots.size(); ++k) {
    const uint32_t i = list.slots[k];
    if (_behaviours[i].ticking & phase) fn(_behaviours[i].ptr);
    if (_gainedDuringPass) {
      // A behaviour switched on during the pass gets the step this frame if
      // its slot is still ahead: finish the pass over the whole table.
      for (size_t j = i + 1; j < n; ++j)
        if (_behaviours[j].ticking & phase) fn(_behaviours[j].ptr);
      break;
    }
  }
  _dispatching = outer;
}

void Scene::RunFixedUpdate() {
  Dispatch(Behaviour::FIXED_UPDATE, [](Behaviour* b) { b->FixedUpdate(); });
}
void Scene::RunUpdate() {
  Dispatch(Behaviour::UPDATE, [](Behaviour* b) { b->Update(); });
}
void Scene::RunLateUpdate() {
  Dispatch(Behaviour::LATE_UPDATE, [](Behaviour* b) { b->LateUpdate(); });
}

}  // namespace eng
