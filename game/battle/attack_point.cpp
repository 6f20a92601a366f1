/*
 * Fires once per Awake: the first player-tagged collider whose object has a RotateSkids is
 * stopped, then the single callback held by AddEvent runs.
 */
#include "game/battle/attack_point.h"

#include "game/battle/people_manager.h"
#include "game/flow/data.h"
#include "game/rider/rotate_skids.h"

void AttackPoint::Describe(eng::FieldVisitor& v) { v("_camera", _camera); }

void AttackPoint::Awake() {
  PeopleManager::Instance()->SetAttackPoint(this);
  isAttack = false;
  if (auto* trigger = object().GetBehaviour<eng::Collider>()) trigger->isTrigger = true;
}

void AttackPoint::OnTriggerEnter(eng::Collider& other) {
  if (isAttack || !other.object().CompareTag(Data::TAG_PLAYER)) return;
  // The point only counts as fired once the rider has been stopped.
  RotateSkids* rider = other.object().GetBehaviour<RotateSkids>();
  // A tagged object without RotateSkids leaves the point armed for a later entry.
  if (!rider) return;
  rider->StopMove();
  // Set before the callback, so an entry raised inside it is ignored.
  isAttack = true;
  if (onTirggerDo) onTirggerDo();
}

// Null while no camera is set, so callers must check.
eng::SceneObject* AttackPoint::GetCameraTran() const { return _camera ? &_camera->object() : nullptr; }
