// Colours a particle effect (the burst where a person dies) to a person's colour.
#pragma once

#include "platform/render/render.h"

class EffectItem : public eng::BehaviourOf<EffectItem> {
 public:
  eng::Ref<eng::ParticleSystem> _particleSystem;
  eng::Color colorBlue;
  eng::Color colorRed;

  void Awake() override;
  void OnEnable() override;
  void SetStartColor(const eng::Color& color);
  void SetSubStartColor(const eng::Color& color);
  void SetAllStartColor(const eng::Color& color);
  void SetMaterialColor(const eng::Color& color);
  void SetMaterialColor(const eng::Color& color, eng::SceneObject* effect);
  void SetSubMaterial(const eng::MaterialPtr& material);
};
