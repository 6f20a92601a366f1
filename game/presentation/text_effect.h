// The floating "+1", "-1" or "0" over the rider: fades in, rises, waits, goes.
// Layout: the root, its first child (the part that rises) and that child's
// first child (the label).
#pragma once

#include "game/flow/color_types.h"
#include "platform/ui/ui.h"

class TextEffect : public eng::BehaviourOf<TextEffect> {
 public:
  static constexpr float FADE_IN_TIME = 0.2f;
  static constexpr float RISE_TIME = 0.5f;
  static constexpr float RISE_TO_Y = 1.f;
  static constexpr float LINGER_TIME = 0.4f;

  eng::Ref<eng::Text> text;

  void Awake() override;
  void ShowAddOne(ColorType colorType);
  void ShowSubOne(ColorType colorType);
  void ShowZore(ColorType colorType);
  void Play();

 private:
  void Show(const char* label, ColorType colorType);
};
