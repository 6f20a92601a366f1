/*
 * Caches the mesh renderer, puts the base material in slot 0 and shows the authored colour state
 * in slot 1; a later SetColor changes that slot without touching the stored state.
 */
#include "game/rider/torus.h"

#include <string>

#include "platform/core/log.h"

namespace {
const char* StateName(ColorState s) {
  switch (s) {
    case ColorState::Red: return "Red";
    case ColorState::Blue: return "Blue";
  }
  return nullptr;
}
}  // namespace

void Torus::Awake() {
  _meshRenderer = object().GetBehaviour<eng::MeshRenderer>();
  if (auto* r = _meshRenderer.Get()) r->SetMaterialAt(0, baseMaterial);
  SetColor(curColorState);
}

void Torus::Describe(eng::FieldVisitor& v) {
  v("materials", materials);
  v("baseMaterial", baseMaterial);
  v("curColorState", curColorState);
}

void Torus::SetColor(ColorState colorState) {
  const char* name = StateName(colorState);
  // A value outside the two named states is logged as its number and then leaves slot 1 as it was.
  eng::Log::Info(std::string("--->") + (name ? name : std::to_string(static_cast<int32_t>(colorState))));
  size_t look;
  if (colorState == ColorState::Red) look = 1;
  else if (colorState == ColorState::Blue) look = 0;
  else return;
  eng::MeshRenderer* r = _meshRenderer.Get();
  if (r && look < materials.size()) r->SetMaterialAt(1, materials[look]);
}
