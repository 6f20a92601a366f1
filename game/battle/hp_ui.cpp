/*
 * Drives a health bar from a share of hit points: waking finds the image and fills it, and each
 * later share sets the fill and hides the bar at zero.
 */
#include "game/battle/hp_ui.h"

void HpUI::Awake() {
  // Authored layout: the bar's first child holds the "Fill" image.
  eng::SceneObject* frame = object().childCount() > 0 ? object().GetChild(0) : nullptr;
  eng::SceneObject* fill = frame ? frame->Find("Fill") : nullptr;
  fillImge = fill ? fill->GetBehaviour<eng::Image>() : nullptr;
  if (eng::Image* image = fillImge.Get()) image->fillAmount = 1;
}

std::function<void(float)> HpUI::convertDo() {
  return [bar = eng::Ref<HpUI>(this)](float value) {
    if (HpUI* b = bar.Get()) b->ChangeFill(value);
  };
}

void HpUI::ChangeFill(float value) {
  if (eng::Image* image = fillImge.Get()) image->fillAmount = value;
  // Nothing here shows the bar again: a later positive share only changes the fill.
  if (value <= 0) object().SetActive(false);
}
