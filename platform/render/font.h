// One TrueType face baked once into a glyph atlas (printable ASCII), with
// the metrics to lay text out: advances, kerning, ascent and descent. Pure
// data that the interface's draw list lays text out with; a backend's
// interface pass turns the atlas into a texture. Baking (Load) goes through
// stb_truetype and is built with the GLES backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Font {
 public:
  static constexpr int FIRST_CHAR = 32;
  static constexpr int CHAR_COUNT = 95;
  // Glyphs are baked this tall; text is drawn from them at any size.
  static constexpr float BAKED_PIXEL_HEIGHT = 48.f;
  static constexpr int ATLAS_WIDTH = 1024;
  static constexpr int ATLAS_HEIGHT = 1024;

  // In baked pixels, y down from the pen on the baseline; atlas
  // coordinates 0..1.
  struct Glyph {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    float advance;
  };

  // Reads and bakes a .ttf file; false with the reason in `error`.
  bool Load(const std::string& path, std::string& error);
  bool loaded() const { return !_atlas.empty(); }

  // Null for characters outside the baked range.
  const Glyph* Find(uint32_t codepoint) const;
  // Extra advance between two characters, in baked pixels.
  float Kerning(uint32_t left, uint32_t right) const;
  float ascent() const { return _ascent; }
  float descent() const { return _descent; }  // negative: below the baseline
  float lineGap() const { return _lineGap; }
  const std::vector<uint8_t>& atlas() const { return _atlas; }

 private:
  std::vector<uint8_t> _atlas;  // one byte of coverage a pixel, ATLAS_WIDTH wide
  std::vector<Glyph> _glyphs;
  std::vector<float> _kerning;  // CHAR_COUNT x CHAR_COUNT
  float _ascent = 0, _descent = 0, _lineGap = 0;
};

// The face the game's text uses, from the system's font folder.
const char* DefaultFontPath();

}  // namespace eng
