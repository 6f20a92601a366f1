// The colour rule, taught on the first level: a person of the rider's colour
// joins the crowd (+1), one of the other colour costs it one (-1). Shown on
// that level's guide page and through the ride until the rider's first board
// jump, which flips the rider's colour; later levels keep the plain guide.
// Sits on an object that stays active (the canvas) and switches its panel on
// and off; the two people pictured take the crowds' colours, the rider's first.
#pragma once

#include <cstdint>

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

class ColorRuleHint : public eng::BehaviourOf<ColorRuleHint> {
 public:
  eng::ObjectRef panel;
  eng::Ref<eng::Image> joins;  // the person of the rider's colour
  eng::Ref<eng::Image> costs;  // the person of the other colour
  int32_t level = 0;           // the saved level index it teaches on

  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  bool Wanted();

  eng::Color _blue{0, 0, 1, 1}, _red{1, 0, 0, 1};
  eng::Id _rider;  // the rider of the level last seen: a new one is taught again
  bool _boardPassed = false;
};
