// The sound facade: effects by index through the effect player, music through
// the music player, and the saved on/off switch (volume 0 when off; playback
// calls still run).
#pragma once

#include <functional>

#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

class SFXManager;
class BGMManager;

class AudioManager : public eng::BehaviourOf<AudioManager> {
 public:
  static constexpr const char* SOUND_ON = "SoundOn";

  static eng::StaticRef<AudioManager> Instance;
  static eng::EventList<bool> OnSwitch;
  static bool _soundon;
  eng::Ref<SFXManager> sfxManager;
  eng::Ref<BGMManager> bgmManager;

  static bool SoundOn() { return _soundon; }
  // Saves the switch, sets both players' volume and tells the listeners.
  static void SetSoundOn(bool v);
  static void Switch();
  static void PlaySFX(int index);
  static void PlayBgm(int index);
  // Adds the listener, then tells every listener the current state.
  static void BindEvent(std::function<void(bool)> listener);
  // Forgets the facade, the listeners and the switch (a new program run, for tests).
  static void ResetForTest();

  void Awake() override;
  void Describe(eng::FieldVisitor& v) override;
};
