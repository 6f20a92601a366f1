/*
 * Lays interface elements out in screen pixels, finds which graphics lie under a point and turns a
 * press and release into a button click. Rectangles are not cached: each query climbs the parents
 * to the canvas or the top of the tree and works back down, so a changed anchor or position counts
 * at the next call. The pointer test uses these same rectangles, and Canvas::Update runs it on the
 * press and again on the release. Texts and canvases also enter and leave the interface world here
 * as they are switched on and off.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/float_math.h"
#include "platform/core/tween.h"
#include "platform/input/input.h"
#include "platform/ui/ui_world.h"

namespace eng {

namespace {
// Authored 2D values travel as vectors with z unused.
void Field2(FieldVisitor& v, const char* name, Vec2& value) {
  // The visitor gets a reference and may write to it, so the value is copied back afterwards; one
  // function serves both reading and writing fields.
  Vec3 wide{value.x, value.y, 0};
  v(name, wide);
  value = {wide.x, wide.y};
}

Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// The rectangle an element is laid out in: the nearest UIRect above it, or
// the whole screen when the canvas (or nothing) comes first.
void ParentRect(const SceneObject& o, const Vec2& screen, float scale, Vec2& min, Vec2& max);

void ElementRect(const UIRect& r, const Vec2& screen, float scale, Vec2& min, Vec2& max) {
  // A canvas's own UIRect is ignored here: its layout covers the whole screen.
  if (r.object().GetBehaviour<Canvas>()) {
    min = {0, 0};
    max = screen;
    return;
  }
  Vec2 pMin, pMax;
  ParentRect(r.object(), screen, scale, pMin, pMax);
  Vec2 pSize = pMax - pMin;
  Vec2 aMin = pMin + r.anchorMin * pSize;
  Vec2 aMax = pMin + r.anchorMax * pSize;
  // sizeDelta adds to the span between the anchors, so with anchors 0 and 1 a delta of 0 fills the
  // parent. With both anchors and the pivot at 0.5, a parent from 0 to 750, a delta of 100 and a
  // scale of 2, the size is 200 and the element runs from 275 to 475.
  Vec2 size = (aMax - aMin) + r.sizeDelta * scale;
  // The transform's own offset moves the element too, so an animation of its
  // position (a shaken counter) shows on the screen and in the pointer test.
  const Vec3& nudge = r.object().localPosition();
  Vec2 pivotAt = aMin + (aMax - aMin) * r.pivot + (r.anchoredPosition + Vec2(nudge.x, nudge.y)) * scale;
  min = pivotAt - size * r.pivot;
  max = min + size;
}

void ParentRect(const SceneObject& o, const Vec2& screen, float scale, Vec2& min, Vec2& max) {
  for (const SceneObject* p = o.parent(); p; p = p->parent()) {
    if (p->GetBehaviour<Canvas>()) break;
    if (const UIRect* r = p->GetBehaviour<UIRect>()) {
      // Recurses through ElementRect, which asks for its own parent in turn, so the cost grows
      // with nesting depth.
      ElementRect(*r, screen, scale, min, max);
      return;
    }
  }
  min = {0, 0};
  max = screen;
}

void CollectHits(const SceneObject& o, const Vec2& point, std::vector<Graphic*>& hits) {
  const UIRect* rect = o.GetBehaviour<UIRect>();
  if (rect && rect->Contains(point)) {
    for (auto& b : o.behaviours()) {
      if (!IsA<Graphic>(b.get())) continue;
      auto* g = static_cast<Graphic*>(b.get());
      if (g->raycastTarget && g->isActiveAndEnabled()) hits.push_back(g);
    }
  }
  // Children are tested even when the point misses this object, since they may reach outside its
  // rectangle.
  for (int i = 0; i < o.childCount(); ++i) {
    const SceneObject* c = o.GetChild(i);
    if (c->activeInHierarchy() && !c->GetBehaviour<Canvas>()) CollectHits(*c, point, hits);
  }
}
}  // namespace

// ---- UIRect --------------------------------------------------------------------------

void UIRect::ScreenRect(Vec2& min, Vec2& max) const { ScreenRect(ScreenSize(), min, max); }

void UIRect::ScreenRect(const Vec2& screen, Vec2& min, Vec2& max) const {
  const Canvas* canvas = object().GetBehaviourInParent<Canvas>();
  ElementRect(*this, screen, canvas ? canvas->ScaleFactor(screen) : 1.f, min, max);
}

bool UIRect::Contains(const Vec2& p) const {
  Vec2 min, max;
  ScreenRect(min, max);
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void UIRect::Describe(FieldVisitor& v) {
  Field2(v, "anchorMin", anchorMin);
  Field2(v, "anchorMax", anchorMax);
  Field2(v, "pivot", pivot);
  Field2(v, "anchoredPosition", anchoredPosition);
  Field2(v, "sizeDelta", sizeDelta);
}

// ---- Graphics ------------------------------------------------------------------------

void Graphic::Describe(FieldVisitor& v) {
  v("color", color);
  v("raycastTarget", raycastTarget);
}

void Image::Describe(FieldVisitor& v) {
  Graphic::Describe(v);
  v("sprite", sprite);
  v("fillAmount", fillAmount);
}

void Text::Describe(FieldVisitor& v) {
  Graphic::Describe(v);
  v("text", text);
  v("fontSize", fontSize);
  v("alignment", alignment);
}

TweenHandle TweenColor(Graphic* g, const Color& to, float duration) {
  // The tween may outlive the graphic, so each step looks it up again and does nothing once it is
  // gone.
  Ref<Graphic> ref(g);
  Color from = g->color;
  return Tweens::To(ObjectRef(&g->object()), duration, [ref, from, to](float k) {
    if (Graphic* target = ref.Get()) target->color = LerpColor(from, to, k);
  });
}

// ---- Button --------------------------------------------------------------------------

void Button::Click() { onClick.Invoke(); }

void Button::Describe(FieldVisitor& v) { v("interactable", interactable); }

// ---- Canvas --------------------------------------------------------------------------

Canvas::Canvas(const Canvas& o)
    : BehaviourOf(o),
      referenceResolution(o.referenceResolution),
      matchWidthOrHeight(o.matchWidthOrHeight),
      sortingOrder(o.sortingOrder),
      keepOnScreen(o.keepOnScreen),
      screenMargin(o.screenMargin) {}

float Canvas::ScaleFactor() const { return ScaleFactor(ScreenSize()); }

float Canvas::ScaleFactor(const Vec2& screen) const {
  // Keeps zero and negative sizes out of the division and the logarithm.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
  float logWidth = Log2(screen.x / referenceResolution.x);
  float logHeight = Log2(screen.y / referenceResolution.y);
  // Blending logarithms lets opposite ratios cancel: a width scale of 2 and a height scale of 0.5
  // at a match of 0.5 give 1, where a plain average would give 1.25.
  return Exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

void Canvas::Raycast(const Vec2& screenPoint, std::vector<Graphic*>& hits) const {
  // Cleared before the early return, so a canvas that is switched off reports no hits.
  hits.clear();
  if (!isActiveAndEnabled()) return;
  CollectHits(object(), screenPoint, hits);
  // Depth first is drawing order; the last drawn is on top.
  std::reverse(hits.begin(), hits.end());
}

Button* Canvas::ButtonUnder(const Vec2& screenPoint) {
  Raycast(screenPoint, _hits);
  if (_hits.empty()) return nullptr;
  // The graphic hit is often a label or picture inside the button, so the search climbs to the
  // nearest active one, up to and including the canvas's object. A button that is not interactable
  // is still returned, and so hides any button above it in the tree.
  for (SceneObject* o = &_hits.front()->object(); o; o = o->parent()) {
    Button* b = o->GetBehaviour<Button>();
    if (b && b->isActiveAndEnabled()) return b;
    if (o == &object()) break;
  }
  return nullptr;
}

void Canvas::Update() {
  Vec3 pointer = Input::mousePosition();
  Vec2 at{pointer.x, pointer.y};
  if (Input::GetMouseButtonDown(0)) _pressed = ButtonUnder(at);
  if (!Input::GetMouseButtonUp(0)) return;
  Button* pressed = _pressed.Get();
  // Forgotten before the click runs, so a release ends the press whether or not it counts.
  _pressed = nullptr;
  if (pressed && pressed->interactable && ButtonUnder(at) == pressed) pressed->Click();
}

void Canvas::Describe(FieldVisitor& v) {
  Field2(v, "referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("sortingOrder", sortingOrder);
  v("keepOnScreen", keepOnScreen);
  v("screenMargin", screenMargin);
}

// ---- Joining the interface world --------------------------------------------------------

void Text::OnEnable() { UiWorld::Of(object().scene()).Add(this); }
void Text::OnDisable() { UiWorld::Of(object().scene()).Remove(this); }
void Canvas::Awake() { UiWorld::Of(object().scene()); }
// Switching a canvas off and on again moves it behind its equals in the list, so it is then drawn
// over those with the same sortingOrder.
void Canvas::OnEnable() { UiWorld::Of(object().scene()).Add(this); }
void Canvas::OnDisable() { UiWorld::Of(object().scene()).Remove(this); }

}  // namespace eng
