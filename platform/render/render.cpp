#include "platform/render/render.h"

#include "platform/core/time.h"

namespace eng {

// ---- Material ------------------------------------------------------------------------

Vec4 Material::GetVector(const std::string& name) const {
  auto it = _vectors.find(name);
  return it == _vectors.end() ? Vec4{0, 0, 0, 0} : it->second;
}

// ---- Renderer ------------------------------------------------------------------------

Renderer::Renderer(const Renderer& o) : Behaviour(o), sharedMaterials(o.sharedMaterials), mesh(o.mesh) {}

void Renderer::SetSharedMaterial(MaterialPtr m) { SetMaterialAt(0, std::move(m)); }

MaterialPtr Renderer::material() {
  if (sharedMaterials.empty()) sharedMaterials.emplace_back();
  MaterialPtr& slot = sharedMaterials[0];
  if (slot && slot == _instance.lock()) return slot;
  // No authored material: an own default one beats handing out null.
  slot = slot ? slot->Copy() : std::make_shared<Material>();
  _instance = slot;
  return slot;
}

void Renderer::SetMaterial(MaterialPtr m) { SetMaterialAt(0, std::move(m)); }

void Renderer::SetMaterialAt(size_t slot, MaterialPtr m) {
  if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
  sharedMaterials[slot] = std::move(m);
}

void Renderer::Describe(FieldVisitor& v) {
  v("materials", sharedMaterials);
  v("mesh", mesh);
}

void TrailRenderer::Describe(FieldVisitor& v) {
  Renderer::Describe(v);
  v("time", time);
  v("width", width);
}

// ---- ParticleSystem ------------------------------------------------------------------

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : BehaviourOf(o),
      startColor(o.startColor),
      duration(o.duration),
      burstCount(o.burstCount),
      playOnAwake(o.playOnAwake),
      loop(o.loop) {}

void ParticleSystem::Play() {
  _playing = true;
  _playTime = 0;
  ++_playCount;
}

void ParticleSystem::Stop() { _playing = false; }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(); }

void ParticleSystem::Update() {
  if (!_playing) return;
  _playTime += Time::deltaTime();
  if (!loop && _playTime >= duration) Stop();
}

void ParticleSystem::Describe(FieldVisitor& v) {
  v("startColor", startColor);
  v("duration", duration);
  v("burstCount", burstCount);
  v("playOnAwake", playOnAwake);
  v("loop", loop);
}

// ---- Scene-wide settings ---------------------------------------------------------------

MaterialPtr RenderSettings::skybox;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1};
bool RenderSettings::fog = true;
float RenderSettings::fogStart = 0.f;
float RenderSettings::fogEnd = 300.f;

ScreenCapture* ScreenCapture::current = nullptr;

}  // namespace eng
