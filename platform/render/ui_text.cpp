/*
 * Lays out a string in two stages and pushes one quad for each visible letter. The first stage
 * cuts the text into at most eight lines, measuring widths from glyph advances and kerning; the
 * second centres the block of lines in the box and walks each line again to place its letters.
 * Both stages decode with NextChar and step by the same `advance`, so the measured widths match
 * what is drawn.
 */
#include "platform/render/ui_batches.h"

#include <algorithm>

namespace eng {

namespace {

// Letters get a soft shadow so white text reads on a pale sky.
constexpr float SHADOW_OFFSET = 0.05f;  // of the font size
constexpr float SHADOW_ALPHA = 0.35f;
constexpr int MAX_LINES = 8;

// The next character of UTF-8 text; anything malformed reads as '?'.
uint32_t NextChar(std::string_view s, size_t& i) {
  auto byte = static_cast<unsigned char>(s[i++]);
  if (byte < 0x80) return byte;
  // The lead byte tells how many bytes follow, and the mask below strips its length bits: C3 A9
  // gives 3, then (3 << 6) | 0x29 = 0xE9.
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  uint32_t cp = byte & (0x3Fu >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  // A byte from 0x80 to 0xBF cannot start a character, so it has no extra bytes and lands here as
  // '?'.
  return extra ? cp : '?';
}

}  // namespace

void UiBatches::AddText(std::string_view str, const Color& c, TextAlign align, Vec2 min, Vec2 max, float pixelSize,
                        bool wrap) {
  if (!_font || !_font->loaded() || pixelSize < 1 || str.empty()) return;
  if (c.a <= 0.004f) return;
  const Font& f = *_font;
  const float s = pixelSize / Font::BAKED_PIXEL_HEIGHT;
  auto advance = [&](uint32_t ch, uint32_t next) {
    const Font::Glyph* g = f.Find(ch);
    // A character the font lacks takes no width, and the drawing loop skips it too.
    return g ? (g->advance + f.Kerning(ch, next)) * s : 0.f;
  };

  // Lines end at a newline, or at the last space before the box's edge.
  struct Line {
    size_t begin, end;
    float width;
  };
  Line lines[MAX_LINES];
  int count = 0;
  const float maxWidth = wrap && max.x > min.x ? max.x - min.x : 1e9f;
  size_t begin = 0, lastSpace = std::string_view::npos;
  float width = 0, widthAtSpace = 0;
  // Running to i == size lets the end of the text close the last line; a trailing newline
  // therefore adds an empty line.
  for (size_t i = 0; i <= str.size() && count < MAX_LINES;) {
    if (i == str.size() || str[i] == '\n') {
      lines[count++] = {begin, i, width};
      begin = ++i;
      width = 0;
      lastSpace = std::string_view::npos;
      continue;
    }
    size_t at = i;
    uint32_t ch = NextChar(str, i);
    size_t peek = i;
    uint32_t next = i < str.size() ? NextChar(str, peek) : 0;
    if (ch == ' ') {
      lastSpace = at;
      // The width is taken before the space is added, so a line broken here is aligned without it.
      widthAtSpace = width;
    }
    width += advance(ch, next);
    // A space that opens the line is no break point, as it would leave an empty line; a word with
    // no space before it runs past the edge.
    if (width > maxWidth && lastSpace != std::string_view::npos && lastSpace > begin) {
      lines[count++] = {begin, lastSpace, widthAtSpace};
      // Goes back to measure the carried word afresh. With letters and spaces 10 wide and a box of
      // 35, "ab cd" overflows at 'c' (40), so the line is "ab", 20 wide, and reading resumes at
      // 'c'.
      i = begin = lastSpace + 1;
      width = 0;
      lastSpace = std::string_view::npos;
    }
  }

  const float lineHeight = (f.ascent() - f.descent() + f.lineGap()) * s;
  const float blockHeight = lineHeight * static_cast<float>(count - 1) + (f.ascent() - f.descent()) * s;
  const Vec2 center = (min + max) * 0.5f;
  // Screen y grows upward, so the first baseline lies one ascent below the top of the block.
  const float firstBaseline = center.y + blockHeight * 0.5f - f.ascent() * s;
  const Color shadow{0, 0, 0, c.a * SHADOW_ALPHA};
  const Vec2 shadowShift{pixelSize * SHADOW_OFFSET, -pixelSize * SHADOW_OFFSET};
  // All the shadows go in before any letter, so no shadow covers a neighbouring letter.
  for (int pass = 0; pass < 2; ++pass) {
    for (int l = 0; l < count; ++l) {
      float x = align == TextAlign::Left    ? min.x
                : align == TextAlign::Right ? max.x - lines[l].width
                                            : center.x - lines[l].width * 0.5f;
      float baseline = firstBaseline - lineHeight * static_cast<float>(l);
      for (size_t i = lines[l].begin; i < lines[l].end;) {
        uint32_t ch = NextChar(str, i);
        size_t peek = i;
        uint32_t next = i < lines[l].end ? NextChar(str, peek) : 0;
        const Font::Glyph* g = f.Find(ch);
        if (g && ch != ' ' && g->x1 > g->x0) {
          // Glyph offsets count downward from the baseline while the screen counts upward, hence
          // the minus.
          Vec2 mid{x + (g->x0 + g->x1) * 0.5f * s, baseline - (g->y0 + g->y1) * 0.5f * s};
          Vec2 half{(g->x1 - g->x0) * 0.5f * s, (g->y1 - g->y0) * 0.5f * s};
          UiQuad& q = pass == 0 ? Push(UiShape::Glyph, mid + shadowShift, half, shadow) : Push(UiShape::Glyph, mid, half, c);
          // Bottom-left, then top-right corner of the glyph in the atlas.
          q.params[0] = g->u0;
          q.params[1] = g->v1;
          q.params[2] = g->u1;
          q.params[3] = g->v0;
        }
        x += advance(ch, next);
      }
    }
  }
}

}  // namespace eng
