// Rendering without a window: a surfaceless EGL context, the GLES3
// renderer and a framebuffer to draw into. Headless screenshots, tests and
// benchmarks use it.
#pragma once

#include <memory>
#include <string>

#include "platform/render/gles/egl_context.h"
#include "platform/render/gles/render_target.h"
#include "platform/render/gles/renderer.h"

namespace eng::gles {

class OffscreenRenderer {
 public:
  OffscreenRenderer() = default;
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // False, with the reason, when this machine cannot render offscreen
  // (no context) or the renderer would not start (the context is there).
  bool Open(std::string& error);
  bool hasContext() const { return _context.valid(); }
  // Draws `world` (its main camera, its engine's time) at this size and
  // waits for the drawing to finish; offers the world this renderer's
  // screen capture.
  bool RenderFrame(RenderWorld& world, int width, int height);
  // The last frame's pixels, bottom row first.
  const std::vector<uint8_t>& ReadPixels();
  // Writes the last frame as a PNG.
  bool SavePng(const std::string& path);

  GlesRenderer& renderer() { return *_renderer; }

 private:
  // Members go in reverse order: the buffers before the context that owns them.
  EglContext _context;
  std::unique_ptr<GlesRenderer> _renderer;
  RenderTarget _target;
  std::vector<uint8_t> _pixels;
};

}  // namespace eng::gles
