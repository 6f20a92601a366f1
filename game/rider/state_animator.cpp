#include "game/rider/state_animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace {
constexpr int STANCE_LEFT_LAYER = 1;
constexpr int STANCE_RIGHT_LAYER = 2;
constexpr float STANCE_WEIGHT = 0.6f;
constexpr float RIGHT_ANGLE = 60;
constexpr float LEFT_ANGLE = 120;
constexpr float ARRIVED_DEGREES = 0.1f;
// Steering at half the full pace already leans all the way.
constexpr float LEAN_PER_STEER = 2;
// The lean closes this share of its gap per second (a quarter second to settle).
constexpr float LEAN_RATE = 12;
}  // namespace

void StateAnimator::Awake() {
  jumpID = eng::Animator::StringToHash("IsJump");
  steerID = eng::Animator::StringToHash("Steer");
  _animator = object().GetBehaviour<eng::Animator>();
  // The controller decides where the rider is; animations only pose it.
  if (_animator) _animator->applyRootMotion = false;
  SetDir(true);
}

void StateAnimator::Start() {
  _leanLeftLayer = FindLayer("LeanLeft");
  _leanRightLayer = FindLayer("LeanRight");
}

int StateAnimator::FindLayer(const char* name) const {
  const eng::Animator* a = _animator.Get();
  const eng::AnimController* c = a ? a->boundController() : nullptr;
  if (!c) return -1;
  for (size_t i = 0; i < c->layers.size(); ++i)
    if (c->layers[i].name == name) return static_cast<int>(i);
  return -1;
}

void StateAnimator::Describe(eng::FieldVisitor& v) { v("_rotateSpeed", _rotateSpeed); }

void StateAnimator::Jump(bool isJump) {
  if (_animator) _animator->SetBool(jumpID, isJump);
}

void StateAnimator::Steer(float share) {
  _steer = eng::Clamp(share, -1, 1);
  _steerFrame = eng::Time::frameCount();
  if (_animator) _animator->SetFloat(steerID, _steer);
}

// Runs after every update of the frame, so it sees whether the rider
// steered at all; the animation world poses the next frame with it.
void StateAnimator::LateUpdate() {
  const float steer = _steerFrame == eng::Time::frameCount() ? _steer : 0.f;
  // Across the road in the world, to the character's own side: a rider
  // turned round (facing the camera) leans to its left to go right.
  const float facing = (object().rotation() * eng::Vec3{1, 0, 0}).x;
  const float target = eng::Clamp(steer * facing * LEAN_PER_STEER, -1, 1);
  _lean += (target - _lean) * eng::Clamp01(eng::Time::deltaTime() * LEAN_RATE);
  ShowLean();
}

void StateAnimator::ShowLean() {
  eng::Animator* a = _animator.Get();
  if (!a) return;
  if (_leanLeftLayer >= 0) a->SetLayerWeight(_leanLeftLayer, std::max(0.f, -_lean));
  if (_leanRightLayer >= 0) a->SetLayerWeight(_leanRightLayer, std::max(0.f, _lean));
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
