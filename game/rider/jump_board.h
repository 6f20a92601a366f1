// A jump board on the road. The launch is the rider's own board jump (it
// looks for boards tagged "Jump"); the board itself only plays its effect
// once when the rider reaches it.
#pragma once

#include "platform/physics/physics.h"
#include "platform/core/scene.h"

class JumpBoard : public eng::BehaviourOf<JumpBoard> {
 public:
  bool isTriggerOnce = false;
  // The landing point of the board jump.
  eng::ObjectRef jumpDownPos;

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  void OnRiderTouch(eng::SceneObject& other);
  void PlayFx();
};
