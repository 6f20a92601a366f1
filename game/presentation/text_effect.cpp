/*
 * Fills a popup's label and runs its tweens. The Show calls set the text and a transparent colour,
 * then Play fades the label in while the first child rises; the end of the rise starts the wait
 * before the popup is destroyed. Without a label the rise and the removal still run.
 */
#include "game/presentation/text_effect.h"

#include "platform/core/scheduler.h"
#include "platform/core/tween.h"

namespace {

// Takes null so that calls can be nested: a missing level of the layout gives null at the end.
eng::SceneObject* FirstChild(eng::SceneObject* o) {
  return o && o->childCount() > 0 ? o->GetChild(0) : nullptr;
}

}  // namespace

void TextEffect::Awake() {
  eng::SceneObject* label = FirstChild(FirstChild(&object()));
  text = eng::Ref<eng::Text>(label ? label->GetBehaviour<eng::Text>() : nullptr);
}

void TextEffect::ShowAddOne(ColorType colorType) { Show("+1", colorType); }

void TextEffect::ShowSubOne(ColorType colorType) { Show("-1", colorType); }

void TextEffect::ShowZore(ColorType colorType) { Show("0", colorType); }

void TextEffect::Show(const char* label, ColorType colorType) {
  if (eng::Text* t = text.Get()) {
    t->text = label;
    // Starts transparent; Play fades it in.
    if (colorType == ColorType::Red) t->color = eng::Color{1, 0, 0, 0};
    if (colorType == ColorType::Blue) t->color = eng::Color{0, 0, 1, 0};
  }
  Play();
}

void TextEffect::Play() {
  if (eng::Text* t = text.Get()) {
    const eng::Color shown{t->color.r, t->color.g, t->color.b, 1.f};
    eng::TweenColor(t, shown, FADE_IN_TIME);
  }
  eng::SceneObject* riser = FirstChild(&object());
  if (!riser) return;
  // The callbacks hold a handle instead of this, because the popup may be gone before the rise and
  // the wait are over.
  const eng::ObjectRef popup(&object());
  eng::Tweens::LocalMoveY(riser, RISE_TO_Y, RISE_TIME).SetEase(eng::Ease::Linear).OnComplete([popup] {
    eng::Routines().Delay(LINGER_TIME, [popup] {
      if (popup && popup->activeSelf()) eng::CurrentScene().Destroy(popup.Get());
    });
  });
}
