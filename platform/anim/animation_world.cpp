#include "platform/anim/animation_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/anim/clip_sampler.h"
#include "platform/core/check.h"
#include "platform/core/engine.h"

namespace eng {

namespace {

Affine FromMatrix(const glm::mat4& m) {
  Affine a;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) a.c[col][row] = m[col][row];
  return a;
}

// A joint's palette entry: its four columns, three floats each. Each
// column goes as one four-float store, its spare lane overwritten by the
// next (the palette keeps a spare column's room at its end).
void WriteColumns(const Affine& a, float* out) {
  std::memcpy(out, &a.c[0], sizeof(Float4));
  std::memcpy(out + 3, &a.c[1], sizeof(Float4));
  std::memcpy(out + 6, &a.c[2], sizeof(Float4));
  std::memcpy(out + 9, &a.c[3], sizeof(Float4));
}

// out = a * b for affine transforms (b's columns in a's frame): each
// column of out is a's columns weighed by that column's entries of b.
inline void Compose(const Affine& a, const Affine& b, Affine& out) {
  for (int col = 0; col < 4; ++col)
    out.c[col] = a.c[0] * b.c[col][0] + a.c[1] * b.c[col][1] + a.c[2] * b.c[col][2] + a.c[3] * b.c[col][3];
}

Quat BlendRotation(const Quat& a, Quat b, float w) {
  if (glm::dot(a, b) < 0) b = -b;
  const Quat q = a * (1 - w) + b * w;
  return q * (1.f / std::sqrt(glm::dot(q, q)));
}

void BlendPose(const JointPose& from, const JointPose& to, float w, JointPose& out) {
  out.t = from.t + (to.t - from.t) * w;
  out.r = BlendRotation(from.r, to.r, w);
  out.s = from.s + (to.s - from.s) * w;
}

// How far into its clip a looping state's clock is moved (Animator::cycleOffset).
float CycleShift(const Animator& a, const AnimState& s, float duration) {
  return s.loop ? a.cycleOffset * duration : 0.f;
}

// Adds `sampled`'s difference from the rest pose, `w` of it, onto `base`.
void AddPose(const JointPose& rest, const JointPose& sampled, float w, JointPose& base) {
  base.t += (sampled.t - rest.t) * w;
  Quat delta = glm::inverse(rest.r) * sampled.r;
  base.r = glm::normalize(base.r * BlendRotation(IDENTITY, delta, w));
  base.s *= Vec3(1) + (sampled.s / rest.s - Vec3(1)) * w;
}

}  // namespace

// ---- Skinned mesh library ---------------------------------------------------------------------

void SkinnedMeshLibrary::Add(const Model& model) {
  const uint32_t baseVertex = static_cast<uint32_t>(_vertices.size());
  const uint32_t baseIndex = static_cast<uint32_t>(_indices.size());
  _vertices.insert(_vertices.end(), model.vertices.begin(), model.vertices.end());
  for (uint32_t i : model.indices) _indices.push_back(baseVertex + i);
  for (const ModelMesh& mesh : model.meshes) {
    Entry e;
    e.name = model.name + "/" + mesh.name;
    e.model = &model;
    e.firstPart = static_cast<int>(_parts.size());
    e.partCount = static_cast<int>(mesh.parts.size());
    for (const ModelMesh::Part& p : mesh.parts) _parts.push_back({baseIndex + p.firstIndex, p.indexCount, p.color});
    MeasureBounds(e);
    _entries.push_back(std::move(e));
  }
  ++_version;
}

void SkinnedMeshLibrary::MeasureBounds(Entry& e) const {
  Vec3 lo{1e30f}, hi{-1e30f};
  auto each = [&](auto&& visit) {
    for (int p = e.firstPart; p < e.firstPart + e.partCount; ++p) {
      const Part& part = _parts[static_cast<size_t>(p)];
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
        const float* at = _vertices[_indices[i]].pos;
        visit(Vec3{at[0], at[1], at[2]});
      }
    }
  };
  each([&](const Vec3& v) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  });
  if (lo.x > hi.x) return;  // no triangles
  e.boundsCenter = (lo + hi) * 0.5f;
  float reach = 0;
  each([&](const Vec3& v) { reach = std::max(reach, glm::length(v - e.boundsCenter)); });
  // A limb turning about a joint inside the body keeps within about the
  // body's own reach of its middle; half as much again covers a limb
  // stretched out and a fall to the ground.
  e.boundsRadius = reach * 1.5f;
}

int SkinnedMeshLibrary::Find(std::string_view name) const {
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- World ---------------------------------------------------------------------------------

AnimationWorld::AnimationWorld(Engine& engine) : _engine(engine) {
  // Room for a busy frame's events, so the first ones of a level allocate nothing.
  _pending.reserve(256);
  _locals.resize(MAX_MODEL_JOINTS);
  _model.resize(MAX_MODEL_JOINTS);
  _palette.assign(PALETTE_ROW_JOINTS * 12 + 4, 0.f);
  for (uint32_t j = 0; j < MAX_MODEL_JOINTS; ++j) WriteColumns(Affine{}, &_palette[j * 12]);
}

glm::mat4 Affine::Matrix() const {
  glm::mat4 m;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) m[col][row] = c[col][row];
  return m;
}

AnimationWorld& AnimationWorld::Of(const Scene& scene) { return scene.engine().Module<AnimationWorld>(); }

void AnimationWorld::AddModel(ModelPtr model) {
  if (!ENG_CHECK(model && !_models.count(model->name), "a model name may be added once")) return;
  ModelData d;
  d.model = model;
  for (const ModelJoint& j : model->joints) d.parents.push_back(j.parent);
  for (const ModelJoint& j : model->joints) {
    d.inverseBind.push_back(FromMatrix(j.inverseBind));
    d.bindMovesOnly.push_back(glm::mat3(j.inverseBind) == glm::mat3(1) ? 1 : 0);
  }
  for (const Clip& c : model->clips) d.tracks.push_back(ClipTracks::Of(c));
  d.moves.assign(model->joints.size(), 0);
  for (const Clip& c : model->clips)
    for (const ClipChannel& ch : c.channels)
      if (ch.joint >= 0 && ch.joint < static_cast<int>(d.moves.size())) d.moves[static_cast<size_t>(ch.joint)] = 1;
  for (size_t j = 0; j < d.moves.size(); ++j)  // parents come before their children
    if (d.parents[j] >= 0 && d.moves[static_cast<size_t>(d.parents[j])]) d.moves[j] = 1;
  model->RestPose(d.rest);
  _modelData.push_back(std::move(d));
  _models[model->name] = model;
  _meshes.Add(*model);
}

ModelPtr AnimationWorld::FindModel(const std::string& name) const {
  auto it = _models.find(name);
  return it == _models.end() ? nullptr : it->second;
}

void AnimationWorld::AddController(AnimControllerPtr controller) { _controllers[controller->name] = std::move(controller); }

AnimControllerPtr AnimationWorld::FindController(const std::string& name) const {
  auto it = _controllers.find(name);
  return it == _controllers.end() ? nullptr : it->second;
}

std::vector<std::string> AnimationWorld::ControllerNames() const {
  std::vector<std::string> out;
  for (auto& [name, c] : _controllers) out.push_back(name);
  return out;
}

void AnimationWorld::RegisterCall(const std::string& name, Call call, CallArgument takes) {
  _calls[name] = std::move(call);
  _callArguments[name] = takes;
}

std::string AnimationWorld::ArgumentProblem(const std::string& name, float argument) const {
  auto it = _callArguments.find(name);
  if (it == _callArguments.end() || it->second == CallArgument::AnyNumber) return "";
  // Both ends as floats: 2^31 is the first float past the int range.
  const bool whole = argument >= -2147483648.f && argument < 2147483648.f && std::trunc(argument) == argument;
  return whole ? "" : "a whole number from -2147483648 to 2147483647";
}

const AnimationWorld::ModelData* AnimationWorld::DataOf(const Model* m) const {
  for (const ModelData& d : _modelData)
    if (d.model.get() == m) return &d;
  return nullptr;
}

// ---- Joint blocks ---------------------------------------------------------------------------

uint32_t AnimationWorld::Allocate(uint32_t count) {
  for (size_t i = 0; i < _free.size(); ++i)
    if (_free[i].second == count) {
      uint32_t first = _free[i].first;
      _free[i] = _free.back();
      _free.pop_back();
      return first;
    }
  uint32_t first = _jointEnd;
  _jointEnd += count;
  _locals.resize(_jointEnd);
  _model.resize(_jointEnd);
  const size_t rows = (_jointEnd + PALETTE_ROW_JOINTS - 1) / PALETTE_ROW_JOINTS;
  _palette.resize(rows * PALETTE_ROW_JOINTS * 12 + 4, 0.f);
  return first;
}

void AnimationWorld::Release(uint32_t first, uint32_t count) { _free.emplace_back(first, count); }

void AnimationWorld::Add(Animator* a) {
  if (a->_worldSlot >= 0) return;
  a->_world = this;
  a->_worldSlot = static_cast<int>(_animators.size());
  _animators.push_back(a);
  a->_firstJoint = BIND_POSE_PALETTE;
  if (!a->_controller) return;
  const ModelData* d = DataOf(a->_controller->model.get());
  if (!ENG_CHECK(d, "an animator's model belongs to its engine's animation world")) {
    a->_controller = nullptr;
    return;
  }
  a->_firstJoint = Allocate(static_cast<uint32_t>(d->rest.size()));
  a->_followed = false;
  a->_followEveryStep = false;
  a->_matricesAt = UINT64_MAX;  // a new joint block: nothing worked out in it yet
  for (auto& [ref, joint] : a->_attachments)
    if (d->moves[static_cast<size_t>(joint)]) a->_followEveryStep = true;
  // Posed at once, so a character switched on after this frame's step is
  // not drawn from stale joints.
  Pose(*a);
}

void AnimationWorld::Remove(Animator* a) {
  int slot = a->_worldSlot;
  if (slot < 0 || slot >= static_cast<int>(_animators.size()) || _animators[static_cast<size_t>(slot)] != a) return;
  _animators[static_cast<size_t>(slot)] = _animators.back();
  _animators[static_cast<size_t>(slot)]->_worldSlot = slot;
  _animators.pop_back();
  a->_worldSlot = -1;
  a->_keptAt = UINT64_MAX;
  if (a->_controller && a->_firstJoint != BIND_POSE_PALETTE)
    Release(a->_firstJoint, static_cast<uint32_t>(a->_controller->model->joints.size()));
  a->_firstJoint = BIND_POSE_PALETTE;
}

// ---- The step ------------------------------------------------------------------------------

void AnimationWorld::AfterUpdate() { Advance(_engine.clock().deltaTime); }

void AnimationWorld::Advance(float dt) {
  if (_engine.clock().blendsDrawing) KeepLastPalette();
  ++_steps;
  for (size_t i = 0; i < _animators.size(); ++i) {
    Animator& a = *_animators[i];
    if (a._controller || a._triggerSet) Step(a, dt);  // one with neither has nothing to step
  }
  // Calls run once every character is posed: they may switch characters
  // off, start others or change parameters, which the walk above must not see.
  for (size_t i = 0; i < _pending.size(); ++i) {
    const Pending p = _pending[i];
    Behaviour* b = _engine.scene().ResolveBehaviour(p.animator);
    if (b && b->isActiveAndEnabled()) (*p.call)(b->object(), p.argument);
  }
  _pending.clear();
}

void AnimationWorld::Step(Animator& a, float dt) {
  if (a._controller) {
    for (size_t i = 0; i < a._layers.size(); ++i) StepLayer(a, static_cast<int>(i), dt);
    Pose(a);
  }
  ExpireTriggers(a);
}

void AnimationWorld::ExpireTriggers(Animator& a) {
  if (!a._triggerSet) return;  // most characters have none set, most frames
  const int64_t frame = _engine.clock().frameCount;
  bool stillSet = false;
  for (Animator::Param& p : a._params) {
    if (p.kind != ParamKind::Trigger || p.value == 0) continue;
    if (p.setFrame < frame) p.value = 0;
    else stillSet = true;
  }
  a._triggerSet = stillSet;
}

bool AnimationWorld::Holds(const Animator& a, const AnimTransition& t) const {
  for (const AnimCondition& c : t.conditions) {
    const Animator::Param& p = a._params[static_cast<size_t>(c.param)];
    if (!ConditionHolds(c.kind, p.value, c.operand)) return false;
  }
  return true;
}

void AnimationWorld::StepLayer(Animator& a, int layerIndex, float dt) {
  const AnimLayer& layer = a._controller->layers[static_cast<size_t>(layerIndex)];
  const Model& model = *a._controller->model;
  Animator::LayerPlay& l = a._layers[static_cast<size_t>(layerIndex)];
  const AnimState& state = layer.states[static_cast<size_t>(l.state)];
  const float duration = model.clips[static_cast<size_t>(state.clip)].duration;

  l.lastTime = l.time;
  l.time += dt * state.speed * a.speed;
  if (l.fromState >= 0) {
    l.fromTime += dt * layer.states[static_cast<size_t>(l.fromState)].speed * a.speed;
    l.fadeElapsed += dt;
    if (l.fadeElapsed >= l.fadeDuration) l.fromState = -1;
  }
  if (layerIndex == 0 || a.GetLayerWeight(layerIndex) > 0) {
    const float shift = CycleShift(a, state, duration);
    QueueEvents(a, state, l.lastTime + shift, l.time + shift, duration);
  }

  // Transitions from any state come first; one transition a frame.
  const AnimTransition* taken = nullptr;
  for (int pass = 0; pass < 2 && !taken; ++pass)
    for (int index : pass == 0 ? layer.fromAny : layer.fromState[static_cast<size_t>(l.state)]) {
      const AnimTransition& t = layer.transitions[static_cast<size_t>(index)];
      if (t.to == l.state && pass == 0) continue;
      if (t.hasExitTime && duration > 0 && l.time / duration < t.exitTime) continue;
      if (!Holds(a, t)) continue;
      taken = &t;
      break;
    }
  if (!taken) return;
  for (const AnimCondition& c : taken->conditions)
    if (CONDITION_KINDS[c.kind].usesUp) a._params[static_cast<size_t>(c.param)].value = 0;
  l.fromState = taken->fade > 0 ? l.state : -1;
  l.fromTime = l.time;
  l.fadeElapsed = 0;
  l.fadeDuration = taken->fade;
  l.state = taken->to;
  l.time = 0;
  l.lastTime = -1;  // events at the clip's very start fire on the next step
}

void AnimationWorld::QueueEvents(const Animator& a, const AnimState& s, float from, float to, float duration) {
  if (s.events.empty() || !(to > from)) return;
  for (const AnimEvent& e : s.events) {
    bool passed;
    if (from < 0) from = -1e-6f;
    if (s.loop && duration > 0) {
      passed = std::floor((to - e.time) / duration) > std::floor((from - e.time) / duration);
    } else {
      passed = from < e.time && e.time <= to;
    }
    if (!passed) continue;
    auto it = _calls.find(e.call);
    if (it != _calls.end()) _pending.push_back({a.id(), &it->second, e.argument});
  }
}

void AnimationWorld::SampleLayer(const Animator& a, const ModelData& d, int layerIndex, JointPose* out) const {
  const AnimLayer& layer = a._controller->layers[static_cast<size_t>(layerIndex)];
  const Animator::LayerPlay& l = a._layers[static_cast<size_t>(layerIndex)];
  const Model& model = *d.model;
  const size_t n = d.rest.size();
  std::memcpy(static_cast<void*>(out), d.rest.data(), n * sizeof(JointPose));
  const AnimState& s = layer.states[static_cast<size_t>(l.state)];
  const Clip& clip = model.clips[static_cast<size_t>(s.clip)];
  SampleClip(clip, d.tracks[static_cast<size_t>(s.clip)],
             ClipTime(l.time + CycleShift(a, s, clip.duration), clip.duration, s.loop), out);
  if (l.fromState < 0 || l.fadeDuration <= 0) return;
  JointPose* from = _scratch[1];
  std::memcpy(static_cast<void*>(from), d.rest.data(), n * sizeof(JointPose));
  const AnimState& fs = layer.states[static_cast<size_t>(l.fromState)];
  const Clip& fclip = model.clips[static_cast<size_t>(fs.clip)];
  SampleClip(fclip, d.tracks[static_cast<size_t>(fs.clip)],
             ClipTime(l.fromTime + CycleShift(a, fs, fclip.duration), fclip.duration, fs.loop), from);
  const float w = Clamp01(l.fadeElapsed / l.fadeDuration);
  for (size_t j = 0; j < n; ++j) BlendPose(from[j], out[j], w, out[j]);
}

void AnimationWorld::Pose(Animator& a) {
  // The weights are taken now: the pose is of this step, whenever it is sampled.
  for (size_t i = 0; i < a._layers.size(); ++i) a._layers[i].weight = a.GetLayerWeight(static_cast<int>(i));
  a._posedAt = _steps;
  a._poseDue = true;
  // Children that follow joints are placed now (those on joints that never
  // move only the first time); other poses wait until asked for.
  if (a._attachments.empty() || (a._followed && !a._followEveryStep)) return;
  EnsureMatrices(a);
  Follow(a);
}

void AnimationWorld::Sample(const Animator& a, const ModelData& d) const {
  JointPose* locals = &_locals[a._firstJoint];
  const size_t n = d.rest.size();
  const auto& layers = a._controller->layers;
  // The usual case, a full base layer, samples straight into the pose.
  const bool baseDirect = !layers[0].additive && layers[0].mask.empty() && a._layers[0].weight >= 1;
  if (baseDirect) {
    SampleLayer(a, d, 0, locals);
  } else {
    std::memcpy(static_cast<void*>(locals), d.rest.data(), n * sizeof(JointPose));
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const float w = a._layers[i].weight;
    if (w <= 0 || (i == 0 && baseDirect)) continue;
    JointPose* sampled = _scratch[0];
    SampleLayer(a, d, static_cast<int>(i), sampled);
    const std::vector<uint8_t>& mask = layers[i].mask;
    for (size_t j = 0; j < n; ++j) {
      if (!mask.empty() && !mask[j]) continue;
      if (layers[i].additive) AddPose(d.rest[j], sampled[j], w, locals[j]);
      else BlendPose(locals[j], sampled[j], w, locals[j]);
    }
  }
}

void AnimationWorld::EnsureMatrices(const Animator& a) const {
  if (a._matricesAt == a._posedAt || !a._controller) return;
  const ModelData* d = DataOf(a._controller->model.get());
  if (!d) return;
  if (a._poseDue) {
    Sample(a, *d);
    a._poseDue = false;
  }
  Matrices(a, *d);
  a._matricesAt = a._posedAt;
}

void AnimationWorld::EnsurePalette() const {
  if (_paletteAt == _steps) return;
  for (const Animator* a : _animators) EnsureMatrices(*a);
  _paletteAt = _steps;
}

void AnimationWorld::KeepLastPalette() {
  EnsurePalette();
  _lastPalette.assign(_palette.begin(), _palette.begin() + static_cast<long>(_jointEnd) * 12);
  for (Animator* a : _animators) {
    a->_keptJoint = a->_firstJoint;
    a->_keptAt = a->posed() ? _steps : UINT64_MAX;
  }
}

const std::vector<float>& AnimationWorld::DrawnPalette() const {
  const Clock& clock = _engine.clock();
  const float blend = clock.drawBlend;
  if (!clock.blendsDrawing || !(blend < 1)) return palette();
  EnsurePalette();
  // Only the joints in use: the rest is never uploaded.
  const size_t used = static_cast<size_t>(_jointEnd) * 12;
  _drawnPalette.resize(_palette.size());
  std::copy(_palette.begin(), _palette.begin() + static_cast<long>(used), _drawnPalette.begin());
  const float keep = 1 - std::max(blend, 0.f);
  for (const Animator* a : _animators) {
    if (a->_keptAt + 1 != _steps || a->_keptJoint != a->_firstJoint || !a->posed()) continue;
    const size_t first = static_cast<size_t>(a->_firstJoint) * 12;
    const size_t end = first + a->_controller->model->joints.size() * 12;
    if (end > _lastPalette.size()) continue;
    for (size_t i = first; i < end; ++i) _drawnPalette[i] = _lastPalette[i] * keep + _palette[i] * (1 - keep);
  }
  return _drawnPalette;
}

// The hot loop of the step, for every joint of every character every
// frame: whole columns at a time, which the compiler turns into vector code.
void AnimationWorld::Matrices(const Animator& a, const ModelData& d) const {
  const JointPose* locals = &_locals[a._firstJoint];
  Affine* model = &_model[a._firstJoint];
  float* out = &_palette[static_cast<size_t>(a._firstJoint) * 12];
  const size_t n = d.parents.size();
  Affine local, skin;
  for (size_t j = 0; j < n; ++j, out += 12) {
    const JointPose& p = locals[j];
    const float x = p.r.x, y = p.r.y, z = p.r.z, w = p.r.w;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y,
                wz = w * z;
    local.c[0] = Float4{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0} * p.s.x;
    local.c[1] = Float4{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0} * p.s.y;
    local.c[2] = Float4{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0} * p.s.z;
    local.c[3] = Float4{p.t.x, p.t.y, p.t.z, 1};
    const int parent = d.parents[j];
    if (parent < 0) model[j] = local;
    else Compose(model[parent], local, model[j]);
    const Affine& m = model[j];
    if (d.bindMovesOnly[j]) {
      // The usual bind pose only shifts: the axes carry over as they are.
      const Float4& b = d.inverseBind[j].c[3];
      skin.c[0] = m.c[0], skin.c[1] = m.c[1], skin.c[2] = m.c[2];
      skin.c[3] = m.c[0] * b[0] + m.c[1] * b[1] + m.c[2] * b[2] + m.c[3];
    } else {
      Compose(m, d.inverseBind[j], skin);
    }
    WriteColumns(skin, out);
  }
}

void AnimationWorld::Follow(Animator& a) {
  a._followed = true;
  SceneObject* self = &a.object();
  for (auto& [ref, joint] : a._attachments) {
    SceneObject* o = ref.Get();
    if (!o || o->parent() != self) continue;
    const Affine& m = _model[a._firstJoint + static_cast<uint32_t>(joint)];
    o->SetLocalPosition({m.c[3][0], m.c[3][1], m.c[3][2]});
    glm::mat3 r(glm::normalize(Vec3(m.c[0][0], m.c[0][1], m.c[0][2])),
                glm::normalize(Vec3(m.c[1][0], m.c[1][1], m.c[1][2])),
                glm::normalize(Vec3(m.c[2][0], m.c[2][1], m.c[2][2])));
    o->SetLocalRotation(glm::quat_cast(r));
  }
}

}  // namespace eng
