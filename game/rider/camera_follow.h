// The chase camera on the main camera: keeps a fixed offset from the rider,
// approached smoothly, and runs the board jump's slow motion (the whole game
// clock at a fifth, with a zoom). While the view is zoomed in it stands
// where the narrow view holds the whole jump: square behind the rider, at
// the ride's distance, aimed at the middle of the arc; it moves there as the
// zoom narrows and back as it widens, so the framing never runs ahead of
// the zoom nor lags behind it.
#pragma once

#include <functional>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/tween.h"

class CameraFollow : public eng::BehaviourOf<CameraFollow> {
 public:
  // The slow motion's view and pace.
  static constexpr float SLOW_FIELD_OF_VIEW = 17;
  static constexpr float SLOW_TIME_SCALE = 0.2f;
  // Game seconds of the zoom-in, and of the state change that ends the
  // zoom-out (a take-off within them gets no slow motion).
  static constexpr float ZOOM_SECONDS = 0.2f;
  // Seconds the view takes to widen again after a landing, at full speed:
  // slow enough to follow, done before the next board.
  static constexpr float RETURN_SECONDS = 0.9f;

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

  // How far the view is zoomed in: 0 at the normal view, 1 at the slow
  // motion's, by the size things take on the screen in between.
  float ZoomShare() const;
  // The scale that keeps a marker at world point `at` (a count badge) no
  // larger on the screen than the ride's view shows one beside the rider,
  // while the jump's close-up would magnify it; 1 at the normal view.
  float RideSizeScale(const eng::Vec3& at) const;

 private:
  // Where the jump's view stands for the target where it is now.
  eng::Vec3 JumpViewPosition() const;

  // What the jump's view adds to the plain follow, as last applied.
  eng::Vec3 _jumpShift{0, 0, 0};
  // The target's height when the slow motion began: the foot of the arc.
  float _jumpFloor = 0;
  eng::TweenHandle _return;
};
