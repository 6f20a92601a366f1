/*
 * Caches the animator and the hashed parameter names, then turns calls for jumping, steering and
 * stance into animator settings. Awake has to run first: until then the ids are 0 and the animator
 * is unset, so those calls leave it alone. A turn runs as a routine that reads the shared target
 * angle again on each step, which lets a stance change redirect it midway.
 */
#include "game/rider/state_animator.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace {
constexpr int STANCE_LEFT_LAYER = 1;
constexpr int STANCE_RIGHT_LAYER = 2;
constexpr float STANCE_WEIGHT = 0.6f;
constexpr float RIGHT_ANGLE = 60;
constexpr float LEFT_ANGLE = 120;
constexpr float ARRIVED_DEGREES = 0.1f;
}  // namespace

void StateAnimator::Awake() {
  jumpID = eng::Animator::StringToHash("IsJump");
  steerID = eng::Animator::StringToHash("Steer");
  _animator = object().GetBehaviour<eng::Animator>();
  // The controller decides where the rider is; animations only pose it.
  if (_animator) _animator->applyRootMotion = false;
  SetDir(true);
}

void StateAnimator::Describe(eng::FieldVisitor& v) { v("_rotateSpeed", _rotateSpeed); }

void StateAnimator::Jump(bool isJump) {
  if (_animator) _animator->SetBool(jumpID, isJump);
}

void StateAnimator::Steer(float share) {
  if (_animator) _animator->SetFloat(steerID, eng::Clamp(share, -1, 1));
}

void StateAnimator::SetDir(bool isRight) {
  if (_animator) {
    _animator->SetLayerWeight(STANCE_LEFT_LAYER, isRight ? 0.f : STANCE_WEIGHT);
    _animator->SetLayerWeight(STANCE_RIGHT_LAYER, isRight ? STANCE_WEIGHT : 0.f);
  }
  if (_isRotate) _targetAngle = isRight ? RIGHT_ANGLE : LEFT_ANGLE;
  _isRight = isRight;
}

void StateAnimator::RotateToTarget(float angle) {
  _isRotate = true;
  _targetAngle = angle;
  // The routine outlives this call, so it reaches the component through a Ref and ends once the
  // component is gone.
  eng::Ref<StateAnimator> self(this);
  bool first = true;
  eng::Routines().StartRoutine(this, [self, first]() mutable {
    if (first) {
      first = false;
      return eng::Wait::NextFrame();
    }
    StateAnimator* s = self.Get();
    if (!s) return eng::Wait::Done();
    eng::SceneObject& o = s->object();
    eng::Vec3 e = o.localEulerAngles();
    // With _rotateSpeed 10 and a frame of 0.02 s a fifth of the gap closes: 120 toward 60 gives
    // 108, then 98.4. The clamp keeps a long frame from overshooting.
    e.y = eng::Lerp(e.y, s->_targetAngle, eng::Clamp01(eng::Time::deltaTime() * s->_rotateSpeed));
    // Easing by a fraction only creeps nearer, so the last 0.1 degrees are closed by a snap;
    // otherwise the routine could run on.
    if (std::fabs(e.y - s->_targetAngle) <= ARRIVED_DEGREES) {
      e.y = s->_targetAngle;
      o.SetLocalEulerAngles(e);
      s->_isRotate = false;
      return eng::Wait::Done();
    }
    o.SetLocalEulerAngles(e);
    return eng::Wait::NextFrame();
  });
}
