// One-shot effects where something happens on the road: the burst where a
// person dies, the spray of a jump board. Each is a clone of its template
// placed inside the level being played, so it goes when the level goes, and
// it removes itself once its particles have run their course, so effects
// never pile up over a long game.
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"

// Clones `effectTemplate` at the world `position` and `rotation` under the
// level being played (at the scene root when no level is loaded), with the
// template's own scale, and removes the clone after EffectPlayTime of game
// time. Returns the clone.
eng::SceneObject* PlayLevelEffect(const eng::SceneObject& effectTemplate, const eng::Vec3& position,
                                  const eng::Quat& rotation);

// Seconds an effect plays: the longest duration among the particle systems
// of the object and its children (a looping one counts one cycle); 0 when
// it has none.
float EffectPlayTime(const eng::SceneObject& effect);
