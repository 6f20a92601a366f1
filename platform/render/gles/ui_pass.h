// Draws the interface quads over the 3D scene: flat and rounded shapes,
// icon pieces and letters from the font atlas, blended in list order.
#pragma once

#include <string>

#include "platform/render/font.h"
#include "platform/render/gles/gl.h"
#include "platform/render/ui_batches.h"

namespace eng::gles {

class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // Builds the program and uploads the font atlas (if the font is loaded).
  bool Init(const Font& font, std::string& error);
  void Draw(const UiBatches& batches, int width, int height);

 private:
  GLuint _program = 0;
  GLuint _vao = 0, _cornerBuffer = 0, _quadBuffer = 0, _fontTexture = 0;
  size_t _capacity = 0;  // in quads
  GLint _screen = -1, _font = -1;
};

}  // namespace eng::gles
