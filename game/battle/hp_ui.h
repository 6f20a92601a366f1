// A boss's health bar: its fill shows the share of hit points left.
#pragma once

#include <functional>

#include "platform/ui/ui.h"

class HpUI : public eng::BehaviourOf<HpUI> {
 public:
  eng::Ref<eng::Image> fillImge;

  void Awake() override;
  // A callback that sets the fill (a new one on every read).
  std::function<void(float)> convertDo();
  void ChangeFill(float value);
};
