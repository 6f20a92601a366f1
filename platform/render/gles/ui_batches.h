// What the interface pass draws this frame, in drawing order: every active
// canvas's images and texts as screen-pixel quads (origin bottom-left).
// Canvases on a scene object (a health bar over a character) and texts with no canvas
// (the "+1" pop-ups) stand in the world: they are drawn where the camera
// sees their object, under the screen canvases. Screen canvases go by their
// sorting order. Knows nothing of GL; the list is reused between frames.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/gles/font.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace eng::gles {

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

class UiBatches {
 public:
  // `font` may be null or unloaded: texts are then left out.
  explicit UiBatches(const Font* font) : _font(font) {}

  // `camera` places the world canvases and texts; without one they are left out.
  void Collect(const RenderWorld& world, const Camera* camera);
  const std::vector<UiQuad>& quads() const { return _quads; }

  // World size of a canvas unit on a world canvas (a 200-unit bar is 3
  // units wide), and of a font-size unit of
  // world text (a 64 "+1" is 0.64 units tall), before the object's scale.
  static constexpr float WORLD_UNITS_PER_CANVAS_UNIT = 0.015f;
  static constexpr float WORLD_UNITS_PER_FONT_UNIT = 0.01f;

  // Where a canvas on a scene object lands on the screen (pixels, min and
  // max corner) and its depth in front of the camera; false when it is
  // behind the camera and not drawn. A canvas that keeps on screen is pulled
  // inside the screen's edges here (see Canvas::keepOnScreen).
  static bool WorldCanvasRect(const Canvas& canvas, const Camera& camera, Vec2& min, Vec2& max, float& depth);
  // Where a text on a scene object outside any canvas (a floating "-1") is
  // drawn: the middle of its line (pixels) and its size in pixels; false
  // when it is behind the camera. Both of these keep what they place under
  // the render settings' top band (RenderSettings::overlayTopInset).
  static bool WorldTextPlace(const Text& text, const Camera& camera, Vec2& middle, float& pixelSize);

 private:
  // Places a canvas's layout (which covers the screen) somewhere else: a
  // world canvas's rectangle on the screen.
  struct Placement {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    Vec2 Apply(const Vec2& p) const { return offset + p * scale; }
  };
  struct CanvasEntry {
    const Canvas* canvas;
    Placement place;
    float order;
  };

  void GatherCanvases(const RenderWorld& world, const Camera* camera);
  static bool PlaceInWorld(const Canvas& canvas, const Camera& camera, Placement& place, float& depth);
  void AddTree(const SceneObject& o, const Placement& place, float textScale);
  void AddImage(const Image& image, const Placement& place, float unitScale);
  void AddText(const Text& text, Vec2 min, Vec2 max, float pixelSize, bool wrap);
  void AddWorldText(const Text& text, const Camera& camera);
  void AddFlatParticles(const ParticleSystem& p, const Placement& place, float unitScale);
  void AddIcon(std::string_view name, Vec2 center, float size, const Color& c, float clipX);
  UiQuad& Push(UiShape kind, Vec2 center, Vec2 half, const Color& c, float clipX = 1e9f);
  // The rectangle an element without one of its own sits in.
  static void EnclosingRect(const SceneObject& o, Vec2& min, Vec2& max);
  // Screen pixels per world unit at this depth in front of the camera.
  static float PixelsPerUnitAt(const Camera& camera, float depth);
  static void KeepUnderTopBand(const Scene& scene, float& bottom, float height);

  const Font* _font;
  std::vector<UiQuad> _quads;
  std::vector<CanvasEntry> _canvases;
};

}  // namespace eng::gles
