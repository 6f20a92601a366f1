// The guide page's hand: slides from side to side as a finger dragging the
// rider would, on the unscaled clock so it moves whatever the game's pace.
// Moves its object's local x, which a UI rectangle adds to its place.
#pragma once

#include "platform/core/scene.h"

class DragHint : public eng::BehaviourOf<DragHint> {
 public:
  float reach = 150.f;   // canvas units either side
  float period = 1.6f;   // seconds for a swing there and back

  void OnEnable() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  float _started = 0;
};
