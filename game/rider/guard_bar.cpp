/*
 * Takes a "Player" object through three phases: a sideways tween onto the rail, a slide in each
 * Update while _isOnWall is set, and a tween off the rail. transportObject is filled when the
 * first tween completes and emptied when the last one does. During the push-off the object is
 * therefore still remembered but no longer carried.
 */
#include "game/rider/guard_bar.h"

#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace {
constexpr float SHIFT_SECONDS = 0.3f;
constexpr float PUSH_OFF_DISTANCE = 1;
// Sideways speed that counts as steering away from the rail.
constexpr float LEAVE_SPEED = 0.01f;
}  // namespace

void GuardBar::Awake() {
  // Without "pStart" nothing is pulled in; without "pEnd" mDir stays zero and a held rider is not
  // carried along.
  _startPos = object().Find("pStart");
  _endPos = object().Find("pEnd");
  transportObject = nullptr;
  if (_startPos && _endPos) mDir = _endPos->position() - _startPos->position();
}

void GuardBar::Describe(eng::FieldVisitor& v) { v("isRight", isRight); }

void GuardBar::OnTriggerEnter(eng::Collider& other) {
  if (other.object().CompareTag("Player")) JumpToWall(&other.object());
}

void GuardBar::OnTriggerExit(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (o.CompareTag("Player") && transportObject.Get() == &o && _isOnWall) MoveOutWall();
}

void GuardBar::JumpToWall(eng::SceneObject* o) {
  // An object being pushed off is still in transportObject, so it cannot be pulled back before
  // that tween completes.
  if (!o || transportObject.Get() == o || !_startPos) return;
  _isOnWall = false;
  eng::Ref<GuardBar> self(this);
  eng::ObjectRef rider(o);
  eng::Tweens::MoveX(o, _startPos->position().x, SHIFT_SECONDS).OnComplete([self, rider] {
    if (GuardBar* bar = self.Get()) {
      bar->_isOnWall = true;
      bar->transportObject = rider;
    }
  });
}

void GuardBar::Update() { SliderOnTheWall(); }

void GuardBar::SliderOnTheWall() {
  eng::SceneObject* o = transportObject.Get();
  if (!_isOnWall || !o) return;
  o->SetPosition(o->position() + mDir * eng::Time::deltaTime());
  const eng::Rigidbody* body = o->GetBehaviour<eng::Rigidbody>();
  float vx = body ? body->velocity.x : 0.f;
  // On a right-hand rail a sideways speed of -0.5 leaves and 0.5 stays; on the other side it is
  // the reverse.
  bool leaving = isRight ? vx < -LEAVE_SPEED : vx >= LEAVE_SPEED;
  if (leaving) MoveOutWall();
}

void GuardBar::MoveOutWall() {
  // Only a held object is pushed off; one still being pulled in stays.
  if (!_isOnWall) return;
  // Cleared first: the slide stops at once, and a trigger exit during the push-off does not start
  // a second one.
  _isOnWall = false;
  eng::SceneObject* o = transportObject.Get();
  if (!o) return;
  float x = object().position().x + (isRight ? -PUSH_OFF_DISTANCE : PUSH_OFF_DISTANCE);
  eng::Ref<GuardBar> self(this);
  eng::Tweens::MoveX(o, x, SHIFT_SECONDS).OnComplete([self] {
    if (GuardBar* bar = self.Get()) bar->transportObject = nullptr;
  });
}
