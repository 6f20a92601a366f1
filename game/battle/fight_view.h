// The fight's view for every screen shape, on the aim camera the main camera
// glides to. Its authored place frames the two bosses whole on a screen of
// `referenceAspect` (width over height); on a narrower screen the width is
// what runs short, so the view steps back along its own line of sight until
// the same width of the arena fits. Wider screens keep the authored place.
#pragma once

#include "platform/core/scene.h"

class FightView : public eng::BehaviourOf<FightView> {
 public:
  float focusDistance = 10.5f;      // from the authored place to the middle of the fight, along the view
  float referenceAspect = 0.5625f;  // the screen shape the authored place is made for

  void Awake() override;
  // Places the view for the screen of this frame, before anything reads it.
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

  // How far behind the authored place the view stands on a screen of `aspect`.
  float StepBack(float aspect) const;

 private:
  eng::Vec3 _authored{0, 0, 0};  // local position as authored
};
