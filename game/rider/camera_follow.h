// The chase camera on the main camera: keeps a fixed offset from the rider,
// approached smoothly, and runs the board jump's slow motion (the whole game
// clock at a fifth, with a zoom).
#pragma once

#include <functional>

#include "platform/render/render.h"
#include "platform/core/scene.h"

class CameraFollow : public eng::BehaviourOf<CameraFollow> {
 public:
  eng::ObjectRef target;
  bool isOpen = true;
  eng::Ref<eng::Camera> _camera;
  float _fieldOfView = 60;
  eng::Vec3 offset{0, 0, 0};
  bool _isAim = false;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Describe(eng::FieldVisitor& v) override;

  // A callback bound to PlaySlowMotion (a new one on every read).
  std::function<void(bool)> playSlow();
  void PlaySlowMotion(bool isOpen);

 private:
  // Animates the field of view; `_isAim` takes `aimWhenDone` when it lands.
  void ZoomTo(float fieldOfView, bool aimWhenDone);
};
