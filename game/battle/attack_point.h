// The trigger in front of the bosses: stops the rider when it arrives and
// starts the fights. Carries the aim camera the main camera glides to.
#pragma once

#include <functional>

#include "platform/physics/physics.h"
#include "platform/render/render.h"

class AttackPoint : public eng::BehaviourOf<AttackPoint> {
 public:
  std::function<void()> onTirggerDo;
  eng::Ref<eng::Camera> _camera;
  bool isAttack = false;

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  eng::SceneObject* GetCameraTran() const;
  void AddEvent(std::function<void()> fn) { onTirggerDo = std::move(fn); }
};
