// The sound objects as the game's content lays them out: a music player and
// an effect player, each with its own audio source, and the facade that
// refers to both. Effect clips are named "sfx0", "sfx1", ...; music "bgm0", ...
#pragma once

#include <memory>
#include <string>

#include "game/presentation/audio_manager.h"
#include "game/presentation/sound_players.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"

struct TestSound {
  eng::SceneObject* root = nullptr;
  BGMManager* bgm = nullptr;
  SFXManager* sfx = nullptr;
  AudioManager* facade = nullptr;
};

inline std::vector<eng::AudioClipPtr> TestClips(const std::string& prefix, int count) {
  std::vector<eng::AudioClipPtr> clips;
  for (int i = 0; i < count; ++i) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = prefix + std::to_string(i);
    clips.push_back(clip);
  }
  return clips;
}

inline TestSound BuildSound(eng::Scene& scene, int sfxCount = 4, int bgmCount = 1) {
  TestSound t;
  t.root = scene.CreateTemplate("Sound");
  eng::SceneObject* music = scene.CreateTemplate("BGM", t.root);
  music->AddBehaviour<eng::AudioSource>();
  t.bgm = music->AddBehaviour<BGMManager>();
  t.bgm->bgm_clip_list = TestClips("bgm", bgmCount);
  eng::SceneObject* effects = scene.CreateTemplate("SFX", t.root);
  effects->AddBehaviour<eng::AudioSource>();
  t.sfx = effects->AddBehaviour<SFXManager>();
  t.sfx->clip_list = TestClips("sfx", sfxCount);
  t.facade = t.root->AddBehaviour<AudioManager>();
  t.facade->sfxManager = t.sfx;
  t.facade->bgmManager = t.bgm;
  scene.AddToScene(t.root);
  return t;
}
