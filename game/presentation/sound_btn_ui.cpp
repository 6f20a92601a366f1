#include "game/presentation/sound_btn_ui.h"

#include "game/presentation/audio_manager.h"

namespace {
constexpr int SFX_CLICK = 0;
}  // namespace

void SoundBtnUI::Awake() {
  if (eng::Button* button = btn.Get()) {
    eng::Ref<SoundBtnUI> self(this);
    button->onClick.AddListener([self] {
      if (SoundBtnUI* b = self.Get()) b->OnClick();
    });
  }
  firstload = true;
}

void SoundBtnUI::Start() {
  if (!firstload) return;
  firstload = false;
  // The listener stays bound for the whole program, longer than this button's
  // scene: it holds the button by handle and goes quiet once the button is gone.
  eng::StaticRef<SoundBtnUI> self(this);
  AudioManager::BindEvent([self](bool isSoundOn) {
    if (SoundBtnUI* b = self.Get()) b->UpdateInfo(isSoundOn);
  });
}

void SoundBtnUI::OnClick() {
  AudioManager::Switch();
  AudioManager::PlaySFX(SFX_CLICK);
}

void SoundBtnUI::UpdateInfo(bool isSoundOn) {
  if (btnImg) btnImg->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
}

void SoundBtnUI::Describe(eng::FieldVisitor& v) {
  v("btn", btn);
  v("btnImg", btnImg);
  v("soundOnSprite", soundOnSprite);
  v("soundOffSprite", soundOffSprite);
}
