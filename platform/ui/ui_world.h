// The interface world: what one engine's interface draws. Canvases and
// texts join it when they are switched on and leave when switched off; each
// frame it hands the render world's backend its draw list (see
// RenderWorld::DrawInterface): every active canvas's images, texts and flat
// bursts as screen-pixel quads in drawing order.
//
// Canvases on a scene object (a health bar over a character) and texts with
// no canvas (the "+1" pop-ups) stand in the world: they are drawn where the
// camera sees their object, under the screen canvases, the farthest first.
// Screen canvases go by their sorting order, then the order they were
// switched on.
//
// Reach it from a behaviour's own scene (UiWorld::Of(object().scene())).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/math.h"

namespace eng {

class Camera;
class Canvas;
class Image;
class ParticleSystem;
class Scene;
class SceneObject;
class Text;
class UiBatches;

class UiWorld : public EngineModule {
 public:
  // Offers the engine's render world this interface to draw.
  explicit UiWorld(Engine& engine);
  ~UiWorld() override;

  static UiWorld& Of(const Scene& scene);

  // In the order they were switched on.
  const std::vector<Canvas*>& canvases() const { return _canvases; }
  // In no set order (one leaving takes the last one's place).
  const std::vector<Text*>& texts() const { return _texts; }

  // Adds what the interface shows over a frame `screen` pixels large to
  // `into`. `camera` places the world canvases and texts; without one they
  // are left out. Allocates nothing once the lists have grown.
  void Draw(const Camera* camera, const Vec2& screen, UiBatches& into);

  // World size of a canvas unit on a world canvas (a 200-unit bar is 3
  // units wide), and of a font-size unit of world text (a 64 "+1" is 0.64
  // units tall), before the object's scale.
  static constexpr float WORLD_UNITS_PER_CANVAS_UNIT = 0.015f;
  static constexpr float WORLD_UNITS_PER_FONT_UNIT = 0.01f;

  // Where a canvas on a scene object lands on a screen `screen` pixels large
  // (min and max corner) and its depth in front of the camera; false when it
  // is behind the camera and not drawn. A canvas that keeps on screen is
  // pulled inside the screen's edges here (see Canvas::keepOnScreen).
  static bool WorldCanvasRect(const Canvas& canvas, const Camera& camera, const Vec2& screen, Vec2& min, Vec2& max,
                              float& depth);
  // Where a text on a scene object outside any canvas (a floating "-1") is
  // drawn: the middle of its line (pixels) and its size in pixels; false
  // when it is behind the camera. Both of these keep what they place under
  // the render settings' top band (RenderSettings::overlayTopInset).
  static bool WorldTextPlace(const Text& text, const Camera& camera, const Vec2& screen, Vec2& middle,
                             float& pixelSize);

  // ---- Bookkeeping by the behaviours themselves
  void Add(Canvas* c);
  void Remove(Canvas* c);
  void Add(Text* t);
  void Remove(Text* t);

 private:
  struct Hook;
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
  // What one Draw call works with.
  struct Frame {
    const Camera* camera;
    Vec2 screen;
    UiBatches& into;
  };

  void GatherCanvases(const Camera* camera, const Vec2& screen);
  static bool PlaceInWorld(const Canvas& canvas, const Camera& camera, const Vec2& screen, Placement& place,
                           float& depth);
  static void AddTree(const Frame& f, const SceneObject& o, const Placement& place, float unitScale);
  static void AddImage(const Frame& f, const Image& image, const Placement& place, float unitScale);
  static void AddWorldText(const Frame& f, const Text& text);
  static void KeepUnderTopBand(const Scene& scene, const Vec2& screen, float& bottom, float height);

  std::vector<Canvas*> _canvases;
  std::vector<Text*> _texts;
  std::vector<CanvasEntry> _entries;  // reused each frame
  // What the render world holds: it expires with this world.
  std::shared_ptr<Hook> _hook;
};

}  // namespace eng
