/*
 * Holds the sound switch in static state, mirrors it to Prefs and forwards plays by index to the
 * two players. Awake and Switch both go through SetSoundOn, which keeps the saved value, the
 * volumes and the listeners in step. Without a facade or a player, a play request does nothing.
 */
#include "game/presentation/audio_manager.h"

#include "game/presentation/sound_players.h"
#include "platform/host/prefs.h"

eng::StaticRef<AudioManager> AudioManager::Instance;
eng::EventList<bool> AudioManager::OnSwitch;
bool AudioManager::_soundon = false;

namespace {

template <class Player>
void SetPlayerVolume(const eng::Ref<Player>& player, float volume) {
  if (!player) return;
  if (eng::AudioSource* source = player->Source()) source->SetVolume(volume);
}

}  // namespace

void AudioManager::Awake() {
  // Set before SetSoundOn, which reaches the players through Instance.
  Instance = this;
  // Sound is on when nothing has been saved; a saved value other than 1 means off.
  SetSoundOn(eng::Prefs::GetInt(SOUND_ON, 1) == 1);
}

void AudioManager::SetSoundOn(bool v) {
  // Stored before the listeners run, so SoundOn already gives them the new state.
  _soundon = v;
  eng::Prefs::SetInt(SOUND_ON, v ? 1 : 0);
  if (AudioManager* facade = Instance.Get()) {
    const float volume = v ? 1.f : 0.f;
    SetPlayerVolume(facade->sfxManager, volume);
    SetPlayerVolume(facade->bgmManager, volume);
  }
  if (OnSwitch.HasListeners()) OnSwitch.Invoke(v);
}

void AudioManager::Switch() { SetSoundOn(!SoundOn()); }

void AudioManager::PlaySFX(int index) {
  AudioManager* facade = Instance.Get();
  if (facade && facade->sfxManager) facade->sfxManager->PlayClip(index);
}

void AudioManager::PlayBgm(int index) {
  AudioManager* facade = Instance.Get();
  if (facade && facade->bgmManager) facade->bgmManager->PlayBgm(index);
}

void AudioManager::BindEvent(std::function<void(bool)> listener) {
  OnSwitch.AddListener(std::move(listener));
  OnSwitch.Invoke(_soundon);
}

void AudioManager::ResetForTest() {
  Instance = nullptr;
  OnSwitch.RemoveAllListeners();
  _soundon = false;
}

void AudioManager::Describe(eng::FieldVisitor& v) {
  v("sfxManager", sfxManager);
  v("bgmManager", bgmManager);
}
