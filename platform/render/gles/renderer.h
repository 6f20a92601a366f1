// The GLES3 backend: draws the running scene from its render data (the
// main camera's view of every renderer, particle system and trail, in the
// sky colour and fog of RenderSettings), then every canvas on top. It is
// also the game's screen capture while it lives.
//
// Needs a current OpenGL ES 3 context whose entry points are loaded (see
// gl.h). Drawing a frame allocates nothing once the lists have grown to the
// scene's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gles/font.h"
#include "platform/render/gles/meshes.h"
#include "platform/render/gles/render_target.h"
#include "platform/render/gles/ui_batches.h"
#include "platform/render/gles/ui_pass.h"
#include "platform/render/gles/world_batches.h"
#include "platform/render/gles/world_pass.h"
#include "platform/render/render.h"

namespace eng::gles {

class GlesRenderer : public ScreenCapture {
 public:
  GlesRenderer();
  ~GlesRenderer() override;
  GlesRenderer(const GlesRenderer&) = delete;
  GlesRenderer& operator=(const GlesRenderer&) = delete;

  // Builds the programs, uploads the meshes and bakes the font. Text is
  // left out (and logged once) when the font cannot be read.
  bool Init(std::string& error, const std::string& fontPath = DefaultFontPath());
  // One frame of the current scene into the bound framebuffer.
  void Render(int width, int height);
  // Draws a fresh frame of the screen's size offscreen and writes it as a PNG.
  bool CaptureToFile(const std::string& path) override;
  // Writes what the bound framebuffer holds (after Render) as a PNG.
  bool SaveBoundFramebuffer(int width, int height, const std::string& path);

  // What the last frame drew.
  int lastDrawCalls() const { return _world.drawCalls() + (_ui.quads().empty() ? 0 : 1); }
  int lastInstances() const { return _batches.InstanceCount(); }
  const UiBatches& lastInterface() const { return _ui; }

 private:
  MeshLibrary _meshes;
  Font _font;
  WorldBatches _batches;
  UiBatches _ui;
  WorldPass _world;
  UiPass _interface;
  RenderTarget _capture;
  std::vector<uint8_t> _pixels;
  bool _ready = false;
};

}  // namespace eng::gles
