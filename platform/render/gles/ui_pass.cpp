/*
 * Draws the collected interface quads in a single instanced call, each quad one instance of a
 * shared four-corner strip. Init builds the program, the vertex layout and the font texture, and
 * must succeed before Draw. The vertex shader places and turns the quad; the fragment shader picks
 * a formula by `kind` and turns it into coverage that scales the colour's alpha. Its numbers must
 * match UiShape, and a number without a branch fills the whole quad, as Rect does.
 */
#include "platform/render/gles/ui_pass.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/gles/shader.h"

namespace eng::gles {

namespace {

// A corner is half a unit from the middle, so times 2 and the half size it lands on the quad's
// edge: corner (0.5, -0.5) with half (50, 10) gives (50, -10). Only the position is turned by the
// angle; vLocal stays unturned, so the fragment shader measures shapes along their own axes.
// Dividing by uScreen maps pixel 0 to -1 and the far edge to 1, with y upward as in the quads.
const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iParams;
layout(location = 4) in vec4 iShape;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
flat out vec4 vShape;
flat out vec2 vHalf;
void main() {
  vec2 local = aCorner * 2.0 * iRect.zw;
  float c = cos(iShape.y), s = sin(iShape.y);
  vec2 p = iRect.xy + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  vLocal = local;
  vUv = mix(iParams.xy, iParams.zw, aCorner + 0.5);
  vColor = iColor;
  vParams = iParams;
  vShape = iShape;
  vHalf = iRect.zw;
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are distances in pixels (negative inside), turned into coverage
// over about one pixel so edges stay smooth.
const char* FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
flat in vec4 vShape;
flat in vec2 vHalf;
uniform sampler2D uFont;
out vec4 outColor;
float Cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }
float RoundBox(vec2 p, vec2 size, float r) {
  r = min(r, min(size.x, size.y));
  vec2 q = abs(p) - size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  if (gl_FragCoord.x > vShape.z) discard;
  int kind = int(vShape.x + 0.5);
  float a = 1.0;
  if (kind == 1) {
    a = Cover(RoundBox(vLocal, vHalf, vParams.x));
  } else if (kind == 2) {
    a = texture(uFont, vUv).r;
  } else if (kind == 3) {
    float radius = min(vHalf.x, vHalf.y) - vParams.x * 0.5;
    float d = abs(length(vLocal) - radius) - vParams.x * 0.5;
    a = Cover(d) * step(abs(atan(vLocal.y, vLocal.x)), vParams.y);
  } else if (kind == 4) {
    float across = 0.3 + 0.7 * (vLocal.x / vHalf.x * 0.5 + 0.5);
    a = Cover((abs(vLocal.y) - across * vHalf.y));
  } else if (kind == 5) {
    float d = RoundBox(vLocal, vHalf, vParams.x);
    a = Cover(abs(d + vParams.y * 0.5) - vParams.y * 0.5);
  } else if (kind == 6) {
    float k = max(1.0 - dot(vLocal / vHalf, vLocal / vHalf), 0.0);
    a = k * k;
  } else if (kind == 7) {
    vec2 q = vLocal / vHalf;
    float r = length(q);
    float f = 0.5 + 0.5 * cos(5.0 * (atan(q.y, q.x) - 1.5708));
    float edge = 0.42 + 0.58 * f * f;
    a = clamp((edge - r) * min(vHalf.x, vHalf.y), 0.0, 1.0);
  } else if (kind == 8) {
    vec2 q = vLocal / vHalf;
    a = (0.5 + 0.5 * cos(12.0 * atan(q.y, q.x))) * max(1.0 - length(q), 0.0);
  }
  if (a <= 0.0) discard;
  outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace

UiPass::~UiPass() {
  // The program comes first in Init, so without one no other object exists. The font texture is
  // tested apart because it is made only for a loaded font.
  if (!_program) return;
  glDeleteProgram(_program);
  glDeleteVertexArrays(1, &_vao);
  GLuint buffers[] = {_cornerBuffer, _quadBuffer};
  glDeleteBuffers(2, buffers);
  if (_fontTexture) glDeleteTextures(1, &_fontTexture);
}

bool UiPass::Init(const Font& font, std::string& error) {
  _program = BuildProgram(VERTEX_SHADER, FRAGMENT_SHADER, error);
  if (!_program) return false;
  _screen = glGetUniformLocation(_program, "uScreen");
  _font = glGetUniformLocation(_program, "uFont");

  glGenVertexArrays(1, &_vao);
  glBindVertexArray(_vao);
  // Bottom left, bottom right, top left, top right: the order a triangle strip needs to cover the
  // square with two triangles.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &_cornerBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _cornerBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &_quadBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _quadBuffer);
  auto stride = static_cast<GLsizei>(sizeof(UiQuad));
  // Each attribute reads four floats from its offset and so spans neighbouring fields: center with
  // half, color, params, and kind with angle, clipX and unused. The offsets are 0, 16, 32 and 48
  // in a 64-byte quad, so reordering UiQuad's fields breaks the shader's input.
  const size_t offsets[] = {offsetof(UiQuad, center), offsetof(UiQuad, color), offsetof(UiQuad, params),
                            offsetof(UiQuad, kind)};
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(1 + i);
    glVertexAttribDivisor(1 + i, 1);
    glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[i]));
  }
  glBindVertexArray(0);

  // The atlas is copied once, here, so the font must be loaded before Init; otherwise _fontTexture
  // stays 0 and the other shapes still draw.
  if (font.loaded()) {
    glGenTextures(1, &_fontTexture);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    // Atlas rows are tightly packed single bytes, while the default alignment of 4 would expect
    // padding after a width that isn't a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::ATLAS_WIDTH, Font::ATLAS_HEIGHT, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlas().data());
    // Must follow the upload of level 0, which it shrinks from; the minifying filter below needs
    // the full chain.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  return true;
}

// Width and height must be in the same pixels the quads were laid out in. With no quads it returns
// before touching any GL state.
void UiPass::Draw(const UiBatches& batches, int width, int height) {
  const auto& quads = batches.quads();
  if (quads.empty()) return;
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _quadBuffer);
  // Capacity counts quads and at least doubles: from 100, a need of 120 makes room for 200, a need
  // of 500 for 500.
  if (quads.size() > _capacity) {
    _capacity = std::max(quads.size(), _capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * sizeof(UiQuad)), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads.size() * sizeof(UiQuad)), quads.data());
  glUseProgram(_program);
  glUniform2f(_screen, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _fontTexture);
  glUniform1i(_font, 0);
  // Without a depth test the list order alone decides what covers what. With culling on, a quad
  // mirrored by a negative half width would vanish.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 =
  // 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
  // Only blending is switched back; depth test and culling stay off, so a pass that needs them
  // must enable them itself.
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
}

}  // namespace eng::gles
