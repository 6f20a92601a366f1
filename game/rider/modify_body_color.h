// The blue and the red look of the rider's body and trail. Its object is the
// body object that the rider controller turns toward the travel direction.
#pragma once

#include <vector>

#include "game/flow/color_types.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

class ModifyBodyColor : public eng::BehaviourOf<ModifyBodyColor> {
 public:
  // Element 0 the blue look, element 1 the red look.
  std::vector<eng::MaterialPtr> materials;
  // Elements 0 and 1 receive the look.
  std::vector<eng::Ref<eng::SkinnedMeshRenderer>> bodySkinnedMeshRenderers;
  std::vector<eng::Ref<eng::MeshRenderer>> meshRenderers;
  // The look last applied; 0 (neither colour) until content or SetColor says otherwise.
  ColorType colorType = static_cast<ColorType>(0);
  eng::Ref<eng::ParticleSystem> particleSystem;
  eng::Ref<eng::TrailRenderer> trailRenderer;

  void Describe(eng::FieldVisitor& v) override;

  void SetColor(ColorType colorType);
  // Started only by animation events on the model.
  void PlayFx();
};
