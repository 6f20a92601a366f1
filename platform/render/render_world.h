// The render world: what one engine draws. Renderers, trails, particle
// systems, cameras, canvases and texts join it when they are switched on
// and leave when switched off (as colliders do with physics), so a drawing
// backend walks short lists instead of the whole scene. The world also
// holds the scene's look (sky, fog), the mesh library renderers name, and
// the screen capture a backend offers.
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

class Canvas;
class Text;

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
  // Draws a fresh frame of `world` at the screen's size and writes it as a
  // PNG; false when it could not.
  virtual bool CaptureToFile(const RenderWorld& world, const std::string& path) = 0;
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
  // In the order they were switched on.
  const std::vector<Canvas*>& canvases() const { return _canvases; }
  // In no set order (one leaving takes the last one's place).
  const std::vector<Text*>& texts() const { return _texts; }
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
  // False when no backend draws this world or the file could not be written.
  bool CaptureToFile(const std::string& path) const;

  // ---- Bookkeeping by the behaviours themselves
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Canvas* c);
  void Remove(Canvas* c);
  void Add(Text* t);
  void Remove(Text* t);

 private:
  Engine& _engine;
  MeshLibrary _meshes;
  std::vector<Renderer*> _meshRenderers;
  std::vector<SkinnedMeshRenderer*> _skinned;
  std::vector<TrailRenderer*> _trails;
  std::vector<ParticleSystem*> _particles;
  std::vector<Camera*> _cameras;
  std::vector<Canvas*> _canvases;
  std::vector<Text*> _texts;
  std::weak_ptr<ScreenCapture> _capture;
};

}  // namespace eng
