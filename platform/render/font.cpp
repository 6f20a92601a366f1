/*
 * Looks up baked glyphs and kerning by character; both tables start at FIRST_CHAR, so an index is
 * the codepoint's distance from it.
 */
#include "platform/render/font.h"

namespace eng {

const char* DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

const Font::Glyph* Font::Find(uint32_t codepoint) const {
  if (codepoint < FIRST_CHAR || codepoint >= static_cast<uint32_t>(FIRST_CHAR + CHAR_COUNT) || _glyphs.empty())
    return nullptr;
  return &_glyphs[codepoint - FIRST_CHAR];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  // Find also fails before a font is loaded, so the empty table is not indexed.
  if (!Find(left) || !Find(right)) return 0;
  return _kerning[(left - FIRST_CHAR) * CHAR_COUNT + (right - FIRST_CHAR)];
}

}  // namespace eng
