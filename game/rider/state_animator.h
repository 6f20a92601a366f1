// Sits beside the rider model's animation controller: raises and lowers the
// jump parameter, picks one of the two stance layers, and leans the body
// into the steering (the layers "LeanLeft" and "LeanRight", weighted by how
// hard it steers, eased so a finger's jitter does not shake it).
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
  void Start() override;
  // Eases the lean toward this frame's steering (none when nobody steered).
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

  void Jump(bool isJump);
  void SetDir(bool isRight);
  // This frame's steering across the road, -1 (hard left, toward -x) to 1
  // (hard right): the body leans into it, whichever way it faces.
  void Steer(float share);
  // Started only by animation events on the model: eases the model's local
  // yaw toward `angle`, a plain numeric lerp (not along the shorter arc).
  void RotateToTarget(float angle);

 private:
  int FindLayer(const char* name) const;
  void ShowLean();

  float _steer = 0;          // the last steering given, across the road
  int64_t _steerFrame = -1;  // the frame it was given in
  float _lean = 0;           // -1 fully to the character's own left, 1 to its right
  int _leanLeftLayer = -1;   // -1: the controller has no such layer
  int _leanRightLayer = -1;
};
