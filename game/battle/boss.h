// A boss behind the finish: a few hit points, a health bar, a punch toward the
// person it fights, a flash and a shrink for every hit, and a fall at zero.
#pragma once

#include "game/battle/hp_ui.h"
#include "game/crowd/people.h"
#include "platform/anim/animator.h"
#include "platform/core/scheduler.h"

class Boss : public eng::BehaviourOf<Boss, People> {
 public:
  eng::Ref<eng::Animator> _animator;
  eng::Ref<HpUI> hpUi;
  int32_t hp = 10;
  int32_t curHp = 10;
  eng::ObjectRef target;
  bool _isAttack = false;
  eng::Vec3 targetScale{0, 0, 0};
  bool isHit = false;
  bool _isDie = false;

  void Awake() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

  bool IsDie() const { return _isDie; }
  void SubHp();
  void Attack(eng::SceneObject* t);
  void HitEffect();
  void Die();
  void bossAttack();
  void bossIdle();
  void bossDie();
  eng::RoutineId LightOne();
};
