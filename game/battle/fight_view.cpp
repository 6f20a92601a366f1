/*
 * Recomputes the view's place every frame from the position Awake saved, so the steps back never
 * add up.
 */
#include "game/battle/fight_view.h"

#include "platform/input/input.h"

void FightView::Describe(eng::FieldVisitor& v) {
  v("focusDistance", focusDistance);
  v("referenceAspect", referenceAspect);
}

void FightView::Awake() { _authored = object().localPosition(); }

// At aspect 0.45 the ratio is 1.25, giving 10.5 * 0.25 = 2.625; a NaN aspect gives 0.
float FightView::StepBack(float aspect) const {
  if (!(aspect > 0) || !(aspect < referenceAspect)) return 0;
  // What the view takes in across grows with its distance: keep the width.
  return focusDistance * (referenceAspect / aspect - 1);
}

void FightView::Update() {
  const int h = eng::Screen::height();
  const float aspect = h > 0 ? static_cast<float>(eng::Screen::width()) / static_cast<float>(h) : referenceAspect;
  object().SetLocalPosition(_authored - (object().localRotation() * eng::FORWARD) * StepBack(aspect));
}
