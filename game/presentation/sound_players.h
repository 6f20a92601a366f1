// The two sound players: the looping music and the overlapping effects. Each
// is an audio source with an authored clip list; both survive scene changes.
#pragma once

#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"

enum class AudioType : int32_t { BGM = 0, SFX = 1 };

// Shared start-up of a player: T is the player class itself.
template <class T>
class SoundManagerBase : public eng::BehaviourOf<T> {
 public:
  AudioType type = AudioType::BGM;
  eng::Ref<eng::AudioSource> audiosource;

  // The first player of this class that was created (empty once it is gone).
  static T* Instance() { return _instance.Get(); }
  static void SetInstance(T* player) { _instance = player; }

  // The source, found now if the facade asks before this player woke up.
  eng::AudioSource* Source() {
    if (!audiosource) audiosource = this->object().template GetBehaviour<eng::AudioSource>();
    return audiosource.Get();
  }

  void Awake() override {
    eng::CurrentScene().KeepAcrossLoads(&this->object());
    audiosource = this->object().template GetBehaviour<eng::AudioSource>();
    if (!Instance()) SetInstance(static_cast<T*>(this));
  }

 private:
  static inline eng::StaticRef<T> _instance;
};

class BGMManager : public SoundManagerBase<BGMManager> {
 public:
  std::vector<eng::AudioClipPtr> bgm_clip_list;

  void Awake() override;
  // Replaces what plays with track `index`; an index past the list does nothing.
  void PlayBgm(int index);
  static void PlayBgmClip(int index);
  void Describe(eng::FieldVisitor& v) override { v("bgm_clip_list", bgm_clip_list); }
};

class SFXManager : public SoundManagerBase<SFXManager> {
 public:
  std::vector<eng::AudioClipPtr> clip_list;

  void Awake() override;
  // Plays effect `index` over whatever else plays; an index past the list does nothing.
  void PlayClip(int index);
  static void Play(int index);
  void Describe(eng::FieldVisitor& v) override { v("clip_list", clip_list); }
};
