// Shows the rider's colour on its body and trail: follows the colour state of
// the rider controller above it and applies the matching look through the
// body's ModifyBodyColor on the same object. A flip of a board jump shows at
// the half turn of the board, when the rider is side-on to the camera; a flip
// without a turn shows after the time half a turn would take.
#pragma once

#include "game/flow/color_types.h"
#include "platform/core/scene.h"

class RotateSkids;
class ModifyBodyColor;

class BodyColorFollow : public eng::BehaviourOf<BodyColorFollow> {
 public:
  static constexpr float HALF_TURN_DEGREES = 90.f;
  static constexpr float HALF_TURN_SECONDS = 0.25f;  // half the board jump's 0.5 s turn

  void Start() override;
  void LateUpdate() override;

 private:
  ColorType Wanted() const;
  float TurnYaw() const;

  eng::Ref<RotateSkids> _rider;
  eng::Ref<ModifyBodyColor> _look;
  bool _pending = false;   // the state has flipped and the look not yet
  float _startYaw = 0;     // the turn assembly's yaw when the flip was seen
  float _waited = 0;       // game seconds since then
};
