// The head count over a crowd: a badge with the number of people in the
// crowd of one colour, floating over the crowd while it follows the rider
// and, once handed to the battle, over the people still standing against
// their boss. Hidden while the crowd is empty.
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
  float height = 2.3f;  // over the middle of the crowd

  void Start() override;
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  // People in the crowd and the middle of where they stand; 0 when there are none.
  int Count(eng::Vec3& middle) const;
  void Show(int count);

  eng::ObjectRef _badge;
  eng::Ref<eng::Text> _number;
  int _shown = -1;
};
