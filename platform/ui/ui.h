// User interface elements: a canvas laid out for a portrait screen of any
// size, rectangles with anchors, images, text labels and buttons, and the
// pointer raycast through one canvas. The interface world (ui_world.h) keeps
// the canvases and texts that are switched on and hands the render world
// what they show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

namespace eng {

class TweenHandle;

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
// The object's local position (x, y) adds to anchoredPosition, so animating
// the transform moves the element.
class UIRect : public BehaviourOf<UIRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The element's rectangle on the screen in pixels (min corner, max corner).
  // The parent's rectangle is its own UIRect's (objects without one pass
  // their parent's through); the canvas covers the whole screen.
  void ScreenRect(Vec2& min, Vec2& max) const;
  // The same on a screen `screen` pixels large (a frame drawn at that size).
  void ScreenRect(const Vec2& screen, Vec2& min, Vec2& max) const;
  bool Contains(const Vec2& screenPoint) const;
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

// Where the lines of a text sit across its rectangle.
enum class TextAlignment : int32_t { Center = 0, Left = 1, Right = 2 };

class Text : public BehaviourOf<Text, Graphic> {
 public:
  std::string text;
  int32_t fontSize = 40;
  TextAlignment alignment = TextAlignment::Center;
  void Describe(FieldVisitor& v) override;
  // Texts join the interface world: those outside a canvas are drawn in the scene.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiWorld;
  int _worldSlot = -1;
};

class Button : public BehaviourOf<Button> {
 public:
  // Handlers are bound by code at run time; a clone starts with none.
  EventList<> onClick;
  bool interactable = true;

  Button() = default;
  Button(const Button& o) : BehaviourOf(o), interactable(o.interactable) {}
  // Runs the click handlers (the canvas does this for a press and release over it).
  void Click();
  void Describe(FieldVisitor& v) override;
};

// The root of a UI tree. Scales the reference resolution to the screen by
// width or height (matchWidthOrHeight 0 = width, 1 = height).
class Canvas : public BehaviourOf<Canvas> {
 public:
  Vec2 referenceResolution{750, 1334};
  float matchWidthOrHeight = 0.5f;
  int32_t sortingOrder = 0;
  // A canvas on a scene object (a name tag over a character) is drawn where the
  // camera sees its object. With keepOnScreen, one that an edge would cut is
  // pulled whole inside, screenMargin (a share of the screen's shorter side)
  // from the edge; one whose object is well past the edge (by more than the
  // canvas's own size) goes off with it.
  bool keepOnScreen = false;
  float screenMargin = 0.02f;

  Canvas() = default;
  Canvas(const Canvas& o);

  // Pixels per canvas unit for the current screen: the width and the height
  // scale blended on a logarithmic scale by matchWidthOrHeight.
  float ScaleFactor() const;
  // The same for a screen `screen` pixels large.
  float ScaleFactor(const Vec2& screen) const;
  // Replaces `hits` with the graphics of this canvas under a screen point
  // (active, enabled, raycast targets), topmost (drawn last) first. Graphics
  // below a nested canvas belong to that canvas and are left out.
  void Raycast(const Vec2& screenPoint, std::vector<Graphic*>& hits) const;
  // Pressing and releasing the primary pointer over the same interactable
  // button clicks it. The topmost graphic under the pointer decides: a
  // button covered by another element cannot be pressed through it.
  void Update() override;
  // Canvases join the interface world while they are switched on; waking
  // one up already offers the render world the interface, so whatever
  // switches on below it is known to be the interface's.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  Button* ButtonUnder(const Vec2& screenPoint);
  Ref<Button> _pressed;
  std::vector<Graphic*> _hits;  // reused so a press allocates nothing
};

// UI animations.
TweenHandle TweenColor(Graphic* g, const Color& to, float duration);

}  // namespace eng
