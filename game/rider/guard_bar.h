// A wall-slide rail: pulls the rider sideways onto the rail, carries it along
// the rail and pushes it off again.
#pragma once

#include "platform/physics/physics.h"
#include "platform/core/scene.h"

class GuardBar : public eng::BehaviourOf<GuardBar> {
 public:
  eng::ObjectRef _startPos;
  eng::ObjectRef _endPos;
  bool isRight = false;
  // Slide velocity, units per second: from "pStart" to "pEnd" each second.
  eng::Vec3 mDir{0, 0, 0};
  eng::ObjectRef transportObject;
  bool _isOnWall = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  void JumpToWall(eng::SceneObject* o);
  void MoveOutWall();

 private:
  void SliderOnTheWall();
};
