#include "game/rider/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "game/battle/people_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/float_math.h"
#include "platform/core/time.h"

namespace {
constexpr float FOLLOW_RATE = 5;
constexpr float DEG_TO_RAD = 0.017453292519943295f;
// The rider standing on its board, helmet included.
constexpr float RIDER_HEIGHT = 1.9f;
// The jump's view aims this far over the foot of the arc: the middle of
// everything the rider sweeps, from its wheels at take-off to its helmet at
// the top, raised a little because the HUD's top row covers the top of the
// screen.
constexpr float JUMP_AIM_HEIGHT = (RotateSkids::BOARD_JUMP_HEIGHT + RIDER_HEIGHT) * 0.5f + 0.1f;

float HalfViewTan(float fieldOfView) { return eng::Tan(fieldOfView * 0.5f * DEG_TO_RAD); }
}  // namespace

void CameraFollow::Awake() {
  eng::Camera* camera = object().GetBehaviour<eng::Camera>();
  PeopleManager::Instance()->SetCamera(camera);
  if (target) offset = object().position() - target->position();
  _camera = camera;
  if (camera) _fieldOfView = camera->fieldOfView;
}

// The plain follow runs as it always does, on the camera's place without
// the jump's shift; the shift is laid on top by how far the view is zoomed.
// Outside a jump the share is 0 and the camera is the plain follow alone.
void CameraFollow::Update() {
  if (!isOpen || !target) return;
  eng::Vec3 p = object().position() - _jumpShift;
  float k = eng::Clamp01(eng::Time::deltaTime() * FOLLOW_RATE);
  p += ((target->position() + offset) - p) * k;
  float share = ZoomShare();
  _jumpShift = share > 0 ? (JumpViewPosition() - p) * share : eng::ZERO;
  object().SetPosition(p + _jumpShift);
}

float CameraFollow::ZoomShare() const {
  const eng::Camera* camera = _camera.Get();
  if (!camera) return 0;
  float normal = HalfViewTan(_fieldOfView), slow = HalfViewTan(SLOW_FIELD_OF_VIEW);
  if (!(normal > slow)) return 0;
  return eng::Clamp01((normal - HalfViewTan(camera->fieldOfView)) / (normal - slow));
}

// Never larger than the ride's view shows a marker at the rider's distance:
// in the ride the markers stand about there, so outside a jump this is 1;
// in the close-up it shrinks them by the zoom, and more where they have
// fallen back toward the camera.
float CameraFollow::RideSizeScale(const eng::Vec3& at) const {
  const eng::Camera* camera = _camera.Get();
  if (!camera || !(camera->fieldOfView < _fieldOfView)) return 1;
  const eng::Vec3 forward = object().forward();
  const float depth = glm::dot(at - object().position(), forward);
  const float rideDepth = glm::dot(-offset, forward);
  if (!(depth > 0) || !(rideDepth > 0)) return 1;
  return std::min(1.f, (depth * HalfViewTan(camera->fieldOfView)) / (rideDepth * HalfViewTan(_fieldOfView)));
}

eng::Vec3 CameraFollow::JumpViewPosition() const {
  eng::Vec3 t = target->position();
  eng::Vec3 aim{t.x, _jumpFloor + JUMP_AIM_HEIGHT, t.z};
  return aim - object().forward() * eng::Magnitude(offset);
}

void CameraFollow::Describe(eng::FieldVisitor& v) {
  v("target", target);
  v("isOpen", isOpen);
}

std::function<void(bool)> CameraFollow::playSlow() {
  eng::Ref<CameraFollow> self(this);
  return [self](bool on) {
    if (CameraFollow* c = self.Get()) c->PlaySlowMotion(on);
  };
}

// Each request is accepted only from the state it leaves: slow-down while
// not yet aimed, release once aimed. Anything else is dropped.
void CameraFollow::PlaySlowMotion(bool on) {
  if (on == _isAim) return;
  eng::Time::SetTimeScale(on ? SLOW_TIME_SCALE : 1.f);
  eng::Camera* camera = _camera.Get();
  eng::Ref<CameraFollow> self(this);
  if (on) {
    if (target) _jumpFloor = target->position().y;
    if (!camera) {
      // Nothing to zoom: arrive at once, so a slow-down can still be released.
      _isAim = true;
      return;
    }
    _return.Kill();  // a take-off while the view still widens narrows it again from there
    eng::TweenFieldOfView(camera, SLOW_FIELD_OF_VIEW, ZOOM_SECONDS).OnComplete([self] {
      if (CameraFollow* c = self.Get()) c->_isAim = true;
    });
    return;
  }
  if (!camera) {
    _isAim = false;
    return;
  }
  // The view widens at its own pace; the state is back to normal as soon as
  // a plain zoom-out would have ended.
  eng::Engine::Current().scheduler().Delay(
      ZOOM_SECONDS,
      [self] {
        if (CameraFollow* c = self.Get()) c->_isAim = false;
      },
      this);
  _return = eng::TweenFieldOfView(camera, _fieldOfView, RETURN_SECONDS).SetEase(eng::Ease::InOutQuad);
}

void CameraFollow::OnDestroy() {
  // A level that goes while its board jump is in the air never lands: do not
  // leave the whole game running at the slow-motion pace.
  if (eng::Time::timeScale() == SLOW_TIME_SCALE) eng::Time::SetTimeScale(1.f);
}
