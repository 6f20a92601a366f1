// The rider controller on the rider's root object: forward motion, steering
// by horizontal drag, side and height limits, the ground probe, slope
// alignment, the body's facing, the follow line; and the colour state with
// its flips and the slow-motion board jump.
#pragma once

#include "game/flow/color_types.h"
#include "platform/physics/physics.h"
#include "platform/core/scene.h"

class StateAnimator;
class ModifyBodyColor;
class CameraFollow;

class RotateSkids : public eng::BehaviourOf<RotateSkids> {
 public:
  using ColorState = ::ColorState;
  // How high the board jump's arc rises over the take-off height.
  static constexpr float BOARD_JUMP_HEIGHT = 2.5f;

  eng::ObjectRef rotateTarget;
  eng::Ref<StateAnimator> _animator;
  eng::Ref<ModifyBodyColor> _modifyBodyColor;
  bool isGround = false;
  ColorState _curState = ColorState::Blue;
  float offsetRay = 0.8f;
  float downOffsetDis = 2;
  bool _isJump = false;
  eng::Vec3 dir{0, 0, 0};
  float leftLimitX = -5;
  float rightLimitX = 5;
  float top = 10;
  float down = 0;
  float moveSpeed = 0;
  bool isMove = false;
  eng::ObjectRef followLine;
  eng::Ref<CameraFollow> _cameraFollow;
  bool IsPlayerControl = true;
  bool isJump = false;
  eng::Vec3 mDir{0, 0, 0};
  float mouseSpeed = 2;
  bool _isDown = false;
  eng::Vec3 mouseDownPos{0, 0, 0};

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  void StopMove() { isMove = false; }
  void IsGround();
  ColorState GetCurState() const { return _curState; }
  void ChangeStatus(ColorState color) { _curState = color; }
  void RotateColor();
  void Jump();
  void RotateColorFinsh();

 private:
  void aJump();
  void aJumpDown();
  void Move();
  void Controller();
  void AutoCorrectSkateboard();
  void LimitMove();
  void UpdateFollowLine();
  void SyncModeRotate();
  void Jump(eng::SceneObject* downPos);
  void Land();
  void FlipColor();
  // Ground probes hit only the road surfaces.
  bool ProbeGround(const eng::Vec3& from, float length, eng::RaycastHit& hit) const;

  int _groundMask = 0;
  // The round was already running when this frame began. Only then is a
  // press the rider's: the tap that starts the round belongs to the guide
  // page, even when the page has closed before the rider looks.
  bool _startedBeforeFrame = false;
};
