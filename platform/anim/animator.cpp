/*
 * Holds an animator's parameters, layer weights and play state, and ties it to a controller and to
 * its scene's animation world. Setters store parameters under hashed ids, whether or not a
 * controller is bound yet. Bind then looks the controller up by name, rebuilds the parameter list
 * in the controller's order and starts each layer in its default state. Enabling and disabling add
 * the animator to the world and take it out, and joint queries go back to that world for the pose.
 */
#include "platform/anim/animator.h"

#include <map>

#include "platform/anim/animation_world.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace eng {

namespace {
// Names seen by StringToHash, so messages can show a name instead of a number.
std::map<int, std::string>& KnownNames() {
  // Built on the first call, so names hashed during static initialisation in other source files
  // already find a constructed map.
  static std::map<int, std::string> names;
  return names;
}

int64_t CurrentFrame() { return Engine::HasCurrent() ? Time::frameCount() : 0; }
}  // namespace

// Binding, layers and world slot keep their defaults here, so a copy plays nothing until its own
// Bind has run.
Animator::Animator(const Animator& o)
    : BehaviourOf(o),
      layerCount(o.layerCount),
      applyRootMotion(o.applyRootMotion),
      speed(o.speed),
      cycleOffset(o.cycleOffset),
      controller(o.controller) {}

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Read as unsigned so bytes above 127 are not sign-extended, which would change the id. "a"
  // hashes to 0xE40C292C, which is -468965076 as an int, so negative ids are normal.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  int id = static_cast<int>(h);
  auto& names = KnownNames();
  // If two names share an id, the first one hashed stays the one shown.
  if (names.find(id) == names.end()) names.emplace(id, std::string(name));
  return id;
}

std::string Animator::HashToName(int id) {
  auto& names = KnownNames();
  auto it = names.find(id);
  if (it != names.end()) return it->second;
  // Appended rather than "#" + text: GCC 12 warns (wrongly) about the latter at -O2.
  std::string unknown = "#";
  unknown += std::to_string(id);
  return unknown;
}

// ---- Parameters ------------------------------------------------------------------------

Animator::Param* Animator::FindParam(int id) {
  for (Param& p : _params)
    if (p.id == id) return &p;
  return nullptr;
}

const Animator::Param* Animator::FindParam(int id) const {
  for (const Param& p : _params)
    if (p.id == id) return &p;
  return nullptr;
}

// The kind counts only when the parameter is new; an existing one keeps its own, whichever setter
// is called. The reference points into _params, so a later insertion can invalidate it.
Animator::Param& Animator::ParamFor(int id, ParamKind kind) {
  if (Param* p = FindParam(id)) return *p;
  Param& p = _params.emplace_back();
  p.id = id;
  p.kind = kind;
  return p;
}

void Animator::SetBool(int id, bool v) { ParamFor(id, ParamKind::Bool).value = v ? 1.f : 0.f; }

// Any non-zero float reads as true, while triggers and unknown ids read as false.
bool Animator::GetBool(int id) const {
  const Param* p = FindParam(id);
  return p && p->kind != ParamKind::Trigger && p->value != 0;
}

void Animator::SetFloat(int id, float v) { ParamFor(id, ParamKind::Float).value = v; }

float Animator::GetFloat(int id) const {
  const Param* p = FindParam(id);
  return p && p->kind != ParamKind::Trigger ? p->value : 0.f;
}

void Animator::SetTrigger(int id) {
  Param& t = ParamFor(id, ParamKind::Trigger);
  t.value = 1;
  t.setFrame = CurrentFrame();
  // Counts calls, not transitions: firing twice before the trigger is taken leaves it set once but
  // adds 2 here.
  ++t.count;
  _triggerSet = true;
}

void Animator::ResetTrigger(int id) {
  // Leaves the count alone and, unlike the setters, never creates a parameter.
  if (Param* p = FindParam(id); p && p->kind == ParamKind::Trigger) p->value = 0;
}

bool Animator::IsTriggerSet(int id) const {
  const Param* p = FindParam(id);
  return p && p->kind == ParamKind::Trigger && p->value != 0;
}

int Animator::TriggerCount(int id) const {
  const Param* p = FindParam(id);
  return p ? p->count : 0;
}

// ---- Layers --------------------------------------------------------------------------------

void Animator::SetLayerWeight(int layer, float w) {
  if (layer < 0 || layer >= layerCount) return;
  size_t i = static_cast<size_t>(layer);
  // Setting layer 2 first grows both arrays to three entries, but layers 0 and 1 keep a flag of 0,
  // so GetLayerWeight still gives their authored or default weight instead of the filler 0.
  if (_weights.size() <= i) {
    _weights.resize(i + 1, 0.f);
    _weightSet.resize(i + 1, 0);
  }
  _weights[i] = Clamp01(w);
  _weightSet[i] = 1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount) return 0.f;
  size_t i = static_cast<size_t>(layer);
  if (i < _weightSet.size() && _weightSet[i]) return _weights[i];
  if (_controller && i < _controller->layers.size()) return _controller->layers[i].weight;
  return layer == 0 ? 1.f : 0.f;
}

// ---- What is playing ---------------------------------------------------------------------

int Animator::CurrentState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return -1;
  return _layers[static_cast<size_t>(layer)].state;
}

float Animator::StateTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return 0.f;
  return _layers[static_cast<size_t>(layer)].time;
}

bool Animator::IsInState(int layer, std::string_view stateName) const {
  int s = CurrentState(layer);
  // A state of 0 or more implies filled layers, which Bind creates only once it has a controller;
  // SetController clears the two together.
  return s >= 0 && _controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name == stateName;
}

float Animator::FadeShare(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return 1.f;
  const LayerPlay& l = _layers[static_cast<size_t>(layer)];
  // Also keeps the division below from a zero duration. A fade 0.1 s into 0.4 s gives 0.25.
  if (l.fromState < 0 || l.fadeDuration <= 0) return 1.f;
  return Clamp01(l.fadeElapsed / l.fadeDuration);
}

glm::mat4 Animator::JointMatrix(int joint) const {
  if (!posed() || joint < 0 || joint >= static_cast<int>(_controller->model->joints.size())) return glm::mat4(1);
  return _world->JointModel(*this, static_cast<uint32_t>(joint)).Matrix();
}

Vec3 Animator::JointPosition(std::string_view jointName) const {
  int joint = _controller && _controller->model ? _controller->model->FindJoint(jointName) : -1;
  if (joint < 0 || !posed()) return object().position();
  // Column 3 of a glm matrix is its translation, here in the object's space, so the object's
  // transform takes it to the world.
  return object().TransformPoint(Vec3(JointMatrix(joint)[3]));
}

// ---- Lifecycle ------------------------------------------------------------------------

// Parameters take the controller's order, so its conditions index them
// directly; values written before (by id) carry over.
void Animator::Bind() {
  if (controller.empty()) return;
  AnimationWorld& world = AnimationWorld::Of(object().scene());
  _controller = world.FindController(controller);
  if (!_controller) return;
  // Built apart from _params because the old list is still searched for values while the new one
  // fills.
  std::vector<Param> params;
  for (const AnimParam& p : _controller->params) {
    Param& mine = params.emplace_back();
    mine.id = p.id;
    mine.kind = p.kind;
    if (const Param* old = FindParam(p.id)) {
      mine.value = old->value;
      mine.setFrame = old->setFrame;
      mine.count = old->count;
    }
  }
  // Parameters the controller lacks go at the end, so its indices still hold: with C and B written
  // earlier and a controller listing A and B, the result is A, B, C.
  for (const Param& old : _params)
    if (_controller->FindParam(old.id) < 0) params.push_back(old);
  _params = std::move(params);
  // The controller's count replaces the authored one, and with it the range the weight calls
  // accept.
  layerCount = static_cast<int32_t>(_controller->layers.size());
  _layers.assign(_controller->layers.size(), LayerPlay{});
  for (size_t i = 0; i < _layers.size(); ++i) _layers[i].state = _controller->layers[i].defaultState;
  _attachments.clear();
  const Model& model = *_controller->model;
  for (int i = 0; i < object().childCount(); ++i) {
    SceneObject* child = object().GetChild(i);
    int joint = model.FindJoint(child->name());
    if (joint >= 0) _attachments.emplace_back(ObjectRef(child), joint);
  }
}

void Animator::Awake() { Bind(); }

void Animator::SetController(std::string name) {
  controller = std::move(name);
  bool playing = _worldSlot >= 0;
  // Done while the old controller and layers are still in place, before the lines below drop them.
  if (playing) _world->Remove(this);
  _controller = nullptr;
  // If Bind finds no controller, the empty list makes CurrentState give -1. Weights set earlier
  // are not cleared and apply to the new controller's layers.
  _layers.clear();
  Bind();
  if (playing) AnimationWorld::Of(object().scene()).Add(this);
}

void Animator::OnEnable() { AnimationWorld::Of(object().scene()).Add(this); }

void Animator::OnDisable() { AnimationWorld::Of(object().scene()).Remove(this); }

// Lists the same five settings the copy constructor copies; a new authored setting belongs in
// both.
void Animator::Describe(FieldVisitor& v) {
  v("layerCount", layerCount);
  v("applyRootMotion", applyRootMotion);
  v("speed", speed);
  v("cycleOffset", cycleOffset);
  v("controller", controller);
}

}  // namespace eng
