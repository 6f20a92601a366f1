/*
 * Owns a framebuffer with two renderbuffers and rebuilds all three when the size changes. Resize
 * may or may not leave it bound, so callers use Bind before drawing or reading.
 */
#include "platform/render/gles/render_target.h"

namespace eng::gles {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
  if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
  GLuint buffers[] = {_color, _depth};
  // One call covers both names, as GL ignores a zero.
  if (_color || _depth) glDeleteRenderbuffers(2, buffers);
  _framebuffer = _color = _depth = 0;
  _width = _height = 0;
}

bool RenderTarget::Resize(int width, int height) {
  if (_framebuffer && width == _width && height == _height) return true;
  // The old buffers go before the new size is checked, so a refused size leaves the target empty.
  Release();
  if (width <= 0 || height <= 0) return false;
  glGenFramebuffers(1, &_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  GLuint buffers[2];
  glGenRenderbuffers(2, buffers);
  _color = buffers[0];
  _depth = buffers[1];
  glBindRenderbuffer(GL_RENDERBUFFER, _color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // Completeness can be judged only with both attachments in place.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    return false;
  }
  // Recorded last, so the shortcut at the top only ever matches a framebuffer that was complete.
  _width = width;
  _height = height;
  return true;
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer); }

void RenderTarget::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace eng::gles
