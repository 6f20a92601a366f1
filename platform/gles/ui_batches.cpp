/*
 * Turns the scene's texts, images and flat particle bursts into one list of screen-space quads,
 * rebuilt from empty on each Collect. Texts outside a canvas go in first, then the gathered
 * canvases in sorted order, each walked from parent to child, so the list runs from back to front.
 * A placement and a unit scale travel down each walk: the first moves full-screen coordinates to
 * where the canvas appears, the second turns canvas units into pixels. The Add methods work out
 * pixel geometry from these and hand it to Push, which appends a quad with neutral settings for
 * the caller to refine.
 */
#include "platform/gles/ui_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"

namespace eng::gles {

namespace {

constexpr float kPi = 3.14159265f;
// Rounded pictures round their corners by at most this many canvas units;
// small ones (a coin) become circles.
constexpr float kMaxCornerRadius = 36.f;
// Letters get a soft shadow so white text reads on a pale sky.
constexpr float kShadowOffset = 0.05f;  // of the font size
constexpr float kShadowAlpha = 0.35f;
// Text beyond this many lines is dropped, since AddText keeps its lines in a fixed array.
constexpr int kMaxLines = 8;
constexpr int kMaxFlatParticles = 200;

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Steps the state and returns a number from 0 up to but not including 1. The top 24 bits fit a
// float exactly, so even the largest, 16777215 / 16777216, does not round up to 1.
float Unit(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.f;
}

// The next character of UTF-8 text; anything malformed reads as '?'.
uint32_t NextChar(std::string_view s, size_t& i) {
  // Needs i < s.size(). At least one byte is consumed per call, so loops over a string come to an
  // end.
  auto byte = static_cast<unsigned char>(s[i++]);
  if (byte < 0x80) return byte;
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  // Keeps the payload bits of the lead byte: five, four or three for one, two or three following
  // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = byte & (0x3Fu >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  return extra ? cp : '?';
}

// Looks from the parent upward, so a canvas on the object itself does not count; Collect tests for
// that separately.
bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetBehaviour<Canvas>()) return true;
  return false;
}

// Starts at the object itself and keeps overwriting the result on the way up, so the outermost
// canvas wins. It is not null for an object that carries a canvas, which GatherCanvases relies on.
const Canvas* TopCanvas(const SceneObject& o) {
  const Canvas* top = nullptr;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (const Canvas* c = p->GetBehaviour<Canvas>()) top = c;
  return top;
}

// The rectangle an element without one of its own sits in.
void EnclosingRect(const SceneObject& o, Vec2& min, Vec2& max) {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    // Stops before reading the canvas's own UIRect: elements directly under a canvas get the whole
    // screen, which the placement then maps to the canvas.
    if (p->GetBehaviour<Canvas>()) break;
    if (const UIRect* r = p->GetBehaviour<UIRect>()) {
      r->ScreenRect(min, max);
      return;
    }
  }
  min = {0, 0};
  max = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Pixels covered by one world unit at this distance. With a 60 degree view, depth 10 and a screen
// 1080 high, half the view is 5.77 units, so 540 / 5.77 gives about 93.5.
float PixelsPerUnitAt(const Camera& camera, float depth) {
  float halfHeight = std::tan(camera.fieldOfView * 0.5f * kPi / 180.f) * depth;
  return halfHeight > 0 ? static_cast<float>(Screen::height()) * 0.5f / halfHeight : 0.f;
}

}  // namespace

// Callers set params or angle through the returned reference before they push again, as adding a
// quad may move the earlier ones.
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

void UiBatches::Collect(const Scene& scene, const Camera* camera) {
  _quads.clear();
  if (camera)
    scene.ForEachActive<Text>([&](Text* t) {
      // Texts on or under a canvas are left to AddTree; taking them here too would draw them
      // twice.
      if (t->enabled() && !HasCanvasAbove(t->object()) && !t->object().GetBehaviour<Canvas>())
        AddWorldText(*t, *camera);
    });
  GatherCanvases(scene, camera);
  for (const CanvasEntry& e : _canvases)
    AddTree(e.canvas->object(), e.place, e.canvas->ScaleFactor() * e.place.scale.y);
}

void UiBatches::GatherCanvases(const Scene& scene, const Camera* camera) {
  _canvases.clear();
  scene.ForEachActive<Canvas>([&](Canvas* c) {
    if (!c->enabled()) return;
    // A nested canvas sorts by its own sortingOrder but takes its place from the outermost one. An
    // outermost canvas with a parent object stands in the world; one at the root covers the screen
    // and keeps the default placement.
    const Canvas* top = TopCanvas(c->object());
    CanvasEntry e{c, {}, static_cast<float>(c->sortingOrder)};
    if (top->object().parent()) {
      float depth = 0;
      if (!camera || !PlaceInWorld(*top, *camera, e.place, depth)) return;
      // World canvases lie under the screen ones, the farthest first.
      e.order = -1e9f - depth;
    }
    _canvases.push_back(e);
  });
  // Insertion sort: stable, and the list is short.
  for (size_t i = 1; i < _canvases.size(); ++i)
    for (size_t j = i; j > 0 && _canvases[j].order < _canvases[j - 1].order; --j)
      std::swap(_canvases[j], _canvases[j - 1]);
}

// Fits the full-screen layout into the canvas's projected rectangle. Position and scale decide it;
// rotation plays no part. A 192 x 108 pixel canvas centred at (500, 300) on a 1920 x 1080 screen
// gets scale 0.1 and offset (404, 246). Returns false at or before the near plane, with depth
// already written.
bool UiBatches::PlaceInWorld(const Canvas& canvas, const Camera& camera, Placement& place, float& depth) const {
  const SceneObject& o = canvas.object();
  Vec3 at = camera.WorldToScreenPoint(o.position());
  depth = at.z;
  if (depth <= camera.nearClip) return false;
  const UIRect* rect = o.GetBehaviour<UIRect>();
  Vec2 units = rect ? rect->sizeDelta : canvas.referenceResolution;
  Vec3 scale = o.lossyScale();
  float ppu = PixelsPerUnitAt(camera, depth) * kWorldUnitsPerCanvasUnit;
  Vec2 size{units.x * scale.x * ppu, units.y * scale.y * ppu};
  // At least one pixel each way, so a screen without a size cannot cause a division by zero below.
  Vec2 screen{static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
  place.scale = size / screen;
  place.offset = Vec2{at.x, at.y} - size * 0.5f;
  return true;
}

void UiBatches::AddTree(const SceneObject& o, const Placement& place, float unitScale) {
  for (const auto& b : o.behaviours()) {
    if (!b->enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(b.get())) {
      AddImage(*image, place, unitScale);
    } else if (const auto* text = dynamic_cast<const Text*>(b.get())) {
      Vec2 min, max;
      EnclosingRect(o, min, max);
      AddText(*text, place.Apply(min), place.Apply(max), static_cast<float>(text->fontSize) * unitScale, true);
    } else if (const auto* p = dynamic_cast<const ParticleSystem*>(b.get())) {
      if (p->isPlaying()) AddFlatParticles(*p, place);
    }
  }
  for (int i = 0; i < o.childCount(); ++i) {
    const SceneObject* c = o.GetChild(i);
    // A child with its own canvas has its own entry in the canvas list, so it is skipped here. If
    // that canvas is disabled, it has no entry and its elements stay hidden.
    if (c->activeInHierarchy() && !c->GetBehaviour<Canvas>()) AddTree(*c, place, unitScale);
  }
}

void UiBatches::AddImage(const Image& image, const Placement& place, float unitScale) {
  const UIRect* rect = image.object().GetBehaviour<UIRect>();
  if (!rect || image.fillAmount <= 0) return;
  static const Sprite kPlain;
  const Sprite& sprite = image.sprite ? *image.sprite : kPlain;
  Color c = Times(sprite.color, image.color);
  if (c.a <= 0.004f) return;
  Vec2 min, max;
  rect->ScreenRect(min, max);
  min = place.Apply(min);
  max = place.Apply(max);
  Vec2 center = (min + max) * 0.5f, half = (max - min) * 0.5f;
  if (half.x <= 0 || half.y <= 0) return;
  // Fill runs from the left by cutting at an x position, so the shape is not squeezed: a picture
  // from 100 to 300 with a fill of 0.25 is cut at 150. A full picture gets a limit far off screen.
  float clipX = image.fillAmount >= 1 ? 1e9f : min.x + (max.x - min.x) * image.fillAmount;
  std::string_view shape = sprite.shape;
  if (shape.substr(0, 5) == "icon:") {
    AddIcon(shape.substr(5), center, 2 * std::min(half.x, half.y), c, clipX);
  } else if (shape == "round") {
    UiQuad& q = Push(UiShape::Round, center, half, c, clipX);
    // The shorter half side also limits the radius. At unit scale 1, a 40 x 40 picture gets 20 and
    // becomes a circle, while a 200 x 100 one gets 36.
    q.params[0] = std::min(std::min(half.x, half.y), kMaxCornerRadius * unitScale);
  } else {
    Push(UiShape::Rect, center, half, c, clipX);
  }
}

// Every part is a fraction of the side s around the centre c, and all share clipX, so a partial
// fill cuts the icon as a whole. An "-off" name draws its base icon with a slanted bar on top; an
// unknown name draws a dot.
void UiBatches::AddIcon(std::string_view name, Vec2 c, float s, const Color& color, float clipX) {
  bool off = name.size() > 4 && name.substr(name.size() - 4) == "-off";
  std::string_view base = off ? name.substr(0, name.size() - 4) : name;
  if (base == "sound") {
    Push(UiShape::Rect, {c.x - 0.22f * s, c.y}, {0.08f * s, 0.11f * s}, color, clipX);
    Push(UiShape::Cone, {c.x - 0.08f * s, c.y}, {0.1f * s, 0.25f * s}, color, clipX);
    if (!off)
      for (float r : {0.2f, 0.34f}) {
        UiQuad& q = Push(UiShape::Arc, {c.x - 0.04f * s, c.y}, {r * s, r * s}, color, clipX);
        q.params[0] = 0.06f * s;
        q.params[1] = 0.8f;
      }
  } else if (base == "vibrate") {
    UiQuad& phone = Push(UiShape::RoundOutline, c, {0.17f * s, 0.3f * s}, color, clipX);
    phone.params[0] = 0.06f * s;
    phone.params[1] = 0.055f * s;
    for (float side : {-1.f, 1.f}) {
      Push(UiShape::Rect, {c.x + side * 0.28f * s, c.y}, {0.025f * s, 0.12f * s}, color, clipX);
      Push(UiShape::Rect, {c.x + side * 0.38f * s, c.y}, {0.025f * s, 0.07f * s}, color, clipX);
    }
  } else {
    UiQuad& dot = Push(UiShape::Round, c, {0.3f * s, 0.3f * s}, color, clipX);
    dot.params[0] = 0.3f * s;
  }
  if (off) Push(UiShape::Rect, c, {0.45f * s, 0.035f * s}, color, clipX).angle = -kPi / 4;
}

void UiBatches::AddText(const Text& text, Vec2 min, Vec2 max, float pixelSize, bool wrap) {
  if (!_font || !_font->loaded() || pixelSize < 1 || text.text.empty()) return;
  const Color& c = text.color;
  if (c.a <= 0.004f) return;
  const Font& f = *_font;
  const float s = pixelSize / Font::kBakedPixelHeight;
  const std::string_view str = text.text;
  // Width of a character including its kerning with the next. Measuring and drawing share it, so
  // line widths match the drawn letters; a character without a glyph takes no room.
  auto advance = [&](uint32_t ch, uint32_t next) {
    const Font::Glyph* g = f.Find(ch);
    return g ? (g->advance + f.Kerning(ch, next)) * s : 0.f;
  };

  // Lines end at a newline, or at the last space before the box's edge.
  struct Line {
    size_t begin, end;
    float width;
  };
  Line lines[kMaxLines];
  int count = 0;
  const float maxWidth = wrap && max.x > min.x ? max.x - min.x : 1e9f;
  size_t begin = 0, lastSpace = std::string_view::npos;
  float width = 0, widthAtSpace = 0;
  // Runs one step past the last character so that the end of the text closes the last line just as
  // a newline does. A trailing newline therefore adds an empty line, which counts in the centring.
  for (size_t i = 0; i <= str.size() && count < kMaxLines;) {
    if (i == str.size() || str[i] == '\n') {
      lines[count++] = {begin, i, width};
      begin = ++i;
      width = 0;
      lastSpace = std::string_view::npos;
      continue;
    }
    size_t at = i;
    uint32_t ch = NextChar(str, i);
    size_t peek = i;
    uint32_t next = i < str.size() ? NextChar(str, peek) : 0;
    if (ch == ' ') {
      lastSpace = at;
      widthAtSpace = width;
    }
    width += advance(ch, next);
    // With 10-pixel characters and a box of 100, "aaa bbb ccc" reaches 110 at the last c. The line
    // is cut at the second space with width 70, and reading goes back to "ccc" to measure it
    // afresh. A word with no space before it on its line runs over the edge instead.
    if (width > maxWidth && lastSpace != std::string_view::npos && lastSpace > begin) {
      lines[count++] = {begin, lastSpace, widthAtSpace};
      i = begin = lastSpace + 1;
      width = 0;
      lastSpace = std::string_view::npos;
    }
  }

  const float lineHeight = (f.ascent() - f.descent() + f.lineGap()) * s;
  const float blockHeight = lineHeight * static_cast<float>(count - 1) + (f.ascent() - f.descent()) * s;
  const Vec2 center = (min + max) * 0.5f;
  // Screen y grows upward: the block's top is half its height above the centre, and the first
  // baseline lies one ascent below that. Later lines subtract from it.
  const float firstBaseline = center.y + blockHeight * 0.5f - f.ascent() * s;
  const Color shadow{0, 0, 0, c.a * kShadowAlpha};
  const Vec2 shadowShift{pixelSize * kShadowOffset, -pixelSize * kShadowOffset};
  // All shadows go in before any letter, so a shadow cannot darken the letter next to it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int l = 0; l < count; ++l) {
      float x = center.x - lines[l].width * 0.5f;
      float baseline = firstBaseline - lineHeight * static_cast<float>(l);
      for (size_t i = lines[l].begin; i < lines[l].end;) {
        uint32_t ch = NextChar(str, i);
        size_t peek = i;
        uint32_t next = i < lines[l].end ? NextChar(str, peek) : 0;
        const Font::Glyph* g = f.Find(ch);
        if (g && ch != ' ' && g->x1 > g->x0) {
          // Glyph boxes measure y downward from the baseline, hence the minus sign.
          Vec2 mid{x + (g->x0 + g->x1) * 0.5f * s, baseline - (g->y0 + g->y1) * 0.5f * s};
          Vec2 half{(g->x1 - g->x0) * 0.5f * s, (g->y1 - g->y0) * 0.5f * s};
          UiQuad& q = pass == 0 ? Push(UiShape::Glyph, mid + shadowShift, half, shadow) : Push(UiShape::Glyph, mid, half, c);
          // Bottom-left, then top-right corner of the glyph in the atlas.
          q.params[0] = g->u0;
          q.params[1] = g->v1;
          q.params[2] = g->u1;
          q.params[3] = g->v0;
        }
        // Also runs for spaces and missing glyphs, which push no quad; without it the words would
        // close up.
        x += advance(ch, next);
      }
    }
  }
}

void UiBatches::AddWorldText(const Text& text, const Camera& camera) {
  Vec3 at = camera.WorldToScreenPoint(text.object().position());
  if (at.z <= camera.nearClip) return;
  float size = static_cast<float>(text.fontSize) * kWorldUnitsPerFontUnit * text.object().lossyScale().y;
  Vec2 p{at.x, at.y};
  // The box is a single point, so the text is centred on it and does not wrap.
  AddText(text, p, p, size * PixelsPerUnitAt(camera, at.z), false);
}

void UiBatches::AddFlatParticles(const ParticleSystem& p, const Placement& place) {
  // The lower bound keeps fmod and the division below away from zero.
  float duration = std::max(p.duration, 0.05f);
  float t = p.loop ? std::fmod(p.playTime(), duration) : p.playTime();
  float life = Clamp01(t / duration);
  Vec2 min, max;
  EnclosingRect(p.object(), min, max);
  Vec2 origin = place.Apply((min + max) * 0.5f);
  float h = static_cast<float>(Screen::height()) * place.scale.y;
  // No particle state is kept between frames: each one is recomputed from its seed and the play
  // time. The seed must stay the same for a given system, or the particles would jump about from
  // frame to frame.
  uint32_t seed = p.id().index * 2654435761u + p.id().gen;
  int count = std::clamp(p.burstCount, 0, kMaxFlatParticles);
  for (int i = 0; i < count; ++i) {
    uint32_t st = seed + static_cast<uint32_t>(i) * 747796405u;
    // The draws from Unit come in a fixed order: angle, speed, size. Adding one in between changes
    // the look of every burst.
    float angle = Unit(st) * 2 * kPi;
    float speed = (0.25f + 0.35f * Unit(st)) * h;
    // Straight flight plus a fall that grows with the square of time: after one second a particle
    // has dropped by half of h.
    Vec2 at = origin + Vec2{std::cos(angle), std::sin(angle)} * (speed * t) - Vec2{0, 0.5f * h * t * t};
    float size = 0.012f * h * (1 - 0.6f * life) * (0.6f + 0.8f * Unit(st));
    Color c = p.startColor;
    // Fades slowly at first: 0.75 of the alpha is left at half life and nothing at the end, so a
    // finished burst that does not loop pushes no quads.
    c.a *= 1 - life * life;
    if (c.a > 0.004f) Push(UiShape::Rect, at, {size, size}, c).angle = angle;
  }
}

}  // namespace eng::gles
