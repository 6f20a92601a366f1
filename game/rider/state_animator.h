// Sits beside the rider model's animation controller: raises and lowers the
// jump parameter and picks one of the two stance layers.
#pragma once

#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/core/scene.h"

class StateAnimator : public eng::BehaviourOf<StateAnimator> {
 public:
  int32_t jumpID = 0;
  int32_t steerID = 0;
  eng::Ref<eng::Animator> _animator;
  bool _isRight = false;
  bool _isRotate = false;
  float _targetAngle = 0;
  float _rotateSpeed = 10;

  void Awake() override;
  void Describe(eng::FieldVisitor& v) override;

  void Jump(bool isJump);
  void SetDir(bool isRight);
  // The steering, -1 (hard left) to 1 (hard right): the body leans into it.
  void Steer(float share);
  // Started only by animation events on the model: eases the model's local
  // yaw toward `angle`, a plain numeric lerp (not along the shorter arc).
  void RotateToTarget(float angle);
};
