// A self-contained test rider driven by keys: forward at a fixed speed,
// sideways on A and D, and on space a hop with a half turn of the board that
// switches the board's material when the turn ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/render/render.h"
#include "platform/core/scene.h"

class Skids : public eng::BehaviourOf<Skids> {
 public:
  eng::ObjectRef _skidMode;
  eng::Ref<eng::MeshRenderer> _skidRenderer;
  std::array<eng::MaterialPtr, 2> _materials;
  bool _isRotate = false;
  float _targetAngle = 180;
  float _curRotateAngle = 0;
  float _rotateSpeed = 0;
  // Growth of the spin step, degrees per frame per second.
  float speed = 0;
  int32_t index = 0;
  eng::Vec3 dir{0, 0, 0};
  float leftLimitX = -5;
  float rightLimitX = 5;
  float top = 10;
  float down = 0;

  void Awake() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

  void ChangeStatus();
  void RoateColor();

 private:
  void SpinStep(float dt);
  void Motion(float dt);
};
