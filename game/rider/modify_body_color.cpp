/*
 * Puts one of two materials on the body renderers, tints the trail from the same material and
 * keeps the requested colour in colorType. BodyColorFollow reads that field to decide whether a
 * change is due.
 */
#include "game/rider/modify_body_color.h"

#include "platform/core/log.h"

namespace {
constexpr float TRAIL_ALPHA = 0.8f;
}

void ModifyBodyColor::Describe(eng::FieldVisitor& v) {
  v("materials", materials);
  v("bodySkinnedMeshRenderers", bodySkinnedMeshRenderers);
  v("meshRenderers", meshRenderers);
  v("colorType", colorType);
  v("particleSystem", particleSystem);
  v("trailRenderer", trailRenderer);
}

void ModifyBodyColor::SetColor(ColorType type) {
  // A colour set by content counts as already shown: asking for it again touches no renderer.
  if (type == colorType) return;
  size_t lookIndex = type == ColorType::Red ? 1 : 0;
  bool isColour = type == ColorType::Red || type == ColorType::Blue;
  // A rider authored with fewer looks than colours keeps what it shows.
  if (isColour && lookIndex < materials.size() && materials[lookIndex]) {
    const eng::MaterialPtr& look = materials[lookIndex];
    for (size_t i = 0; i < 2 && i < bodySkinnedMeshRenderers.size(); ++i)
      if (auto* r = bodySkinnedMeshRenderers[i].Get()) r->SetMaterial(look);
    if (auto* trail = trailRenderer.Get()) {
      eng::Color c = look->color;
      // The trail is fainter than the body: a look with alpha 0.5 gives 0.4.
      c.a *= TRAIL_ALPHA;
      trail->material()->color = c;
    }
  }
  // Recorded even when no material was applied; otherwise BodyColorFollow would start its wait
  // over and over.
  colorType = type;
}

void ModifyBodyColor::PlayFx() {
  eng::Log::Info("--->Play Fx");
  if (auto* fx = particleSystem.Get()) {
    fx->object().SetActive(true);
    fx->Play();
  }
}
