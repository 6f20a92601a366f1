/*
 * Polls the battle every frame until this boss's crowd is gone, then sets _taunting once, so the
 * animator flag and the camera push are not repeated. Landed works apart from that state, on a
 * call from outside. Both go on without a camera if there is none.
 */
#include "game/battle/boss_reactions.h"

#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "game/battle/fight_camera.h"
#include "game/battle/people_manager.h"
#include "game/presentation/level_effect.h"
#include "platform/anim/animator.h"
#include "platform/render/render.h"

namespace {

int TauntId() {
  static const int id = eng::Animator::StringToHash("Taunt");
  return id;
}

FightCamera* TheFightCamera() {
  eng::Camera* camera = eng::Camera::main();
  return camera ? camera->object().GetBehaviour<FightCamera>() : nullptr;
}

}  // namespace

void BossReactions::Describe(eng::FieldVisitor& v) {
  v("dust", dust);
  v("focusHeight", focusHeight);
}

void BossReactions::Start() { _boss = object().GetBehaviour<Boss>(); }

bool BossReactions::CrowdBeaten() const {
  const Boss* b = _boss.Get();
  PeopleManager* battle = PeopleManager::Instance();
  const AttackPoint* point = battle->attackPoint.Get();
  // An empty stack would count as beaten below, so nothing is decided before the attack point
  // reports the attack.
  if (!b || !point || !point->isAttack) return false;
  const PeopleManager::PeopleStack& crowd =
      b->curColorState == ColorState::Red ? battle->redPeoples : battle->bluePeoples;
  // A person who is gone or inactive counts as fallen, even while still in the stack.
  for (const eng::Ref<People>& p : crowd)
    if (const People* person = p.Get(); person && person->object().activeInHierarchy()) return false;
  return true;
}

void BossReactions::Update() {
  Boss* b = _boss.Get();
  if (_taunting || !b || b->IsDie() || !CrowdBeaten()) return;
  _taunting = true;
  if (eng::Animator* a = b->_animator.Get()) a->SetBool(TauntId(), true);
  // With focusHeight 3 and a scale of 0.5 the point lies 1.5 above the boss's position.
  if (FightCamera* camera = TheFightCamera())
    camera->CloseIn(object().position() + eng::UP * (focusHeight * object().localScale().y));
}

void BossReactions::Landed() {
  if (const eng::SceneObject* effect = dust.Get()) PlayLevelEffect(*effect, object().position(), eng::IDENTITY);
  if (FightCamera* camera = TheFightCamera()) camera->Jolt();
}
