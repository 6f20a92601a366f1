/*
 * Turns a font file into one coverage image and tables indexed by character. Load packs the
 * glyphs, converts their boxes and the font's metrics to baked pixels, and fills the atlas member
 * last, so loaded() turns true only after the rest is in place. Find and Kerning then just read
 * the tables, both counting from FIRST_CHAR.
 */
#include "platform/render/gles/font.h"

#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

namespace eng::gles {

namespace {
// Sampling the atlas at other sizes than it was baked at stays smooth when
// every glyph is baked at twice the resolution across and down.
constexpr unsigned OVERSAMPLE = 2;
}  // namespace

const char* DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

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
  // One pixel of padding keeps neighbouring glyphs from bleeding into each other under filtered
  // sampling.
  bool ok = stbtt_PackBegin(&pack, atlas.data(), ATLAS_WIDTH, ATLAS_HEIGHT, 0, 1, nullptr) != 0;
  if (ok) {
    stbtt_PackSetOversampling(&pack, OVERSAMPLE, OVERSAMPLE);
    // Returns zero when some glyph found no room, which fails the whole load before any member is
    // changed.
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
    // The pen starts at 0 and the call moves it on, so x ends up as the advance. The final 0 turns
    // off snapping to whole pixels.
    stbtt_GetPackedQuad(packed.data(), ATLAS_WIDTH, ATLAS_HEIGHT, i, &x, &y, &q, 0);
    _glyphs[static_cast<size_t>(i)] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x};
  }
  // The scale maps ascent minus descent to 48 pixels: with 1900 and -500 font units it is 48 /
  // 2400 = 0.02, giving an ascent of 38 and a descent of -10.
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

const Font::Glyph* Font::Find(uint32_t codepoint) const {
  if (codepoint < FIRST_CHAR || codepoint >= static_cast<uint32_t>(FIRST_CHAR + CHAR_COUNT) || _glyphs.empty())
    return nullptr;
  return &_glyphs[codepoint - FIRST_CHAR];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  if (!Find(left) || !Find(right)) return 0;
  // Row is the left character, column the right: A (65) then V (86) reads 33 * 95 + 54 = 3189.
  return _kerning[(left - FIRST_CHAR) * CHAR_COUNT + (right - FIRST_CHAR)];
}

}  // namespace eng::gles
