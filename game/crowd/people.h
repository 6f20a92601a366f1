// Base of every coloured character (people on the road, their followers and
// the bosses): the colour state and the body material that shows it.
#pragma once

#include <vector>

#include "game/flow/color_types.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

class People : public eng::Behaviour {
 public:
  ColorState curColorState = ColorState::Blue;
  // Element 0 the blue body, element 1 the red body; used only with exactly two.
  std::vector<eng::MaterialPtr> materials;
  eng::Ref<eng::SkinnedMeshRenderer> skinnedMeshRenderer;

  People() = default;
  // A copy carries the colour and the authored materials; its body renderer
  // is looked up again on its own object.
  People(const People& o) : Behaviour(o), curColorState(o.curColorState), materials(o.materials) {}

  void Awake() override;
  void SetCurColorState(ColorState colorState);
  ColorState GetCurColorState() const { return curColorState; }
  // The body's own material instance (made on first request).
  eng::MaterialPtr GetCurMaterial();
  void Describe(eng::FieldVisitor& v) override;

 protected:
  void FindRenderer();
};
