/*
 * Ties a context, a renderer and a framebuffer together: Open must succeed first, then RenderFrame
 * fills the framebuffer that ReadPixels and SavePng read back.
 */
#include "platform/render/gles/offscreen_renderer.h"

#include "platform/render/gles/png_file.h"

namespace eng::gles {

bool OffscreenRenderer::Open(std::string& error) {
  if (!_context.Create(error)) return false;
  _renderer = std::make_unique<GlesRenderer>();
  if (_renderer->Init(error)) return true;
  _renderer.reset();
  return false;
}

bool OffscreenRenderer::RenderFrame(RenderWorld& world, int width, int height) {
  // The renderer is tested first, because Resize calls GL functions that are loaded only by Open.
  if (!_renderer || !_target.Resize(width, height)) return false;
  _target.Bind();
  _renderer->Render(world, width, height);
  glFinish();
  return true;
}

const std::vector<uint8_t>& OffscreenRenderer::ReadPixels() {
  _target.Bind();
  RenderTarget::ReadPixels(_target.width(), _target.height(), _pixels);
  return _pixels;
}

bool OffscreenRenderer::SavePng(const std::string& path) {
  ReadPixels();
  return WritePng(path, _target.width(), _target.height(), _pixels.data());
}

}  // namespace eng::gles
