// A colour ring on the road: shows one of the two colour states in the
// second material slot of its mesh. It reacts to nothing.
#pragma once

#include <vector>

#include "game/flow/color_types.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

class Torus : public eng::BehaviourOf<Torus> {
 public:
  // Element 0 for Blue, element 1 for Red.
  std::vector<eng::MaterialPtr> materials;
  // The ring's look in slot 0.
  eng::MaterialPtr baseMaterial;
  eng::Ref<eng::MeshRenderer> _meshRenderer;
  ColorState curColorState = ColorState::Blue;

  void Awake() override;
  void Describe(eng::FieldVisitor& v) override;

  void SetColor(ColorState colorState);
};
