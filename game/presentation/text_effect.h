// The floating "+1", "-1" or "0" over the rider: fades in, rises, waits, goes.
#pragma once

#include "game/flow/color_types.h"
#include "platform/ui.h"

class TextEffect : public eng::BehaviourOf<TextEffect> {
 public:
  eng::Ref<eng::Text> text;

  void Awake() override;
  void ShowAddOne(ColorType colorType);
  void ShowSubOne(ColorType colorType);
  void ShowZore(ColorType colorType);
  void Play();

 private:
  void Show(const char* label, ColorType colorType);
};
