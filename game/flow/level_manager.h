// Level loading: clones the template of the saved level under the level
// root, starts the round from None with the guide page, and picks the sky.
// Also the win confetti. SkyManager applies one entry of the authored skies.
#pragma once

#include <vector>

#include "game/flow/mono_singleton.h"
#include "platform/render/render.h"

struct SkyAndFog {
  eng::MaterialPtr skyMaterial;
  eng::Color fogColor{1, 1, 1, 1};
  void Describe(eng::FieldVisitor& v) {
    v("skyMaterial", skyMaterial);
    v("fogColor", fogColor);
  }
};

class SkyManager : public MonoSingleton<SkyManager> {
 public:
  std::vector<SkyAndFog> skyAndFogs;
  // Where the fog begins and where it has swallowed everything (world units
  // from the camera); authored once for every sky.
  float fogStart = 0;
  float fogEnd = 300;

  // The entry at index modulo the number of skies.
  void UpdateSky(int index);
  void SetSky(const SkyAndFog& skyAndFog);
  void Describe(eng::FieldVisitor& v) override {
    v("skyAndFogs", skyAndFogs);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
  }
};

class LevelManager : public MonoSingleton<LevelManager> {
 public:
  eng::ObjectRef readLevel;  // its first child is the level being played
  std::vector<eng::ObjectRef> levels;
  eng::ObjectRef contiff;  // the win confetti, with its particle system

  // Clones the template for saved index `level` (wrapped over the templates).
  void Load(int level);
  void LoadLevel();
  void NextLevel();
  void RestLevel();
  void Clear();
  void Play();
  // The level clone being played: the first child of readLevel that is not
  // on its way out (a cleared clone stays a child until the frame ends).
  // Null when no level is loaded.
  eng::SceneObject* PlayingLevel() const;
  void Describe(eng::FieldVisitor& v) override;

 private:
  // Level templates 0-3 have their own sky; later ones keep whatever was shown.
  static void ChooseSky(int templateIndex);
  void EndConfetti();
};
