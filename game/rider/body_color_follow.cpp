/*
 * Compares, in each late update, the look on the body with the colour the rider's state asks for.
 * A difference opens a wait that records the starting yaw and ends by angle or by time. Start
 * skips that wait and applies the first look at once.
 */
#include "game/rider/body_color_follow.h"

#include <cmath>

#include "game/rider/modify_body_color.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/time.h"

namespace {

// The shortest way from one angle to another, in degrees (-180 to 180).
float AngleBetween(float from, float to) {
  // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
  // -340, then 20.
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

}  // namespace

void BodyColorFollow::Start() {
  _rider = object().GetBehaviourInParent<RotateSkids>();
  _look = object().GetBehaviour<ModifyBodyColor>();
  if (ModifyBodyColor* look = _look.Get()) look->SetColor(Wanted());
}

ColorType BodyColorFollow::Wanted() const {
  const RotateSkids* rider = _rider.Get();
  if (!rider) return ColorType::Blue;
  return rider->GetCurState() == ColorState::Red ? ColorType::Red : ColorType::Blue;
}

float BodyColorFollow::TurnYaw() const {
  const RotateSkids* rider = _rider.Get();
  const eng::SceneObject* turn = rider ? rider->rotateTarget.Get() : nullptr;
  return turn ? turn->localEulerAngles().y : 0.f;
}

void BodyColorFollow::LateUpdate() {
  ModifyBodyColor* look = _look.Get();
  if (!look) return;
  ColorType wanted = Wanted();
  if (wanted == look->colorType) {
    // A state that flips back before the look has changed cancels the wait, so the next flip
    // measures from a fresh yaw.
    _pending = false;
    return;
  }
  if (!_pending) {
    _pending = true;
    _startYaw = TurnYaw();
    _waited = 0;
  }
  _waited += eng::Time::deltaTime();
  const RotateSkids* rider = _rider.Get();
  bool turning = rider && rider->isJump;
  bool halfWay = std::fabs(AngleBetween(_startYaw, TurnYaw())) >= HALF_TURN_DEGREES;
  // During a board jump time alone decides only after 0.5 s, so a yaw that never gets 90 degrees
  // away cannot hold the colour back.
  if (halfWay || (!turning && _waited >= HALF_TURN_SECONDS) || _waited >= 2 * HALF_TURN_SECONDS) {
    look->SetColor(wanted);
    _pending = false;
  }
}
