// The rider's colour state, its flips and the slow-motion board jump.
#include "game/battle/people_manager.h"
#include "game/rider/camera_follow.h"
#include "game/rider/jump_board.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"

namespace {
constexpr float HOP_FORCE = 2;
constexpr float BOARD_JUMP_SECONDS = 0.5f;
constexpr float HALF_TURN = 180;
}  // namespace

void RotateSkids::FlipColor() {
  if (_curState == ColorState::Red) _curState = ColorState::Blue;
  else if (_curState == ColorState::Blue) _curState = ColorState::Red;
}

void RotateSkids::RotateColor() {
  FlipColor();
  aJump();
}

void RotateSkids::Jump() {
  if (auto* body = object().GetBehaviour<eng::Rigidbody>()) body->AddForce(eng::UP * HOP_FORCE, eng::ForceMode::Force);
  RotateColor();
}

void RotateSkids::RotateColorFinsh() {
  eng::Log::Info("旋转完成");
  aJumpDown();
}

void RotateSkids::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject& board = other.object();
  if (!board.CompareTag("Jump")) return;
  JumpBoard* jumpBoard = board.GetBehaviour<JumpBoard>();
  if (!jumpBoard) return;
  eng::Log::Info("AAA");
  // A board launches the rider once.
  board.SetTag("Untagged");
  Jump(jumpBoard->jumpDownPos.Get());
}

void RotateSkids::Jump(eng::SceneObject* downPos) {
  if (!_cameraFollow) {
    if (eng::Camera* camera = PeopleManager::Instance()->mainCamera.Get())
      _cameraFollow = camera->object().GetBehaviour<CameraFollow>();
  }
  FlipColor();
  IsPlayerControl = false;
  isJump = true;
  isMove = false;
  aJump();
  if (CameraFollow* camera = _cameraFollow.Get()) camera->playSlow()(true);

  if (eng::SceneObject* turn = rotateTarget.Get()) {
    eng::Vec3 e = turn->eulerAngles();
    e.y += HALF_TURN;
    eng::Tweens::Rotate(turn, eng::EulerDeg(e), BOARD_JUMP_SECONDS);
  }

  // The landing keeps the take-off height; a board without a landing point
  // lands the rider where it took off rather than leaving it stuck mid-jump.
  eng::Vec3 from = object().position();
  eng::Vec3 to = from;
  if (downPos) to = {downPos->position().x, from.y, downPos->position().z};
  eng::Ref<RotateSkids> self(this);
  eng::Tweens::Jump(&object(), to, BOARD_JUMP_HEIGHT, BOARD_JUMP_SECONDS)
      .SetEase(eng::Ease::Linear)
      .OnComplete([self] {
        if (RotateSkids* rider = self.Get()) rider->Land();
      });
}

void RotateSkids::Land() {
  if (CameraFollow* camera = _cameraFollow.Get()) camera->playSlow()(false);
  isMove = true;
  aJumpDown();
  IsPlayerControl = true;
  isJump = false;
  // A drag held through the jump ends here; the next press starts a new one.
  _isDown = false;
  dir.x = 0;
}
