// A wall-slide rail: pulls the rider sideways onto the rail, carries it along
// the rail and pushes it off again, once the rider leaves the rail (its
// volume, or by steering away) or stops moving.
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
  eng::Vec3 OwnVelocity(const eng::SceneObject& o, float dt) const;
  // Where the last slide left the held object, to tell its own motion from the rail's.
  eng::Vec3 _slidTo{0, 0, 0};
  bool _measuring = false;
};
