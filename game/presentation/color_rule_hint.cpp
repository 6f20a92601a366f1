/*
 * Polls the game each frame and switches a panel to match. Start copies two material colours,
 * Update asks Wanted whether the hint applies, and Wanted also recolours the two pictures whenever
 * it answers yes, so they are right before the panel appears.
 */
#include "game/presentation/color_rule_hint.h"

#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/material_source.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/rotate_skids.h"

void ColorRuleHint::Describe(eng::FieldVisitor& v) {
  v("panel", panel);
  v("joins", joins);
  v("costs", costs);
  v("level", level);
}

// The people's own looks, so the pictures match the people on the road.
void ColorRuleHint::Start() {
  MaterialSource* looks = MaterialSource::Instance();
  if (eng::MaterialPtr m = looks->GetMaterialByName("humanblue")) _blue = m->color;
  if (eng::MaterialPtr m = looks->GetMaterialByName("humanred")) _red = m->color;
}

void ColorRuleHint::Update() {
  const bool show = Wanted();
  if (eng::SceneObject* p = panel.Get(); p && p->activeSelf() != show) p->SetActive(show);
}

bool ColorRuleHint::Wanted() {
  const Player* player = PeopleManager::Instance()->player.Get();
  const RotateSkids* rider = player ? player->object().GetBehaviour<RotateSkids>() : nullptr;
  if (!rider) return false;
  // Comes before the jump test, so a flag left by the previous rider's jump cannot hide the hint
  // from a new one.
  if (!(rider->id() == _rider)) {  // a level was loaded (or loaded again)
    _rider = rider->id();
    _boardPassed = false;
  }
  // Stays set after isJump drops again, so landing does not bring the hint back.
  if (rider->isJump) _boardPassed = true;  // the jump has flipped the rider's colour
  if (_boardPassed || Data::GetCurLevel() != level) return false;
  const eng::SceneObject* guide = UIManager::Instance()->guideUI.Get();
  // The guide page matters only before the round starts; in the started state the hint shows
  // without it.
  const bool waiting = GameState::IsStateNone() && guide && guide->activeSelf();
  if (!waiting && !GameState::IsStateStart()) return false;
  const bool blue = rider->GetCurState() == ColorState::Blue;
  if (eng::Image* i = joins.Get()) i->color = blue ? _blue : _red;
  if (eng::Image* i = costs.Get()) i->color = blue ? _red : _blue;
  return true;
}
