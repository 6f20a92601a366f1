// The interface's draw list: screen-pixel quads (origin bottom-left) in
// drawing order, which the interface layer fills each frame (see
// RenderWorld::DrawInterface) and a backend draws over the 3D scene in one
// go. It offers the pieces the interface is drawn from: plain and rounded
// quads, a few pictures made of shapes, text laid out with a baked font, and
// flat particle bursts. Knows nothing of GL or of the interface's elements;
// the list is reused between frames.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font.h"
#include "platform/render/render.h"

namespace eng {

enum class UiShape : int {
  Rect = 0,
  Round = 1,         // rounded rectangle; params.x corner radius
  Glyph = 2,         // a letter from the font atlas; params are its atlas rectangle
  Arc = 3,           // params.x thickness, params.y half angle (radians) either side of +x
  Cone = 4,          // a speaker's cone, widening toward +x
  RoundOutline = 5,  // params.x corner radius, params.y line thickness
  Soft = 6,          // a round puff fading out toward its edge
  Star = 7,          // a five-pointed star
  Rays = 8,          // a wheel of light rays fading out from its middle
};

struct UiQuad {
  float center[2];
  float half[2];
  float color[4];
  float params[4];
  float kind;
  float angle;  // radians, counter-clockwise
  float clipX;  // nothing right of this screen x is drawn (horizontal fill)
  float unused = 0;
};

// Where the lines of a text sit across its box.
enum class TextAlign : int32_t { Center = 0, Left = 1, Right = 2 };

class UiBatches {
 public:
  // `font` may be null or unloaded: texts are then left out.
  explicit UiBatches(const Font* font) : _font(font) {}

  // Empties the list for the next frame (its room is kept).
  void Clear() { _quads.clear(); }
  const std::vector<UiQuad>& quads() const { return _quads; }

  // One quad of `kind` centred at `center` with half-size `half` (pixels);
  // nothing right of screen x `clipX` is drawn. Its params start at 0 and
  // its angle at 0 for the caller to set.
  UiQuad& Push(UiShape kind, Vec2 center, Vec2 half, const Color& c, float clipX = 1e9f);
  // A picture `size` pixels across made of a few shapes: "sound", "vibrate",
  // "hand", "person"; "-off" after a name strikes it through; any other
  // name draws a dot.
  void AddIcon(std::string_view name, Vec2 center, float size, const Color& c, float clipX);
  // UTF-8 text `pixelSize` tall, centred up and down in the box from `min`
  // to `max` and placed across it by `align`. With `wrap`, lines break at
  // the last space before the box's right edge (at most 8 lines). Nothing
  // without a loaded font, below a pixel tall, or fully transparent.
  void AddText(std::string_view text, const Color& c, TextAlign align, Vec2 min, Vec2 max, float pixelSize,
               bool wrap);
  // A playing system's burst drawn flat from `origin`, `pixelsPerUnit`
  // pixels a burst unit (at most 200 particles).
  void AddFlatBurst(const ParticleSystem& p, Vec2 origin, float pixelsPerUnit);

 private:
  const Font* _font;
  std::vector<UiQuad> _quads;
};

}  // namespace eng
