/*
 * Starts music or effects by list index on each player's own audio source. The static calls reach
 * the registered instance and do nothing while there is none. The member functions then look up
 * the clip and the source, and return quietly if either is missing. Both Awake overrides run the
 * base first, because it fetches the source and registers the player.
 */
#include "game/presentation/sound_players.h"

#include <string>

#include "platform/core/log.h"

namespace {

const eng::AudioClip* ClipAt(const std::vector<eng::AudioClipPtr>& clips, int index) {
  // Rejects negative indexes as well as those past the end, so an empty list gives null for index
  // 0.
  if (index < 0 || index >= static_cast<int>(clips.size())) return nullptr;
  return clips[index].get();
}

}  // namespace

// ---- BGMManager ------------------------------------------------------------------------

void BGMManager::Awake() {
  SoundManagerBase::Awake();
  type = AudioType::BGM;
  if (eng::AudioSource* source = Source()) {
    source->playOnAwake = true;
    source->loop = true;
  }
  PlayBgm(0);
}

void BGMManager::PlayBgm(int index) {
  const eng::AudioClip* clip = ClipAt(bgm_clip_list, index);
  eng::AudioSource* source = Source();
  if (!clip || !source) return;
  source->clip = bgm_clip_list[index];
  source->Play();
  eng::Log::Info("AudioManager:PlayBgm" + clip->name);
}

void BGMManager::PlayBgmClip(int index) {
  if (BGMManager* player = Instance()) player->PlayBgm(index);
}

// ---- SFXManager ------------------------------------------------------------------------

void SFXManager::Awake() {
  SoundManagerBase::Awake();
  type = AudioType::SFX;
  if (eng::AudioSource* source = Source()) {
    source->playOnAwake = false;
    source->loop = false;
  }
}

void SFXManager::PlayClip(int index) {
  const eng::AudioClip* clip = ClipAt(clip_list, index);
  eng::AudioSource* source = Source();
  if (!clip || !source) return;
  // A one-shot leaves source->clip alone, so a new effect does not cut off earlier ones.
  source->PlayOneShot(clip_list[index]);
  eng::Log::Info("AudioManager:PlaySFX" + clip->name);
}

void SFXManager::Play(int index) {
  if (SFXManager* player = Instance()) player->PlayClip(index);
}
