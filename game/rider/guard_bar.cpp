#include "game/rider/guard_bar.h"

#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace {
constexpr float SHIFT_SECONDS = 0.3f;
constexpr float PUSH_OFF_DISTANCE = 1;
// Sideways speed that counts as steering away from the rail.
constexpr float LEAVE_SPEED = 0.01f;
// Below this speed of its own the held object has stopped (at the attack
// point, at the end of a round): the rail lets it go instead of carrying it on.
constexpr float STOP_SPEED = 0.1f;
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
  if (!_isOnWall || !o) {
    _measuring = false;
    return;
  }
  const float dt = eng::Time::deltaTime();
  if (dt <= 0) return;  // a frozen clock: nothing moves, nothing slides
  if (_measuring) {
    const eng::Vec3 own = OwnVelocity(*o, dt);
    const bool leaving = isRight ? own.x < -LEAVE_SPEED : own.x >= LEAVE_SPEED;
    if (leaving || eng::Magnitude(own) < STOP_SPEED) {
      MoveOutWall();
      return;
    }
  }
  o->SetPosition(o->position() + mDir * dt);
  _slidTo = o->position();
  _measuring = true;
}

// A body physics moves has its velocity; the rider's body is kinematic
// (physics leaves its velocity at zero), so its own motion is where it went
// since the rail last moved it.
eng::Vec3 GuardBar::OwnVelocity(const eng::SceneObject& o, float dt) const {
  const eng::Rigidbody* body = o.GetBehaviour<eng::Rigidbody>();
  if (body && !body->isKinematic) return body->velocity;
  return (o.position() - _slidTo) / dt;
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
