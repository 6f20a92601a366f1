// The optional sound toggle button: switches all sound and shows the state.
#pragma once

#include "platform/ui/ui.h"

class SoundBtnUI : public eng::BehaviourOf<SoundBtnUI> {
 public:
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> btnImg;
  eng::SpritePtr soundOnSprite;
  eng::SpritePtr soundOffSprite;
  bool firstload = false;

  void Awake() override;
  void Start() override;
  void OnClick();
  void UpdateInfo(bool isSoundOn);
  void Describe(eng::FieldVisitor& v) override;
};
