// User interface elements: a canvas laid out for a portrait screen of any
// size, rectangles with anchors, images, text labels and buttons, and the
// pointer raycast through one canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "platform/tween.h"

namespace eng {

// A picture for an Image: a colour and a shape the backend knows how to draw.
class Sprite : public Asset {
 public:
  Color color{1, 1, 1, 1};
  std::string shape = "rect";  // "rect", "round", "icon:<name>"
};
using SpritePtr = std::shared_ptr<Sprite>;

class Canvas;

// Placement of a UI element inside its parent's rectangle, in canvas units
// (the canvas's reference resolution). Anchors are fractions of the parent.
class UIRect : public BehaviourOf<UIRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The element's rectangle on the screen in pixels (min corner, max corner).
  void ScreenRect(Vec2& min, Vec2& max) const;
  void Describe(FieldVisitor& v) override;
};

// Anything drawn on a canvas. `raycastTarget` makes it count for the pointer test.
class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  void Describe(FieldVisitor& v) override;
};

class Image : public BehaviourOf<Image, Graphic> {
 public:
  SpritePtr sprite;
  float fillAmount = 1.f;  // 0..1, horizontal fill
  void Describe(FieldVisitor& v) override;
};

class Text : public BehaviourOf<Text, Graphic> {
 public:
  std::string text;
  int32_t fontSize = 40;
  void Describe(FieldVisitor& v) override;
};

class Button : public BehaviourOf<Button> {
 public:
  EventList<> onClick;
  bool interactable = true;
  // Runs the click handlers (the canvas does this for a press and release over it).
  void Click();
};

// The root of a UI tree. Scales the reference resolution to the screen by
// width or height (matchWidthOrHeight 0 = width, 1 = height).
class Canvas : public BehaviourOf<Canvas> {
 public:
  Vec2 referenceResolution{750, 1334};
  float matchWidthOrHeight = 0.5f;
  int32_t sortingOrder = 0;

  // Pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // Graphics of this canvas under a screen point (active, enabled, raycast targets), topmost first.
  void Raycast(const Vec2& screenPoint, std::vector<Graphic*>& hits) const;
  // Pressing and releasing the primary pointer over a button clicks it.
  void Update() override;
  void Describe(FieldVisitor& v) override;

 private:
  Ref<Button> _pressed;
};

// UI animations.
TweenHandle TweenColor(Graphic* g, const Color& to, float duration);

}  // namespace eng
