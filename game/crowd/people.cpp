#include "game/crowd/people.h"

#include "game/presentation/material_source.h"

namespace {

// The body renderer may sit on a child (the rigged model under the root).
// Inactive ones count: while a cloned tree wakes, the children of the object
// being woken are not switched on yet.
eng::SkinnedMeshRenderer* FindBodyRenderer(const eng::SceneObject& o) {
  return o.GetBehaviourInChildren<eng::SkinnedMeshRenderer>(true);
}

}  // namespace

void People::FindRenderer() {
  if (!skinnedMeshRenderer) skinnedMeshRenderer = FindBodyRenderer(object());
}

void People::Awake() {
  FindRenderer();
  // Only a pair is unambiguous (blue, red); other lists keep the authored body.
  if (materials.size() != 2) return;
  eng::SkinnedMeshRenderer* body = FindBodyRenderer(object());
  if (!body) return;
  if (curColorState == ColorState::Red) body->SetMaterial(materials[1]);
  else if (curColorState == ColorState::Blue) body->SetMaterial(materials[0]);
}

void People::SetCurColorState(ColorState colorState) {
  FindRenderer();
  curColorState = colorState;
  const char* name = nullptr;
  if (colorState == ColorState::Blue) name = "blue";
  else if (colorState == ColorState::Red) name = "red";
  if (!name) return;
  eng::MaterialPtr m = MaterialSource::Instance()->GetMaterialByName(name);
  // A catalogue without the entry leaves the body as it is rather than bare.
  if (m && skinnedMeshRenderer) skinnedMeshRenderer->SetMaterial(std::move(m));
}

eng::MaterialPtr People::GetCurMaterial() {
  FindRenderer();
  return skinnedMeshRenderer ? skinnedMeshRenderer->material() : nullptr;
}

void People::Describe(eng::FieldVisitor& v) {
  v("curColorState", curColorState);
  v("materials", materials);
}
