// The head count of a crowd: a badge with the number of people in the crowd
// of one colour, floating at the crowd's outer side (red crowds trail to the
// rider's left, blue ones to its right, so the badges never cover the rider)
// while it follows the rider and, once handed to the battle, over the middle
// of the people still standing against their boss. Hidden while the crowd
// is empty.
//
// Layout: this object moves; its first child is the badge (a world canvas)
// and carries, somewhere below it, the number's text.
#pragma once

#include "game/flow/color_types.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

class CrowdCountLabel : public eng::BehaviourOf<CrowdCountLabel> {
 public:
  ColorType colorType = ColorType::Blue;
  float height = 1.1f;  // over the crowd's feet
  float gap = 0.45f;    // between the crowd's outermost person and the badge
  float battleHeight = 2.f;  // over the middle of the people at the fight

  void Start() override;
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  // People in the crowd, the middle of where they stand and how far the
  // outermost stands from it across the road; 0 when there are none.
  int Count(eng::Vec3& middle, float& spread, bool& atBattle) const;
  void Show(int count);

  eng::ObjectRef _badge;
  eng::Ref<eng::Text> _number;
  int _shown = -1;
};
