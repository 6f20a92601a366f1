/*
 * Clones an effect under the current level, corrects its scale and schedules its removal. The
 * delay is measured on the clone by EffectPlayTime, and the delayed call holds a handle to the
 * clone, not a bare pointer.
 */
#include "game/presentation/level_effect.h"

#include <algorithm>
#include <vector>

#include "game/flow/level_manager.h"
#include "platform/core/scheduler.h"
#include "platform/render/render.h"

namespace {

// Keeps the template's look under a scaled parent.
void KeepTemplateScale(eng::SceneObject& clone, const eng::SceneObject& effectTemplate) {
  eng::SceneObject* parent = clone.parent();
  if (!parent) return;
  const eng::Vec3 parentScale = parent->lossyScale();
  const eng::Vec3 wanted = effectTemplate.localScale();
  // The parent's scale multiplies the local one, so dividing cancels it: a wanted 1 under a parent
  // of 2 becomes 0.5. A zero axis keeps the wanted value, as there is nothing to divide by.
  auto part = [](float want, float by) { return by != 0 ? want / by : want; };
  clone.SetLocalScale({part(wanted.x, parentScale.x), part(wanted.y, parentScale.y), part(wanted.z, parentScale.z)});
}

}  // namespace

float EffectPlayTime(const eng::SceneObject& effect) {
  // Not per frame: once per effect played.
  std::vector<eng::ParticleSystem*> systems;
  effect.GetBehavioursInChildren(systems, true);
  float longest = 0;
  for (const eng::ParticleSystem* p : systems) longest = std::max(longest, p->duration);
  return longest;
}

eng::SceneObject* PlayLevelEffect(const eng::SceneObject& effectTemplate, const eng::Vec3& position,
                                  const eng::Quat& rotation) {
  eng::SceneObject* level = LevelManager::Instance()->PlayingLevel();
  eng::SceneObject* effect = eng::CurrentScene().Clone(effectTemplate, position, rotation, level);
  KeepTemplateScale(*effect, effectTemplate);
  eng::Routines().Delay(EffectPlayTime(*effect), [played = eng::ObjectRef(effect)] {
    // Gone already when its level was cleared first.
    if (eng::SceneObject* o = played.Get()) eng::CurrentScene().Destroy(o);
  });
  return effect;
}
