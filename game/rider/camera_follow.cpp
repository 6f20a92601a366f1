#include "game/rider/camera_follow.h"

#include "game/battle/people_manager.h"
#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace {
constexpr float FOLLOW_RATE = 5;
constexpr float SLOW_TIME_SCALE = 0.2f;
constexpr float SLOW_FIELD_OF_VIEW = 17;
constexpr float ZOOM_SECONDS = 0.2f;
}  // namespace

void CameraFollow::Awake() {
  eng::Camera* camera = object().GetBehaviour<eng::Camera>();
  PeopleManager::Instance()->SetCamera(camera);
  if (target) offset = object().position() - target->position();
  _camera = camera;
  if (camera) _fieldOfView = camera->fieldOfView;
}

void CameraFollow::Update() {
  if (!isOpen || !target) return;
  eng::Vec3 p = object().position();
  float k = eng::Clamp01(eng::Time::deltaTime() * FOLLOW_RATE);
  object().SetPosition(p + ((target->position() + offset) - p) * k);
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

void CameraFollow::PlaySlowMotion(bool on) {
  // Each request is accepted only from the state it leaves: slow-down while
  // not yet aimed, release once aimed. Anything else is dropped.
  if (on == _isAim) return;
  eng::Time::SetTimeScale(on ? SLOW_TIME_SCALE : 1.f);
  ZoomTo(on ? SLOW_FIELD_OF_VIEW : _fieldOfView, on);
}

void CameraFollow::ZoomTo(float fieldOfView, bool aimWhenDone) {
  eng::Camera* camera = _camera.Get();
  if (!camera) {
    // Nothing to zoom: arrive at once, so a slow-down can still be released.
    _isAim = aimWhenDone;
    return;
  }
  eng::Ref<CameraFollow> self(this);
  eng::TweenFieldOfView(camera, fieldOfView, ZOOM_SECONDS).OnComplete([self, aimWhenDone] {
    if (CameraFollow* c = self.Get()) c->_isAim = aimWhenDone;
  });
}

void CameraFollow::OnDestroy() {
  // A level that goes while its board jump is in the air never lands: do not
  // leave the whole game running at the slow-motion pace.
  if (eng::Time::timeScale() == SLOW_TIME_SCALE) eng::Time::SetTimeScale(1.f);
}
