// The GLES3 backend: draws a render world as a camera sees it at a given
// game time (every renderer, particle system and trail, in the sky colour
// and fog of the world's settings), then the interface the world hands it
// on top, all laid out for the size it is given (or the layout size set
// below); it never asks the input for the screen. It offers the worlds it
// draws a screen capture for as long as it lives.
//
// Needs a current OpenGL ES 3 context whose entry points are loaded (see
// gl.h). Drawing a frame allocates nothing once the lists have grown to the
// world's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/gles/render_target.h"
#include "platform/render/ui_batches.h"
#include "platform/render/gles/ui_pass.h"
#include "platform/render/world_batches.h"
#include "platform/render/gles/world_pass.h"
#include "platform/render/render_world.h"

namespace eng::gles {

class GlesRenderer {
 public:
  GlesRenderer();
  ~GlesRenderer();
  GlesRenderer(const GlesRenderer&) = delete;
  GlesRenderer& operator=(const GlesRenderer&) = delete;

  // Builds the programs and bakes the font. Text is left out (and logged
  // once) when the font cannot be read.
  bool Init(std::string& error, const std::string& fontPath = DefaultFontPath());
  // One frame into the bound framebuffer: `world` seen by `camera` (none
  // draws the sky colour and the screen canvases only) at game time `time`.
  void Render(const RenderWorld& world, const Camera* camera, double time, int width, int height);
  // The same with the world's main camera and its engine's clock; also
  // offers the world this renderer's screen capture (see Attach).
  void Render(RenderWorld& world, int width, int height);
  // The screen the game lays out for, when the framebuffer drawn into is of
  // another size (a replay, recorded on another screen, shown in a window):
  // the picture is that screen's, stretched to the framebuffer. 0 x 0: the
  // framebuffer's own size (the default).
  void SetLayoutSize(int width, int height) {
    _layoutWidth = width;
    _layoutHeight = height;
  }
  // Offers `world` this renderer's screen capture, for as long as it lives.
  void Attach(RenderWorld& world) { world.SetScreenCapture(_captureHook); }
  // Draws a fresh frame of `world`, `width` x `height` pixels, offscreen and writes it as a PNG.
  bool CaptureToFile(const RenderWorld& world, int width, int height, const std::string& path);
  // Writes what the bound framebuffer holds (after Render) as a PNG.
  bool SaveBoundFramebuffer(int width, int height, const std::string& path);

  // What the last frame drew.
  int lastDrawCalls() const { return _world.drawCalls() + (_ui.quads().empty() ? 0 : 1); }
  int lastInstances() const { return _batches.InstanceCount() + _batches.skinned().InstanceCount(); }
  const UiBatches& lastInterface() const { return _ui; }

 private:
  struct Capture;

  Font _font;
  WorldBatches _batches;
  UiBatches _ui;
  WorldPass _world;
  UiPass _interface;
  RenderTarget _capture;
  std::vector<uint8_t> _pixels;
  // What the worlds hold: it expires with this renderer.
  std::shared_ptr<ScreenCapture> _captureHook;
  bool _ready = false;
  int _layoutWidth = 0, _layoutHeight = 0;
};

}  // namespace eng::gles
