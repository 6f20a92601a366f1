/*
 * Moves a test object forward, steers it sideways and, on space, hops it while its first child
 * spins through a half turn. Each frame advances the spin before the movement, so a turn started
 * by a key press takes its first step on the next frame. The two halves share the spin fields: the
 * key press arms them, and the spin clears them and switches the material once the target angle is
 * reached.
 */
#include "game/rider/skids.h"

#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/time.h"

namespace {
constexpr float SIDE_STEP = 2;
constexpr float FORWARD = 3;
constexpr float SPEED_FACTOR = 5;
constexpr float HOP_SPEED = 20;
}  // namespace

void Skids::Awake() {
  eng::SceneObject* board = object().childCount() > 0 ? object().GetChild(0) : nullptr;
  _skidMode = board;
  if (!board) return;
  _skidRenderer = board->GetBehaviour<eng::MeshRenderer>();
  // One look per child of the board; a board with more children than looks keeps the first two.
  for (int i = 0; i < board->childCount() && i < static_cast<int>(_materials.size()); ++i)
    if (auto* r = board->GetChild(i)->GetBehaviour<eng::MeshRenderer>()) _materials[i] = r->sharedMaterial();
}

void Skids::Describe(eng::FieldVisitor& v) {
  v("_curRotateAngle", _curRotateAngle);
  v("speed", speed);
  v("dir", dir);
}

void Skids::Update() {
  float dt = eng::Time::deltaTime();
  SpinStep(dt);
  Motion(dt);
}

void Skids::SpinStep(float dt) {
  if (!_isRotate) return;
  float remaining = _targetAngle - _curRotateAngle;
  float step;
  if (remaining < _rotateSpeed && remaining > 0) {
    step = remaining;  // the last step lands exactly on the half turn
  } else if (remaining <= 0) {
    _curRotateAngle = 0;
    _rotateSpeed = 0;
    _isRotate = false;
    ChangeStatus();
    eng::Log::Info("转换完成");
    return;
  } else {
    step = _rotateSpeed + dt * speed;  // the spin accelerates
  }
  // _rotateSpeed holds the last step in degrees, not a rate per second: from 0, with speed 60 and
  // dt 0.02, the steps run 1.2, 2.4, 3.6. A turn needs a speed above 0 to get going.
  _rotateSpeed = step;
  if (eng::SceneObject* board = _skidMode.Get()) board->Rotate(eng::UP, step, eng::Space::Self);
  _curRotateAngle += step;
}

void Skids::Motion(float dt) {
  // A key press sets dir.x and nothing here clears it, so the sideways drift lasts until the other
  // key is pressed.
  if (eng::Input::GetKeyDown(eng::Key::A)) dir.x = -SIDE_STEP;
  if (eng::Input::GetKeyDown(eng::Key::D)) dir.x = SIDE_STEP;
  dir.z = FORWARD;
  eng::SceneObject& o = object();
  o.SetPosition(o.position() + dir * dt * SPEED_FACTOR);
  if (eng::Input::GetKeyDown(eng::Key::Space)) {
    if (auto* body = o.GetBehaviour<eng::Rigidbody>()) body->AddForce(eng::UP * HOP_SPEED, eng::ForceMode::VelocityChange);
    RoateColor();
  }
  // Clamping the position after the move also catches height gained from the hop; z stays free.
  eng::Vec3 p = o.position();
  p.x = eng::Clamp(p.x, leftLimitX, rightLimitX);
  p.y = eng::Clamp(p.y, down, top);
  o.SetPosition(p);
}

void Skids::RoateColor() {
  _isRotate = true;
  _curRotateAngle = 0;
  _rotateSpeed = 0;
}

void Skids::ChangeStatus() {
  index += 1;
  if (index >= static_cast<int32_t>(_materials.size())) index = 0;
  if (auto* r = _skidRenderer.Get()) r->SetMaterial(_materials[static_cast<size_t>(index)]);
}
