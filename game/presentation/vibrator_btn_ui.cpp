/*
 * Ties a toggle button to the vibration switch. A click asks VibratorManager to flip the switch,
 * and the picture changes only when the manager calls back through the listener bound in Start.
 */
#include "game/presentation/vibrator_btn_ui.h"

#include "game/presentation/vibrator_manager.h"

void VibratorBtnUI::Awake() {
  if (VibratorManager::IsiPadOriPod()) {
    object().SetActive(false);
    // Leaves firstload false, so Start binds no listener even if the object is activated later.
    return;
  }
  eng::Ref<VibratorBtnUI> self(this);
  if (auto* b = btn.Get()) b->onClick.AddListener([self] {
      if (VibratorBtnUI* ui = self.Get()) ui->OnClick();
    });
  firstload = true;
}

void VibratorBtnUI::Start() {
  if (!firstload) return;
  firstload = false;
  // The switch's listeners outlive scenes; a button that has gone is skipped.
  eng::StaticRef<VibratorBtnUI> self(this);
  // BindEvent also calls its listeners at once, which gives the button its first sprite without a
  // separate call.
  VibratorManager::BindEvent([self](bool on) {
    if (VibratorBtnUI* ui = self.Get()) ui->UpdateInfo(on);
  });
}

void VibratorBtnUI::Describe(eng::FieldVisitor& v) {
  v("btn", btn);
  v("btnImg", btnImg);
  v("vibratorOnSprite", vibratorOnSprite);
  v("vibratorOffSprite", vibratorOffSprite);
}

void VibratorBtnUI::OnClick() {
  VibratorManager::Switch();
  VibratorManager::Trigger(1);
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
  eng::Image* image = btnImg.Get();
  if (!image) return;
  image->sprite = nullptr;
  image->sprite = isVibratorEnable ? vibratorOnSprite : vibratorOffSprite;
}
