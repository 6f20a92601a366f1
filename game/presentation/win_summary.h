// The win page's summary: the coins this round earned and the level that
// comes next. Sits on an object that stays active (the canvas), notes the
// coin balance when a round starts, and fills the page's two texts when
// the page comes up.
#pragma once

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

class WinSummary : public eng::BehaviourOf<WinSummary> {
 public:
  eng::ObjectRef page;
  eng::Ref<eng::Text> coinsText;
  eng::Ref<eng::Text> nextLevelText;

  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  int32_t _coinsAtStart = 0;
  bool _inRound = false;
  bool _written = false;
};
