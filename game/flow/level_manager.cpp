#include "game/flow/level_manager.h"

#include <string>

#include "game/battle/people_manager.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/log.h"
#include "platform/render/render_world.h"

namespace {

// Signed remainder, as an index is wrapped over a list of the content.
int Wrap(int value, int count) { return value % count; }

// Any saved index leads to a level, a negative one too (a hand-edited or
// damaged save): the remainder is taken to the non-negative side.
int LevelTemplateIndex(int level, int count) {
  // With 5 templates, level 7 gives 2, while level -1 leaves the remainder -1 and becomes 4. The
  // count must not be 0; Load returns on an empty list before it gets here.
  const int i = level % count;
  return i < 0 ? i + count : i;
}

// The sky for each of the first level templates; -1: the sky stays.
int SkyForTemplate(int templateIndex) {
  // Templates 0 and 1 share sky 0, so from template 2 on the sky number is one behind the template
  // number.
  switch (templateIndex) {
    case 0:
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

// ---- SkyManager ------------------------------------------------------------------------

void SkyManager::UpdateSky(int index) {
  if (skyAndFogs.empty()) {
    eng::Log::Warning("SkyManager: no skies to choose from");
    return;
  }
  // With 2 skies, index 2 (template 3) comes back to entry 0.
  const int i = Wrap(index, static_cast<int>(skyAndFogs.size()));
  if (i < 0) return;  // a negative index stays negative under the remainder
  SetSky(skyAndFogs[i]);
}

// The fog colour and skybox come from the entry, but the distances are this manager's own, so a
// change of sky leaves the fog range alone.
void SkyManager::SetSky(const SkyAndFog& skyAndFog) {
  eng::RenderSettings& look = eng::RenderWorld::Of(object().scene()).settings;
  look.skybox = skyAndFog.skyMaterial;
  look.fogColor = skyAndFog.fogColor;
  look.fogStart = fogStart;
  look.fogEnd = fogEnd;
}

// ---- LevelManager ----------------------------------------------------------------------

void LevelManager::Load(int level) {
  const int n = static_cast<int>(levels.size());
  if (n == 0) {
    eng::Log::Warning("LevelManager: no level templates, nothing to load");
    return;
  }
  if (!readLevel) {
    eng::Log::Warning("LevelManager: no readLevel to hold the level");
    return;
  }
  PeopleManager::Instance()->RemoveAll();
  EndConfetti();
  const int i = LevelTemplateIndex(level, n);
  if (!levels[i]) {
    eng::Log::Warning("LevelManager: no level template for index " + std::to_string(level));
    return;
  }
  eng::SceneObject* clone =
      eng::CurrentScene().Clone(*levels[i], eng::Vec3(0, 0, 0), eng::Quat(1, 0, 0, 0), readLevel.Get());
  GameState::GameNone();
  UIManager::Instance()->ShowGuidePage();
  clone->SetActive(true);
  ChooseSky(i);
}

void LevelManager::ChooseSky(int templateIndex) {
  const int sky = SkyForTemplate(templateIndex);
  if (sky < 0) return;
  SkyManager* skies = SkyManager::Instance();
  // Instance makes a manager with no skies when the scene has none, so this check covers a missing
  // manager too.
  if (skies->skyAndFogs.empty()) {
    eng::Log::Warning("LevelManager: no skies, the sky stays as it is");
    return;
  }
  skies->UpdateSky(sky);
}

// Expects no level under the root: a clone already there stays, and PlayingLevel goes on returning
// it.
void LevelManager::LoadLevel() { Load(Data::GetCurLevel()); }

void LevelManager::NextLevel() {
  // The level is advanced before Load reads it back.
  Data::UpLevel();
  Clear();
  Load(Data::GetCurLevel());
}

void LevelManager::RestLevel() {
  Clear();
  Load(Data::GetCurLevel());
}

// When Clear and Load run in the same frame, the old clone is still the first child and the new
// one comes after it; skipping children on their way out finds the new one.
eng::SceneObject* LevelManager::PlayingLevel() const {
  eng::SceneObject* root = readLevel.Get();
  for (int c = 0; root && c < root->childCount(); ++c) {
    eng::SceneObject* child = root->GetChild(c);
    if (!child->IsDestroying()) return child;
  }
  return nullptr;
}

void LevelManager::Clear() {
  if (eng::SceneObject* level = PlayingLevel()) {
    eng::CurrentScene().Destroy(level);
    return;
  }
  eng::Log::Warning("LevelManager: no level to clear");
}

void LevelManager::Play() {
  eng::SceneObject* confetti = contiff.Get();
  if (!confetti) return;
  confetti->SetActive(true);
  if (auto* particles = confetti->GetBehaviour<eng::ParticleSystem>()) particles->Play();
}

// The win's confetti goes with the win page (whose button loads the next
// level): it never falls on to the next guide page.
void LevelManager::EndConfetti() {
  eng::SceneObject* confetti = contiff.Get();
  if (confetti && confetti->activeSelf()) confetti->SetActive(false);
}

void LevelManager::Describe(eng::FieldVisitor& v) {
  v("readLevel", readLevel);
  v("levels", levels);
  v("contiff", contiff);
}
