#include "game/rider/jump_board.h"

#include "game/battle/people_manager.h"
#include "game/presentation/level_effect.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/scheduler.h"

void JumpBoard::Awake() {
  isTriggerOnce = false;
  if (auto* box = object().GetBehaviour<eng::BoxCollider>()) box->isTrigger = true;
}

void JumpBoard::Describe(eng::FieldVisitor& v) { v("jumpDownPos", jumpDownPos); }

void JumpBoard::OnTriggerEnter(eng::Collider& other) { OnRiderTouch(other.object()); }

// A solid touch counts as reaching the board too.
void JumpBoard::OnCollisionEnter(eng::Collider& other) { OnRiderTouch(other.object()); }

void JumpBoard::OnRiderTouch(eng::SceneObject& other) {
  if (isTriggerOnce || !other.CompareTag("Player") || !other.GetBehaviour<RotateSkids>()) return;
  isTriggerOnce = true;
  PlayFx();
}

void JumpBoard::PlayFx() {
  eng::Ref<JumpBoard> self(this);
  bool waited = false;
  // A wait of 0 s still resumes in a later frame, after the contact is handled.
  eng::Routines().StartRoutine(this, [self, waited]() mutable {
    if (!waited) {
      waited = true;
      return eng::Wait::Seconds(0);
    }
    JumpBoard* board = self.Get();
    eng::SceneObject* effect = PeopleManager::Instance()->UpEffect.Get();
    if (board && effect) {
      // The effect shoots upward: its forward along world up, its up along the road.
      PlayLevelEffect(*effect, board->object().position(), eng::LookRotation(eng::UP, eng::FORWARD));
    }
    return eng::Wait::Done();
  });
}
