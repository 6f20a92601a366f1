#include "platform/anim/animation_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/anim/clip_sampler.h"
#include "platform/core/check.h"
#include "platform/core/engine.h"

namespace eng {

namespace {
// How far into its clip a looping state's clock is moved (Animator::cycleOffset).
float CycleShift(float cycleOffset, const AnimState& s, float duration) { return s.loop ? cycleOffset * duration : 0.f; }
}  // namespace

// ---- Skinned mesh library ---------------------------------------------------------------------

void SkinnedMeshLibrary::Add(const Model& model) {
  // Indices and part ranges are shifted into the shared lists: after 100 earlier vertices, a
  // model's index 5 is stored as 105. Entries keep a plain pointer to the model, so the caller
  // must keep it alive.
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
    // Needs the mesh's parts and the model's indices to be in the shared lists already, since it
    // walks them there.
    MeasureBounds(e);
    _entries.push_back(std::move(e));
  }
  ++_version;
}

void SkinnedMeshLibrary::MeasureBounds(Entry& e) const {
  // The box starts inside out, so the first vertex sets both corners, and a mesh without triangles
  // is known by its box still being so. A second pass then finds the vertex furthest from the
  // box's centre: a reach of 2 gives a radius of 3.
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
  _jointBlocks.end = MAX_MODEL_JOINTS;
  _model.resize(MAX_MODEL_JOINTS);
  _palette.assign(PALETTE_ROW_JOINTS * 12 + 4, 0.f);
  for (uint32_t j = 0; j < MAX_MODEL_JOINTS; ++j) WritePaletteEntry(Affine{}, &_palette[j * 12]);
}

AnimationWorld& AnimationWorld::Of(const Scene& scene) { return scene.engine().Module<AnimationWorld>(); }

void AnimationWorld::AddModel(ModelPtr model) {
  if (!ENG_CHECK(model && !_models.count(model->name), "a model name may be added once")) return;
  if (!ENG_CHECK(model->joints.size() <= static_cast<size_t>(MAX_MODEL_JOINTS), "a model has at most 64 joints")) return;
  for (size_t j = 0; j < model->joints.size(); ++j)
    if (!ENG_CHECK(model->joints[j].parent >= -1 && model->joints[j].parent < static_cast<int>(j),
                   "a model's joints come after their parents"))
      return;
  ModelData d;
  d.model = model;
  d.joints = model->joints.size();
  for (const ModelJoint& j : model->joints) d.parents.push_back(j.parent);
  for (const ModelJoint& j : model->joints) {
    d.inverseBind.push_back(Affine::Of(j.inverseBind));
    d.bindMovesOnly.push_back(glm::mat3(j.inverseBind) == glm::mat3(1) ? 1 : 0);
    for (int row = 0; row < 3; ++row) d.bindShift.push_back(Splat(j.inverseBind[3][row]));
  }
  for (const Clip& c : model->clips) {
    d.clips.push_back(LanedClip::Of(c, d.joints));
    d.tracks = std::max(d.tracks, d.clips.back().tracks.times.size());
  }
  if (_spans.size() < d.tracks) _spans.resize(d.tracks);
  d.moves.assign(model->joints.size(), 0);
  for (const Clip& c : model->clips)
    for (const ClipChannel& ch : c.channels)
      if (ch.joint >= 0 && ch.joint < static_cast<int>(d.moves.size())) d.moves[static_cast<size_t>(ch.joint)] = 1;
  for (size_t j = 0; j < d.moves.size(); ++j)  // parents come before their children
    if (d.parents[j] >= 0 && d.moves[static_cast<size_t>(d.parents[j])]) d.moves[j] = 1;
  std::vector<JointPose> rest;
  model->RestPose(rest);
  ToLanes(rest, d.rest);
  _modelData.push_back(std::move(d));
  _quads.emplace_back().poses.resize(4 * _modelData.back().rest.size());
  _models[model->name] = model;
  _meshes.Add(*model);
}

ModelPtr AnimationWorld::FindModel(const std::string& name) const {
  auto it = _models.find(name);
  return it == _models.end() ? nullptr : it->second;
}

// A second controller with the same name replaces the first, whereas AddModel refuses a repeated
// name.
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
  // The result points into _modelData, so it holds only until the next AddModel, which may move
  // the elements.
  for (const ModelData& d : _modelData)
    if (d.model.get() == m) return &d;
  return nullptr;
}

// ---- Joint blocks ---------------------------------------------------------------------------

uint32_t AnimationWorld::Blocks::Take(uint32_t count) {
  for (size_t i = 0; i < free.size(); ++i)
    if (free[i].second == count) {
      const uint32_t first = free[i].first;
      free[i] = free.back();
      free.pop_back();
      return first;
    }
  const uint32_t first = end;
  end += count;
  return first;
}

void AnimationWorld::Allocate(Animator& a, const ModelData& d) {
  a._firstJoint = _jointBlocks.Take(static_cast<uint32_t>(d.joints));
  _jointEnd = _jointBlocks.end;
  _model.resize(_jointEnd);
  const size_t rows = (_jointEnd + PALETTE_ROW_JOINTS - 1) / PALETTE_ROW_JOINTS;
  _palette.resize(rows * PALETTE_ROW_JOINTS * 12 + 4, 0.f);
  a._cursors.assign(a._layers.size() * 2 * d.tracks, KeyCursor{});
  a._loops.assign(a._layers.size() * 2, 0);
}

void AnimationWorld::Release(Animator& a) { _jointBlocks.Give(a._firstJoint, static_cast<uint32_t>(DataOf(a).joints)); }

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
  a->_modelData = static_cast<int>(d - _modelData.data());
  Allocate(*a, *d);
  a->_followed = false;
  a->_followEveryStep = false;
  a->_matricesAt = a->_paletteAt = UINT64_MAX;  // a new joint block: nothing worked out in it yet
  for (auto& [ref, joint] : a->_attachments)
    if (d->moves[static_cast<size_t>(joint)]) a->_followEveryStep = true;
  // Posed at once, so a character switched on after this frame's step is
  // not drawn from stale joints.
  Pose(*a);
  _paletteAt = UINT64_MAX;  // its palette entries are yet to be worked out
}

void AnimationWorld::Remove(Animator* a) {
  int slot = a->_worldSlot;
  if (slot < 0 || slot >= static_cast<int>(_animators.size()) || _animators[static_cast<size_t>(slot)] != a) return;
  _animators[static_cast<size_t>(slot)] = _animators.back();
  _animators[static_cast<size_t>(slot)]->_worldSlot = slot;
  _animators.pop_back();
  a->_worldSlot = -1;
  a->_keptAt = UINT64_MAX;
  if (a->_controller && a->_firstJoint != BIND_POSE_PALETTE) Release(*a);
  a->_firstJoint = BIND_POSE_PALETTE;
}

// ---- The step ------------------------------------------------------------------------------

void AnimationWorld::AfterUpdate() { Advance(_engine.clock().deltaTime); }

void AnimationWorld::Advance(float dt) {
  if (_engine.clock().blendsDrawing) KeepLastPalette();
  ++_steps;
  // While something reads the palette every frame (a drawing backend), each
  // character's joint matrices are worked out as soon as it is posed, while
  // its pose is still in the cache.
  const bool drawn = _paletteRead;
  _paletteRead = false;
  for (size_t i = 0; i < _animators.size(); ++i) {
    Animator& a = *_animators[i];
    if (!a._controller && !a._triggerSet) continue;  // one with neither has nothing to step
    Step(a, dt);
    if (drawn) QueuePalette(a);
  }
  if (drawn) {
    FlushPalette();
    _paletteAt = _steps;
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
  // Runs after the layers, so a trigger is tested before it can expire. One set during frame 10 is
  // still there for frame 11's step and is cleared at its end, as 10 < 11, if no transition has
  // used it.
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

inline bool AnimationWorld::Holds(const Animator& a, const AnimTransition& t) const {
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
  if (!state.events.empty() && (layerIndex == 0 || a.GetLayerWeight(layerIndex) > 0)) {
    const float shift = CycleShift(a.cycleOffset, state, duration);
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
  l.cursorSet ^= 1;  // the state fading out keeps where its clip's keys were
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
      // Compares how many times the event's time was reached before and after the step. With a
      // duration of 2 and an event at 0.5, going from 2.4 to 2.6 gives floor(1.05) = 1 against
      // floor(0.95) = 0, so it fires. A step spanning several loops still fires it once.
      passed = std::floor((to - e.time) / duration) > std::floor((from - e.time) / duration);
    } else {
      // The start is left out and the end included, so an event exactly where two steps meet fires
      // once.
      passed = from < e.time && e.time <= to;
    }
    if (!passed) continue;
    auto it = _calls.find(e.call);
    if (it != _calls.end()) _pending.push_back({a.id(), &it->second, e.argument});
  }
}

// One playing clip of a layer (its state, or the state fading out) into `out`.
void AnimationWorld::SampleState(const Animator& a, const ModelData& d, int layerIndex, bool current,
                                 PoseLanes* out) const {
  const AnimLayer& layer = a._controller->layers[static_cast<size_t>(layerIndex)];
  const Animator::LayerPlay& l = a._layers[static_cast<size_t>(layerIndex)];
  const AnimState& s = layer.states[static_cast<size_t>(current ? l.state : l.fromState)];
  const Clip& clip = d.model->clips[static_cast<size_t>(s.clip)];
  const size_t set = static_cast<size_t>(layerIndex) * 2 + (current ? l.cursorSet : l.cursorSet ^ 1);
  const float clock = (current ? l.time : l.fromTime) + CycleShift(a._posedCycleOffset, s, clip.duration);
  const float t = ClipTime(clock, clip.duration, s.loop, a._loops[set]);
  SampleLanes(clip, d.clips[static_cast<size_t>(s.clip)], t, &a._cursors[set * d.tracks], _spans.data(), d.rest.data(),
              out);
}

void AnimationWorld::SampleLayer(const Animator& a, const ModelData& d, int layerIndex, PoseLanes* out) const {
  SampleState(a, d, layerIndex, true, out);
  const Animator::LayerPlay& l = a._layers[static_cast<size_t>(layerIndex)];
  if (l.fromState < 0 || l.fadeDuration <= 0) return;
  PoseLanes* from = _scratch[1];
  SampleState(a, d, layerIndex, false, from);
  BlendLanes(from, out, Clamp01(l.fadeElapsed / l.fadeDuration), out, d.rest.size());
}

// A layer's mask as lanes (null when it has none: every joint).
const Mask4* AnimationWorld::MaskLanes(const AnimLayer& layer, size_t joints) const {
  if (layer.mask.empty()) return nullptr;
  // Joints past the end of a short mask are left out.
  const size_t known = std::min(joints, layer.mask.size());
  for (size_t g = 0, j = 0; j < joints; ++g, j += 4)
    _masks[g] = j < known ? LaneMask(layer.mask.data() + j, known - j) : Mask4{0, 0, 0, 0};
  return _masks;
}

void AnimationWorld::Pose(Animator& a) {
  // What the pose is made of is kept (the layers' clocks and fades are the
  // animator's own; the weights may change before anyone asks): the pose
  // itself is worked out when someone needs it.
  for (size_t i = 0; i < a._layers.size(); ++i) a._layers[i].weight = a.GetLayerWeight(static_cast<int>(i));
  a._posedCycleOffset = a.cycleOffset;
  a._posedAt = _steps;
  // Children that follow joints are placed now (those on joints that never
  // move only the first time); other poses wait until asked for.
  if (a._attachments.empty() || (a._followed && !a._followEveryStep)) return;
  EnsureMatrices(a);
  Follow(a);
}

void AnimationWorld::PoseInto(const Animator& a, PoseLanes* out) const {
  const ModelData& d = DataOf(a);
  const size_t groups = d.rest.size();
  const auto& layers = a._controller->layers;
  const auto& plays = a._layers;
  // The usual case, a full base layer, samples straight into the pose.
  const bool baseDirect = !layers[0].additive && layers[0].mask.empty() && plays[0].weight >= 1;
  if (baseDirect) {
    SampleLayer(a, d, 0, out);
  } else {
    std::memcpy(static_cast<void*>(out), d.rest.data(), groups * sizeof(PoseLanes));
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const float w = plays[i].weight;
    if (w <= 0 || (i == 0 && baseDirect)) continue;
    PoseLanes* sampled = _scratch[0];
    SampleLayer(a, d, static_cast<int>(i), sampled);
    const AnimLayer& layer = layers[i];
    if (layer.additive) {
      const uint8_t* mask = layer.mask.empty() ? nullptr : layer.mask.data();
      AddLanes(d.rest.data(), sampled, w, out, mask ? std::min(d.joints, layer.mask.size()) : d.joints, mask);
    } else {
      BlendLanes(out, sampled, w, out, groups, MaskLanes(layer, d.joints));
    }
  }
}

void AnimationWorld::EnsureMatrices(const Animator& a) const {
  if (a._matricesAt == a._posedAt || !a._controller) return;
  PoseInto(a, _pose);
  ModelPass(_pose, DataOf(a).Skeleton(), &_model[a._firstJoint], &_palette[static_cast<size_t>(a._firstJoint) * 12]);
  a._matricesAt = a._paletteAt = a._posedAt;
}

void AnimationWorld::EnsurePalette() const {
  _paletteRead = true;
  if (_paletteAt == _steps) return;
  for (const Animator* a : _animators) QueuePalette(*a);
  FlushPalette();
  _paletteAt = _steps;
}

// Characters of one model go through the palette pass four at a time: each
// is posed into its model's room for four, and their joint matrices, which
// no one asked for, pass through scratch blocks that stay in the cache; only
// the palette is written out.
void AnimationWorld::QueuePalette(const Animator& a) const {
  if (a._paletteAt == a._posedAt || !a._controller) return;
  a._paletteAt = a._posedAt;
  const ModelData& d = DataOf(a);
  Quad& q = _quads[static_cast<size_t>(a._modelData)];
  PoseLanes* pose = &q.poses[static_cast<size_t>(q.count) * d.rest.size()];
  PoseInto(a, pose);
  q.joints[q.count] = a._firstJoint;
  if (++q.count < 4) return;
  const PoseLanes* poses[4];
  float* palettes[4];
  for (int i = 0; i < 4; ++i) {
    poses[i] = &q.poses[static_cast<size_t>(i) * d.rest.size()];
    palettes[i] = &_palette[static_cast<size_t>(q.joints[i]) * 12];
  }
  ModelPass4(poses, d.Skeleton(), palettes, _quadScratch);
  q.count = 0;
}

void AnimationWorld::FlushPalette() const {
  for (size_t m = 0; m < _quads.size(); ++m) {
    Quad& q = _quads[m];
    const ModelData& d = _modelData[m];
    for (int i = 0; i < q.count; ++i)
      ModelPass(&q.poses[static_cast<size_t>(i) * d.rest.size()], d.Skeleton(), _modelScratch,
                &_palette[static_cast<size_t>(q.joints[i]) * 12]);
    q.count = 0;
  }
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

void AnimationWorld::Follow(Animator& a) {
  a._followed = true;
  SceneObject* self = &a.object();
  for (auto& [ref, joint] : a._attachments) {
    SceneObject* o = ref.Get();
    // A child that is gone or now has another parent is left alone: the joint's matrix is in this
    // object's space and serves as a local placement only for its direct children.
    if (!o || o->parent() != self) continue;
    const Affine& m = _model[a._firstJoint + static_cast<uint32_t>(joint)];
    o->SetLocalPosition({m.c[3][0], m.c[3][1], m.c[3][2]});
    // The axes carry the joint's scale, and quat_cast needs a pure rotation, so they are brought
    // to unit length. The child's own scale is not touched.
    glm::mat3 r(glm::normalize(Vec3(m.c[0][0], m.c[0][1], m.c[0][2])),
                glm::normalize(Vec3(m.c[1][0], m.c[1][1], m.c[1][2])),
                glm::normalize(Vec3(m.c[2][0], m.c[2][1], m.c[2][2])));
    o->SetLocalRotation(glm::quat_cast(r));
  }
}

}  // namespace eng
