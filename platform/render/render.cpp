/*
 * Ties renderers, trails and particle systems to their scene's render world: each joins in
 * OnEnable and leaves in OnDisable, and keeps its own state up to date in between. Mesh names
 * become library ids on demand, and the id is remembered until the name or the library version
 * changes. Trails sample their path in LateUpdate, while particle systems only track whether and
 * how long they have been playing.
 */
#include "platform/render/render.h"

#include <algorithm>

#include "platform/anim/animation_world.h"
#include "platform/core/time.h"
#include "platform/render/render_world.h"

namespace eng {

// ---- Material ------------------------------------------------------------------------

Vec4 Material::GetVector(const std::string& name) const {
  // A lookup that inserts nothing; a missing name reads as all zeros, so callers can't tell it
  // from a stored zero vector.
  auto it = _vectors.find(name);
  return it == _vectors.end() ? Vec4{0, 0, 0, 0} : it->second;
}

// ---- Renderer ------------------------------------------------------------------------

Renderer::Renderer(const Renderer& o)
    : Behaviour(o), sharedMaterials(o.sharedMaterials), size(o.size), center(o.center), _mesh(o._mesh) {}

void Renderer::SetMesh(std::string name) {
  _mesh = std::move(name);
  _meshVersion = 0;
}

int32_t Renderer::MeshIn(const MeshLibrary& meshes) const {
  // The version is stored plus one so that 0 can mean "not looked up": library version 7 is
  // remembered as 8, and SetMesh forces a new lookup by writing 0.
  if (_meshVersion != meshes.version() + 1) {
    _meshId = meshes.Find(_mesh, meshes.cube());
    _meshVersion = meshes.version() + 1;
  }
  return _meshId;
}

void Renderer::OnEnable() { RenderWorld::Of(object().scene()).Add(this); }
void Renderer::OnDisable() { RenderWorld::Of(object().scene()).Remove(this); }

void Renderer::SetSharedMaterial(MaterialPtr m) { SetMaterialAt(0, std::move(m)); }

MaterialPtr Renderer::material() {
  if (sharedMaterials.empty()) sharedMaterials.emplace_back();
  MaterialPtr& slot = sharedMaterials[0];
  // The slot counts as this object's own only while it still holds the copy made here. After
  // SetMaterialAt puts something else in slot 0 the pointers differ, and the new material is
  // copied in turn.
  if (slot && slot == _instance.lock()) return slot;
  // No authored material: an own default one beats handing out null.
  slot = slot ? slot->Copy() : std::make_shared<Material>();
  _instance = slot;
  return slot;
}

void Renderer::SetMaterial(MaterialPtr m) { SetMaterialAt(0, std::move(m)); }

void Renderer::SetMaterialAt(size_t slot, MaterialPtr m) {
  // Slots skipped by the growth are left null, so readers of sharedMaterials must accept null
  // entries.
  if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
  sharedMaterials[slot] = std::move(m);
}

void Renderer::Describe(FieldVisitor& v) {
  v("materials", sharedMaterials);
  v("mesh", _mesh);
  v("size", size);
  v("center", center);
  _meshVersion = 0;  // the name may have been written
}

// ---- SkinnedMeshRenderer -----------------------------------------------------------------

Animator* SkinnedMeshRenderer::animator() const { return _animator.Get(); }

int SkinnedMeshRenderer::SkinnedMeshIn(const SkinnedMeshLibrary& meshes) const {
  // The name is compared as well because SetMesh and Describe reset only the base class's version,
  // not this one.
  if (_skinnedVersion != meshes.version() + 1 || _skinnedName != mesh()) {
    _skinnedMesh = meshes.Find(mesh());
    _skinnedVersion = meshes.version() + 1;
    _skinnedName = mesh();
  }
  return _skinnedMesh;
}

void SkinnedMeshRenderer::OnEnable() {
  // Looked up before the base call puts this renderer in the world, and kept until the next
  // OnEnable.
  _animator = object().GetBehaviourInParent<Animator>();
  Renderer::OnEnable();
}

TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : BehaviourOf(o), time(o.time), length(o.length), width(o.width), endWidth(o.endWidth) {}

void TrailRenderer::OnEnable() {
  _count = 0;  // switched back on somewhere else: no streak across the gap
  Renderer::OnEnable();
}

void TrailRenderer::LateUpdate() {
  const double now = Time::timePrecise();
  int keep = 0;
  // Drops expired points in place. keep never passes i, so no point is overwritten before it is
  // read, and the order stays oldest first.
  for (int i = 0; i < _count; ++i)
    if (now - _points[static_cast<size_t>(i)].time <= time) _points[static_cast<size_t>(keep++)] = _points[static_cast<size_t>(i)];
  _count = keep;
  const Vec3 here = object().position();
  // An object that has barely moved adds nothing; an empty list takes its first point at once.
  if (_count > 0 && Magnitude(here - _points[static_cast<size_t>(_count - 1)].at) < STEP) return;
  // When full, the oldest point makes room. Neighbours are at least STEP apart, so 40 points still
  // span at least 39 * 0.25 = 9.75 units of path.
  if (_count == MAX_POINTS) {
    std::move(_points.begin() + 1, _points.end(), _points.begin());
    --_count;
  }
  _points[static_cast<size_t>(_count++)] = {here, now};
}

float TrailRenderer::ShareAlong(double age, float distance) const {
  // With time 0.5 and length 2, age 0.1 and distance 1 give 0.2 and 0.5, so the result is 0.5. A
  // time of 0 puts everything at the streak's end, where FadeAt gives 0.
  float byTime = time > 0 ? static_cast<float>(age / time) : 1.f;
  float byLength = length > 0 ? distance / length : 0.f;
  return Clamp01(std::max(byTime, byLength));
}

void TrailRenderer::Describe(FieldVisitor& v) {
  Renderer::Describe(v);
  v("time", time);
  v("length", length);
  v("width", width);
  v("endWidth", endWidth);
}

// ---- ParticleSystem ------------------------------------------------------------------

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : BehaviourOf(o),
      startColor(o.startColor),
      duration(o.duration),
      burstCount(o.burstCount),
      playOnAwake(o.playOnAwake),
      loop(o.loop),
      look(o.look) {}

void ParticleSystem::Play() {
  _playing = true;
  _playTime = 0;
  // Counts restarts during a run too, which isPlaying alone would not show.
  ++_playCount;
}

void ParticleSystem::Stop() { _playing = false; }

void ParticleSystem::OnEnable() {
  RenderWorld& world = RenderWorld::Of(object().scene());
  _underCanvas = world.InterfaceHolds(object());
  world.Add(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Stop();
  RenderWorld::Of(object().scene()).Remove(this);
}

void ParticleSystem::Update() {
  if (!_playing) return;
  _playTime += Time::deltaTime();
  // With duration 1 and steps of 0.4 the third update stops it, at a play time of 1.2. A looping
  // system's play time keeps growing and is not wrapped here.
  if (!loop && _playTime >= duration) Stop();
}

void ParticleSystem::Describe(FieldVisitor& v) {
  v("startColor", startColor);
  v("duration", duration);
  v("burstCount", burstCount);
  v("playOnAwake", playOnAwake);
  v("loop", loop);
  look.Describe(v);
}

void ParticleLook::Describe(FieldVisitor& v) {
  v("shape", shape);
  v("emitter", emitter);
  v("speedMin", speedMin);
  v("speedMax", speedMax);
  v("gravity", gravity);
  v("startSize", startSize);
  v("endSize", endSize);
  v("sizeJitter", sizeJitter);
  v("spin", spin);
  v("area", area);
  v("colorJitter", colorJitter);
  v("onGround", onGround);
  v("colors", colors);
}

}  // namespace eng
