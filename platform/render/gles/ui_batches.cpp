/*
 * Turns canvases and loose texts into one list of screen-pixel quads, whose order is the drawing
 * order. Collect empties the list, adds the texts that stand in the world, then has GatherCanvases
 * place and sort the canvases and walks each with AddTree, so later quads cover earlier ones.
 * Layout is worked out as if a canvas filled the screen; a Placement then shrinks and moves it for
 * canvases on scene objects. The walk stops at nested canvases, since those have entries of their
 * own.
 */
#include "platform/render/gles/ui_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace eng::gles {

namespace {

// Rounded pictures round their corners by at most this many canvas units;
// small ones (a dot) become circles.
constexpr float MAX_CORNER_RADIUS = 36.f;

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetBehaviour<Canvas>()) return true;
  return false;
}

// Starts at the object itself, so the result is null only when neither it nor an ancestor has a
// canvas; GatherCanvases passes canvas objects and can use it unchecked.
const Canvas* TopCanvas(const SceneObject& o) {
  const Canvas* top = nullptr;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (const Canvas* c = p->GetBehaviour<Canvas>()) top = c;
  return top;
}

}  // namespace

// The canvas test comes before the rectangle test, so a canvas's own UIRect is never taken: a text
// with no rectangle below its canvas gets the whole screen as its layout area.
void UiBatches::EnclosingRect(const SceneObject& o, Vec2& min, Vec2& max) {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (p->GetBehaviour<Canvas>()) break;
    if (const UIRect* r = p->GetBehaviour<UIRect>()) {
      r->ScreenRect(min, max);
      return;
    }
  }
  min = {0, 0};
  max = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Half the screen's pixels over half the view's height at that depth: with a 90 degree field of
// view, depth 10 and a 1080 pixel screen, 540 / 10 = 54. Zero depth gives 0 instead of a division
// by zero.
float UiBatches::PixelsPerUnitAt(const Camera& camera, float depth) {
  float halfHeight = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.f) * depth;
  return halfHeight > 0 ? static_cast<float>(Screen::height()) * 0.5f / halfHeight : 0.f;
}

// The returned reference points into _quads and lasts only until the next Push, which may move the
// vector, so callers set params or angle straight away.
UiQuad& UiBatches::Push(UiShape kind, Vec2 center, Vec2 half, const Color& c, float clipX) {
  UiQuad& q = _quads.emplace_back();
  q.center[0] = center.x;
  q.center[1] = center.y;
  q.half[0] = half.x;
  q.half[1] = half.y;
  q.color[0] = c.r;
  q.color[1] = c.g;
  q.color[2] = c.b;
  q.color[3] = c.a;
  q.params[0] = q.params[1] = q.params[2] = q.params[3] = 0;
  q.kind = static_cast<float>(kind);
  q.angle = 0;
  q.clipX = clipX;
  return q;
}

void UiBatches::Collect(const RenderWorld& world, const Camera* camera) {
  _quads.clear();
  if (camera)
    for (const Text* t : world.texts())
      if (!HasCanvasAbove(t->object()) && !t->object().GetBehaviour<Canvas>()) AddWorldText(*t, *camera);
  GatherCanvases(world, camera);
  for (const CanvasEntry& e : _canvases)
    AddTree(e.canvas->object(), e.place, e.canvas->ScaleFactor() * e.place.scale.y);
}

void UiBatches::GatherCanvases(const RenderWorld& world, const Camera* camera) {
  _canvases.clear();
  for (const Canvas* c : world.canvases()) {
    const Canvas* top = TopCanvas(c->object());
    CanvasEntry e{c, {}, static_cast<float>(c->sortingOrder)};
    // A parent on the topmost canvas marks the whole group as standing in the world; nested
    // canvases take that canvas's placement and are left out with it when it can't be placed.
    if (top->object().parent()) {
      float depth = 0;
      if (!camera || !PlaceInWorld(*top, *camera, e.place, depth)) continue;
      // World canvases lie under the screen ones, the farthest first.
      e.order = -1e9f - depth;
    }
    _canvases.push_back(e);
  }
  // Insertion sort: stable, and the list is short.
  for (size_t i = 1; i < _canvases.size(); ++i)
    for (size_t j = i; j > 0 && _canvases[j].order < _canvases[j - 1].order; --j)
      std::swap(_canvases[j], _canvases[j - 1]);
}

// `bottom` is the lower edge of something `height` pixels tall; one whose
// bottom is on the screen and whose top is in the band moves down under it.
void UiBatches::KeepUnderTopBand(const Scene& scene, float& bottom, float height) {
  const float inset = RenderWorld::Of(scene).settings.overlayTopInset;
  if (!(inset > 0)) return;
  const float screen = static_cast<float>(Screen::height());
  // With a 1000 pixel screen, an inset of 100 and a height of 50, lowest is 850: a bottom at 900
  // drops to 850, while one at 1000 or more is off the screen and stays.
  const float lowest = screen - inset - height;
  if (bottom > lowest && bottom < screen) bottom = lowest;
}

bool UiBatches::WorldCanvasRect(const Canvas& canvas, const Camera& camera, Vec2& min, Vec2& max, float& depth) {
  const SceneObject& o = canvas.object();
  Vec3 at = camera.WorldToScreenPoint(o.position());
  depth = at.z;
  if (depth <= camera.nearClip) return false;
  const UIRect* rect = o.GetBehaviour<UIRect>();
  Vec2 units = rect ? rect->sizeDelta : canvas.referenceResolution;
  Vec3 scale = o.lossyScale();
  float ppu = PixelsPerUnitAt(camera, depth) * WORLD_UNITS_PER_CANVAS_UNIT;
  Vec2 size{units.x * scale.x * ppu, units.y * scale.y * ppu};
  min = Vec2{at.x, at.y} - size * 0.5f;
  if (canvas.keepOnScreen) {
    Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    float margin = std::max(0.f, canvas.screenMargin) * std::min(screen.x, screen.y);
    for (int axis = 0; axis < 2; ++axis) {
      float lo = margin, hi = screen[axis] - margin - size[axis];
      if (hi < lo) lo = hi = (screen[axis] - size[axis]) * 0.5f;  // larger than the room: centred
      // Pulled in by at most its own size and the margin: a badge whose
      // object goes well past the edge slides off with it instead of
      // standing in for something out of sight.
      float reach = size[axis] + margin;
      // On a 1000 pixel axis with margin 20 and size 100, reach is 120: a min of -50 comes in to
      // 20, -200 only to -80, and -300 ends at -180, fully out of sight.
      if (min[axis] < lo) min[axis] = std::min(lo, min[axis] + reach);
      else if (min[axis] > hi) min[axis] = std::max(hi, min[axis] - reach);
    }
  }
  KeepUnderTopBand(o.scene(), min.y, size.y);
  max = min + size;
  return true;
}

bool UiBatches::PlaceInWorld(const Canvas& canvas, const Camera& camera, Placement& place, float& depth) {
  Vec2 min, max;
  if (!WorldCanvasRect(canvas, camera, min, max, depth)) return false;
  Vec2 screen{static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
  // The layout spans the screen, so this ratio maps it onto the rectangle: 192 pixels on a 1920
  // pixel screen gives 0.1, and layout x 960 lands 96 pixels right of min.x.
  place.scale = (max - min) / screen;
  place.offset = min;
  return true;
}

// An object's own behaviours are added before its children, so a child draws over its parent.
// unitScale turns canvas units into pixels for font sizes and corner radii, which Placement
// doesn't scale.
void UiBatches::AddTree(const SceneObject& o, const Placement& place, float unitScale) {
  for (const auto& b : o.behaviours()) {
    if (!b->enabled()) continue;
    if (IsA<Image>(b.get())) {
      AddImage(static_cast<const Image&>(*b), place, unitScale);
    } else if (IsA<Text>(b.get())) {
      const auto* text = static_cast<const Text*>(b.get());
      Vec2 min, max;
      EnclosingRect(o, min, max);
      AddText(*text, place.Apply(min), place.Apply(max), static_cast<float>(text->fontSize) * unitScale, true);
    } else if (IsA<ParticleSystem>(b.get())) {
      const auto* p = static_cast<const ParticleSystem*>(b.get());
      if (p->isPlaying()) AddFlatParticles(*p, place, unitScale);
    }
  }
  for (int i = 0; i < o.childCount(); ++i) {
    const SceneObject* c = o.GetChild(i);
    if (c->activeInHierarchy() && !c->GetBehaviour<Canvas>()) AddTree(*c, place, unitScale);
  }
}

void UiBatches::AddImage(const Image& image, const Placement& place, float unitScale) {
  const UIRect* rect = image.object().GetBehaviour<UIRect>();
  if (!rect || image.fillAmount <= 0) return;
  static const Sprite PLAIN;
  const Sprite& sprite = image.sprite ? *image.sprite : PLAIN;
  Color c = Times(sprite.color, image.color);
  if (c.a <= 0.004f) return;
  Vec2 min, max;
  rect->ScreenRect(min, max);
  min = place.Apply(min);
  max = place.Apply(max);
  Vec2 center = (min + max) * 0.5f, half = (max - min) * 0.5f;
  if (half.x <= 0 || half.y <= 0) return;
  // A fill of 0.25 on an image from x 100 to 300 cuts at 150; the quad keeps its full size, so its
  // shape is cut off and not squeezed.
  float clipX = image.fillAmount >= 1 ? 1e9f : min.x + (max.x - min.x) * image.fillAmount;
  std::string_view shape = sprite.shape;
  if (shape.substr(0, 5) == "icon:") {
    AddIcon(shape.substr(5), center, 2 * std::min(half.x, half.y), c, clipX);
  } else if (shape == "round") {
    UiQuad& q = Push(UiShape::Round, center, half, c, clipX);
    q.params[0] = std::min(std::min(half.x, half.y), MAX_CORNER_RADIUS * unitScale);
  } else {
    Push(UiShape::Rect, center, half, c, clipX);
  }
}

}  // namespace eng::gles
