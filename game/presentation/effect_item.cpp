/*
 * Recolours an effect through the start colours of its particle systems and the materials of its
 * renderers. The sub-part methods rely on the order of the children: the first carries particles,
 * the second a renderer. Parts that are absent are skipped, so one class serves effects of
 * different make-up.
 */
#include "game/presentation/effect_item.h"

#include <vector>

#include "game/presentation/material_source.h"

namespace {

eng::SceneObject* ChildAt(const eng::SceneObject& o, int i) {
  return i < o.childCount() ? o.GetChild(i) : nullptr;
}

// An unknown material name leaves the colour the caller already had.
eng::Color MaterialColor(const char* name, const eng::Color& fallback) {
  eng::MaterialPtr m = MaterialSource::Instance()->GetMaterialByName(name);
  return m ? m->color : fallback;
}

void SetRendererColor(eng::SceneObject* o, const eng::Color& color) {
  eng::Renderer* r = o ? o->GetBehaviour<eng::Renderer>() : nullptr;
  if (!r) return;
  // The object's own instance: the authored material is shared by other effects.
  if (eng::MaterialPtr m = r->material()) m->color = color;
}

}  // namespace

void EffectItem::Awake() {
  colorBlue = MaterialColor("humanblue", colorBlue);
  colorRed = MaterialColor("humanred", colorRed);
  _particleSystem = object().GetBehaviour<eng::ParticleSystem>();
}

void EffectItem::OnEnable() {
  // Plays at every enabling, so switching the object off and on shows the effect again.
  if (_particleSystem) _particleSystem->Play();
}

void EffectItem::SetStartColor(const eng::Color& color) {
  // The colour may be set before Awake has found the particle system, so it is looked up here if
  // needed.
  if (!_particleSystem) _particleSystem = object().GetBehaviour<eng::ParticleSystem>();
  if (_particleSystem) _particleSystem->startColor = color;
  SetSubStartColor(color);
}

void EffectItem::SetSubStartColor(const eng::Color& color) {
  eng::SceneObject* first = ChildAt(object(), 0);
  if (auto* particles = first ? first->GetBehaviour<eng::ParticleSystem>() : nullptr)
    particles->startColor = color;
  eng::SceneObject* second = ChildAt(object(), 1);
  eng::Renderer* r = second ? second->GetBehaviour<eng::Renderer>() : nullptr;
  if (!r) return;
  // Only the hue changes and the material keeps its own alpha: opaque red on a material with alpha
  // 0.5 stays half transparent.
  if (eng::MaterialPtr m = r->material()) m->color = eng::Color{color.r, color.g, color.b, m->color.a};
}

void EffectItem::SetAllStartColor(const eng::Color& color) {
  // Reaches particle systems at any depth, where SetStartColor stops at the object and its first
  // child.
  std::vector<eng::ParticleSystem*> all;
  object().GetBehavioursInChildren(all);
  for (eng::ParticleSystem* p : all) p->startColor = color;
}

void EffectItem::SetMaterialColor(const eng::Color& color) { SetRendererColor(&object(), color); }

void EffectItem::SetMaterialColor(const eng::Color& color, eng::SceneObject* effect) {
  SetRendererColor(effect, color);
}

void EffectItem::SetSubMaterial(const eng::MaterialPtr& material) {
  eng::SceneObject* second = ChildAt(object(), 1);
  if (auto* r = second ? second->GetBehaviour<eng::Renderer>() : nullptr) r->SetMaterial(material);
}
