// One person on the road: waits until the rider touches it, then follows a
// point of a follow formation, walks to its boss at the finish, attacks, and
// dies leaving a coloured effect (its object is switched off, never destroyed).
#pragma once

#include <deque>
#include <functional>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"

class Boss;

class PeopleItem : public eng::BehaviourOf<PeopleItem, People> {
 public:
  enum class PeopleStatus : int32_t { Idle = 0, Follow = 1, Attack = 2 };

  bool _isPick = false;
  bool _isDie = false;
  eng::Ref<eng::Animator> _animator;
  PeopleStatus _curStatus = PeopleStatus::Idle;
  int32_t walkID = 0;
  int32_t dieID = 0;
  int32_t attackID = 0;
  int32_t count = 0;
  float offsetY = 0;
  float offsetX = 0;
  bool _isMove = false;
  eng::Vec3 mDir{0, 0, 0};
  eng::Vec3 _targetToThisDir{0, 0, 0};
  FollowTargetRef target;

 private:
  // What the last follow frame that found the person on its goal saw: the
  // point it followed, the placement numbers of both and the offsets. While
  // all stay the same the next frame would find the same gap and do nothing
  // with it. A copy (a clone) starts afresh. Kept beside the target, which
  // every follow frame reads.
  struct RestMark {
    eng::Id target;
    uint32_t targetPlacement = 0;
    uint32_t selfPlacement = 0;
    float offsetX = 0, offsetY = 0;
    RestMark() = default;
    RestMark(const RestMark&) {}
    RestMark& operator=(const RestMark&) {
      target = {};
      return *this;
    }
  };
  RestMark _rest;

 public:
  float speed = 20;
  float _disY = 0;
  bool isDetectionRight = false;
  float hitDistance = 0.15f;
  eng::RaycastHit _hit;
  float targetSpeed = 0;
  eng::Vec3 attakPos{0, 0, 0};
  std::deque<eng::Vec3> _queuePos;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Describe(eng::FieldVisitor& v) override;

  bool IsPick() const { return _isPick; }
  void PickUp();
  void FollowTarget(const FollowTargetRef& t, float offsetX);
  void FollowTarget(const FollowTargetRef& t);
  void AttackBoss(const eng::Vec3& pos1, const eng::Vec3& pVector3, Boss* boss);
  void AddMoveToTartget(const eng::Vec3& pos);
  void ArriveTarget();
  void FllowMove();
  void MoveToAttack();
  void OnKill();
  void pIdle();
  void pMove();
  void pAttack();
  void pDie();
  void ExecuteOrderAnimator(int index);
  void DoMoveTo(const eng::Vec3& pos, std::function<void()> finshDo, float duration);
  void DelayedKill(float time, std::function<void()> finshDo);
  float MoveXStop(float x);

 private:
  void SpawnDieEffect();
  void VaryStep();
};
