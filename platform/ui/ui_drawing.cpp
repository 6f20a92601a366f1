// Turning the interface into the render world's draw list: canvases in
// drawing order, each tree's images, texts and flat bursts, and the texts
// that stand in the world.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "platform/render/ui_batches.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_world.h"

namespace eng {

namespace {

// Rounded pictures round their corners by at most this many canvas units;
// small ones (a dot) become circles.
constexpr float MAX_CORNER_RADIUS = 36.f;
// Flat bursts read their distances as hundreds of canvas units.
constexpr float CANVAS_UNITS_PER_BURST_UNIT = 100.f;

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetBehaviour<Canvas>()) return true;
  return false;
}

const Canvas* TopCanvas(const SceneObject& o) {
  const Canvas* top = nullptr;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (const Canvas* c = p->GetBehaviour<Canvas>()) top = c;
  return top;
}

// The rectangle an element without one of its own sits in.
void EnclosingRect(const SceneObject& o, const Vec2& screen, Vec2& min, Vec2& max) {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (p->GetBehaviour<Canvas>()) break;
    if (const UIRect* r = p->GetBehaviour<UIRect>()) {
      r->ScreenRect(screen, min, max);
      return;
    }
  }
  min = {0, 0};
  max = screen;
}

// Screen pixels per world unit at this depth in front of the camera.
float PixelsPerUnitAt(const Camera& camera, const Vec2& screen, float depth) {
  float halfHeight = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.f) * depth;
  return halfHeight > 0 ? screen.y * 0.5f / halfHeight : 0.f;
}

}  // namespace

void UiWorld::Draw(const Camera* camera, const Vec2& screen, UiBatches& into) {
  const Frame f{camera, screen, into};
  if (camera)
    for (const Text* t : _texts)
      if (!HasCanvasAbove(t->object()) && !t->object().GetBehaviour<Canvas>()) AddWorldText(f, *t);
  GatherCanvases(camera, screen);
  for (const CanvasEntry& e : _entries)
    AddTree(f, e.canvas->object(), e.place, e.canvas->ScaleFactor(screen) * e.place.scale.y);
}

void UiWorld::GatherCanvases(const Camera* camera, const Vec2& screen) {
  _entries.clear();
  for (const Canvas* c : _canvases) {
    const Canvas* top = TopCanvas(c->object());
    CanvasEntry e{c, {}, static_cast<float>(c->sortingOrder)};
    if (top->object().parent()) {
      float depth = 0;
      if (!camera || !PlaceInWorld(*top, *camera, screen, e.place, depth)) continue;
      // World canvases lie under the screen ones, the farthest first.
      e.order = -1e9f - depth;
    }
    _entries.push_back(e);
  }
  // Insertion sort: stable, and the list is short.
  for (size_t i = 1; i < _entries.size(); ++i)
    for (size_t j = i; j > 0 && _entries[j].order < _entries[j - 1].order; --j) std::swap(_entries[j], _entries[j - 1]);
}

// `bottom` is the lower edge of something `height` pixels tall; one whose
// bottom is on the screen and whose top is in the band moves down under it.
void UiWorld::KeepUnderTopBand(const Scene& scene, const Vec2& screen, float& bottom, float height) {
  const float inset = RenderWorld::Of(scene).settings.overlayTopInset;
  if (!(inset > 0)) return;
  const float lowest = screen.y - inset - height;
  if (bottom > lowest && bottom < screen.y) bottom = lowest;
}

bool UiWorld::WorldCanvasRect(const Canvas& canvas, const Camera& camera, const Vec2& screen, Vec2& min, Vec2& max,
                              float& depth) {
  const SceneObject& o = canvas.object();
  Vec3 at = camera.WorldToScreenPoint(o.position(), screen);
  depth = at.z;
  if (depth <= camera.nearClip) return false;
  const UIRect* rect = o.GetBehaviour<UIRect>();
  Vec2 units = rect ? rect->sizeDelta : canvas.referenceResolution;
  Vec3 scale = o.lossyScale();
  float ppu = PixelsPerUnitAt(camera, screen, depth) * WORLD_UNITS_PER_CANVAS_UNIT;
  Vec2 size{units.x * scale.x * ppu, units.y * scale.y * ppu};
  min = Vec2{at.x, at.y} - size * 0.5f;
  if (canvas.keepOnScreen) {
    float margin = std::max(0.f, canvas.screenMargin) * std::min(screen.x, screen.y);
    for (int axis = 0; axis < 2; ++axis) {
      float lo = margin, hi = screen[axis] - margin - size[axis];
      if (hi < lo) lo = hi = (screen[axis] - size[axis]) * 0.5f;  // larger than the room: centred
      // Pulled in by at most its own size and the margin: a badge whose
      // object goes well past the edge slides off with it instead of
      // standing in for something out of sight.
      float reach = size[axis] + margin;
      if (min[axis] < lo) min[axis] = std::min(lo, min[axis] + reach);
      else if (min[axis] > hi) min[axis] = std::max(hi, min[axis] - reach);
    }
  }
  KeepUnderTopBand(o.scene(), screen, min.y, size.y);
  max = min + size;
  return true;
}

bool UiWorld::PlaceInWorld(const Canvas& canvas, const Camera& camera, const Vec2& screen, Placement& place,
                           float& depth) {
  Vec2 min, max;
  if (!WorldCanvasRect(canvas, camera, screen, min, max, depth)) return false;
  place.scale = (max - min) / glm::max(screen, Vec2{1, 1});
  place.offset = min;
  return true;
}

void UiWorld::AddTree(const Frame& f, const SceneObject& o, const Placement& place, float unitScale) {
  for (const auto& b : o.behaviours()) {
    if (!b->enabled()) continue;
    if (IsA<Image>(b.get())) {
      AddImage(f, static_cast<const Image&>(*b), place, unitScale);
    } else if (IsA<Text>(b.get())) {
      const auto* text = static_cast<const Text*>(b.get());
      Vec2 min, max;
      EnclosingRect(o, f.screen, min, max);
      f.into.AddText(text->text, text->color, static_cast<TextAlign>(text->alignment), place.Apply(min),
                     place.Apply(max), static_cast<float>(text->fontSize) * unitScale, true);
    } else if (IsA<ParticleSystem>(b.get())) {
      // Effects on a canvas burst flat from the middle of the element they sit in.
      const auto* p = static_cast<const ParticleSystem*>(b.get());
      if (!p->isPlaying()) continue;
      Vec2 min, max;
      EnclosingRect(p->object(), f.screen, min, max);
      f.into.AddFlatBurst(*p, place.Apply((min + max) * 0.5f), unitScale * CANVAS_UNITS_PER_BURST_UNIT);
    }
  }
  for (int i = 0; i < o.childCount(); ++i) {
    const SceneObject* c = o.GetChild(i);
    if (c->activeInHierarchy() && !c->GetBehaviour<Canvas>()) AddTree(f, *c, place, unitScale);
  }
}

void UiWorld::AddImage(const Frame& f, const Image& image, const Placement& place, float unitScale) {
  const UIRect* rect = image.object().GetBehaviour<UIRect>();
  if (!rect || image.fillAmount <= 0) return;
  static const Sprite PLAIN;
  const Sprite& sprite = image.sprite ? *image.sprite : PLAIN;
  Color c = Times(sprite.color, image.color);
  if (c.a <= 0.004f) return;
  Vec2 min, max;
  rect->ScreenRect(f.screen, min, max);
  min = place.Apply(min);
  max = place.Apply(max);
  Vec2 center = (min + max) * 0.5f, half = (max - min) * 0.5f;
  if (half.x <= 0 || half.y <= 0) return;
  float clipX = image.fillAmount >= 1 ? 1e9f : min.x + (max.x - min.x) * image.fillAmount;
  std::string_view shape = sprite.shape;
  if (shape.substr(0, 5) == "icon:") {
    f.into.AddIcon(shape.substr(5), center, 2 * std::min(half.x, half.y), c, clipX);
  } else if (shape == "round") {
    UiQuad& q = f.into.Push(UiShape::Round, center, half, c, clipX);
    q.params[0] = std::min(std::min(half.x, half.y), MAX_CORNER_RADIUS * unitScale);
  } else {
    f.into.Push(UiShape::Rect, center, half, c, clipX);
  }
}

bool UiWorld::WorldTextPlace(const Text& text, const Camera& camera, const Vec2& screen, Vec2& middle,
                             float& pixelSize) {
  Vec3 at = camera.WorldToScreenPoint(text.object().position(), screen);
  if (at.z <= camera.nearClip) return false;
  float size = static_cast<float>(text.fontSize) * WORLD_UNITS_PER_FONT_UNIT * text.object().lossyScale().y;
  pixelSize = size * PixelsPerUnitAt(camera, screen, at.z);
  float bottom = at.y - pixelSize * 0.5f;
  KeepUnderTopBand(text.object().scene(), screen, bottom, pixelSize);
  middle = {at.x, bottom + pixelSize * 0.5f};
  return true;
}

void UiWorld::AddWorldText(const Frame& f, const Text& text) {
  Vec2 p;
  float pixelSize = 0;
  if (WorldTextPlace(text, *f.camera, f.screen, p, pixelSize))
    f.into.AddText(text.text, text.color, static_cast<TextAlign>(text.alignment), p, p, pixelSize, false);
}

}  // namespace eng
