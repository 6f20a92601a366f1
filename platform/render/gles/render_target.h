// An offscreen framebuffer: 8-bit RGBA colour and a depth-stencil buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/gles/gl.h"

namespace eng::gles {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Makes the buffers this size (kept when it already is); false when the
  // driver refuses the framebuffer.
  bool Resize(int width, int height);
  void Bind() const;
  // The bound framebuffer's pixels, bottom row first, into a reused buffer.
  static void ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

  int width() const { return _width; }
  int height() const { return _height; }

 private:
  void Release();

  GLuint _framebuffer = 0, _color = 0, _depth = 0;
  int _width = 0, _height = 0;
};

}  // namespace eng::gles
