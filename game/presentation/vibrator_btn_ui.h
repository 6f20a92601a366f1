// An optional vibration toggle button bound to the vibration facade's own
// switch; it removes itself on iPads and iPods.
#pragma once

#include "platform/ui/ui.h"

class VibratorBtnUI : public eng::BehaviourOf<VibratorBtnUI> {
 public:
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> btnImg;
  eng::SpritePtr vibratorOnSprite;
  eng::SpritePtr vibratorOffSprite;
  bool firstload = false;

  void Awake() override;
  void Start() override;
  void Describe(eng::FieldVisitor& v) override;

  void OnClick();
  void UpdateInfo(bool isVibratorEnable);
};
