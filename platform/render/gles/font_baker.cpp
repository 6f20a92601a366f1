// Baking a font's atlas with stb_truetype, built with the GLES backend where
// the stb headers are (the atlas is what the interface pass uploads).
#include "platform/render/font.h"

#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

namespace eng {

namespace {
// Sampling the atlas at other sizes than it was baked at stays smooth when
// every glyph is baked at twice the resolution across and down.
constexpr unsigned OVERSAMPLE = 2;
}  // namespace

bool Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read font " + path;
    return false;
  }
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    error = "not a TrueType font: " + path;
    return false;
  }

  std::vector<uint8_t> atlas(static_cast<size_t>(ATLAS_WIDTH * ATLAS_HEIGHT));
  std::vector<stbtt_packedchar> packed(CHAR_COUNT);
  stbtt_pack_context pack;
  bool ok = stbtt_PackBegin(&pack, atlas.data(), ATLAS_WIDTH, ATLAS_HEIGHT, 0, 1, nullptr) != 0;
  if (ok) {
    stbtt_PackSetOversampling(&pack, OVERSAMPLE, OVERSAMPLE);
    ok = stbtt_PackFontRange(&pack, ttf.data(), 0, BAKED_PIXEL_HEIGHT, FIRST_CHAR, CHAR_COUNT, packed.data()) != 0;
    stbtt_PackEnd(&pack);
  }
  if (!ok) {
    error = "font atlas too small for " + path;
    return false;
  }

  _glyphs.resize(CHAR_COUNT);
  for (int i = 0; i < CHAR_COUNT; ++i) {
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(packed.data(), ATLAS_WIDTH, ATLAS_HEIGHT, i, &x, &y, &q, 0);
    _glyphs[static_cast<size_t>(i)] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x};
  }
  float scale = stbtt_ScaleForPixelHeight(&info, BAKED_PIXEL_HEIGHT);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  _ascent = static_cast<float>(ascent) * scale;
  _descent = static_cast<float>(descent) * scale;
  _lineGap = static_cast<float>(gap) * scale;
  _kerning.assign(static_cast<size_t>(CHAR_COUNT * CHAR_COUNT), 0.f);
  for (int a = 0; a < CHAR_COUNT; ++a)
    for (int b = 0; b < CHAR_COUNT; ++b)
      _kerning[static_cast<size_t>(a * CHAR_COUNT + b)] =
          static_cast<float>(stbtt_GetCodepointKernAdvance(&info, a + FIRST_CHAR, b + FIRST_CHAR)) * scale;
  _atlas = std::move(atlas);
  return true;
}

}  // namespace eng
