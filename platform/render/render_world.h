// The render world: what one engine draws. Renderers, trails, particle
// systems and cameras join it when they are switched on and leave when
// switched off (as colliders do with physics), so a drawing backend walks
// short lists instead of the whole scene. The world also holds the scene's
// look (sky, fog), the mesh library renderers name, the screen capture a
// backend offers, and the interface drawing an interface layer offers: the
// layer fills a plain draw list (ui_batches.h) that the backend draws over
// the scene, so this world knows nothing of canvases or texts.
//
// Reach it from a behaviour's own scene (RenderWorld::Of(object().scene()))
// or, between frames, from the current engine (RenderWorld::Current()).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/render/mesh_library.h"
#include "platform/render/render.h"

namespace eng {

class UiBatches;

// The scene-wide look.
struct RenderSettings {
  MaterialPtr skybox;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  bool fog = true;
  float fogStart = 0.f;
  float fogEnd = 300.f;
  // Pixels at the top of the screen that what is drawn over the world (world
  // canvases, world texts) keeps below: a HUD's top row. Something whose
  // bottom edge is on the screen and whose top would reach into the band is
  // drawn just under it instead. 0: no band.
  float overlayTopInset = 0;

  // The current engine's settings.
  static RenderSettings& Current();
};

// Screenshots go through this; a drawing backend offers one.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Draws a fresh frame of `world`, `width` x `height` pixels, and writes it
  // as a PNG; false when it could not.
  virtual bool CaptureToFile(const RenderWorld& world, int width, int height, const std::string& path) = 0;
};

// What draws over the scene: an interface layer offers one to the world.
class InterfaceDrawing {
 public:
  virtual ~InterfaceDrawing() = default;
  // Adds what shows over a frame `screen` pixels large, seen by `camera`
  // (null: none), to `into`.
  virtual void Draw(const Camera* camera, const Vec2& screen, UiBatches& into) = 0;
  // True when `object` belongs to the interface: a particle system there is
  // drawn flat by the interface, not by the 3D pass.
  virtual bool Holds(const SceneObject& object) const = 0;
};

class RenderWorld : public EngineModule {
 public:
  explicit RenderWorld(Engine& engine) : _engine(engine) {}

  static RenderWorld& Of(const Scene& scene);
  static RenderWorld& Current();

  RenderSettings settings;
  MeshLibrary& meshes() { return _meshes; }
  const MeshLibrary& meshes() const { return _meshes; }
  // Game time of the world's engine, which trails and effects age by.
  double time() const;

  // ---- What is drawn: enabled behaviours on active objects.
  // Plain renderers; skinned ones have their own list.
  const std::vector<Renderer*>& meshRenderers() const { return _meshRenderers; }
  const std::vector<SkinnedMeshRenderer*>& skinnedRenderers() const { return _skinned; }
  const std::vector<TrailRenderer*>& trails() const { return _trails; }
  const std::vector<ParticleSystem*>& particleSystems() const { return _particles; }
  // The first enabled camera on an active object tagged "MainCamera"
  // (cameras count in the order they were switched on); null when none.
  Camera* MainCamera() const;

  // ---- Drawing between ticks (engine_ticks.h, tick_placement.h)
  // While the clock blends drawing, each tick's end records where every
  // renderer, particle system and camera stands.
  void EndFrame() override;
  // How far between the last two ticks the frame is drawn (1: the last tick
  // as it stands, also whenever the clock does not blend).
  float drawBlend() const;
  // Whether `o`, recorded in `placement`, is drawn between ticks: the
  // clock blends drawing and the record is of `o` at the last tick.
  bool DrawsBlended(const SceneObject& o, const TickPlacement& placement) const;
  // Where `o`, recorded in `placement`, is drawn: blended when DrawsBlended,
  // else where it stands now.
  glm::mat4 DrawnMatrix(const SceneObject& o, const TickPlacement& placement) const;
  // The object a skinned renderer is drawn at (its animator's, when one
  // poses it), whose placement it records.
  static const SceneObject& DrawnObject(const SkinnedMeshRenderer& r);

  // ---- Screenshots
  // The backend's capture; it goes quiet once the backend has gone.
  void SetScreenCapture(std::weak_ptr<ScreenCapture> capture) { _capture = std::move(capture); }
  bool HasScreenCapture() const { return !_capture.expired(); }
  // A frame `width` x `height` pixels large; false when no backend draws
  // this world or the file could not be written.
  bool CaptureToFile(const std::string& path, int width, int height) const;

  // ---- The interface drawn over the scene
  // The interface layer's drawing; it goes quiet once the layer has gone.
  void SetInterface(std::weak_ptr<InterfaceDrawing> drawing) { _interface = std::move(drawing); }
  // Adds the interface's quads for a frame `screen` pixels large seen by
  // `camera` (null: none) to `into`; nothing without an interface.
  void DrawInterface(const Camera* camera, const Vec2& screen, UiBatches& into) const;
  // Whether `object` belongs to the interface (false without one).
  bool InterfaceHolds(const SceneObject& object) const;

  // ---- Bookkeeping by the behaviours themselves
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(Camera* c);
  void Remove(Camera* c);

 private:
  Engine& _engine;
  MeshLibrary _meshes;
  std::vector<Renderer*> _meshRenderers;
  std::vector<SkinnedMeshRenderer*> _skinned;
  std::vector<TrailRenderer*> _trails;
  std::vector<ParticleSystem*> _particles;
  std::vector<Camera*> _cameras;
  std::weak_ptr<ScreenCapture> _capture;
  std::weak_ptr<InterfaceDrawing> _interface;
};

}  // namespace eng
