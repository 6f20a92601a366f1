/*
 * Draws the chart of a rating in memory and saves it as a PNG. DrawDifficultyChart turns pass
 * rates and level indexes into pixel positions and paints back to front: text and grid, bands,
 * then each persona's lines and markers. Writer looks up glyphs in the font atlas and, like the
 * shapes, ends in Canvas::Blend, which touches one pixel at a time. Once everything is painted,
 * Canvas::Rgba flips the rows for the PNG writer. A build without the GLES renderer gets a second
 * DrawDifficultyChart that just gives the reason and fails.
 */
#include "app/rate_chart.h"

#if TWOTONE_HAS_GLES
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/gles/png_file.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb INK{40, 40, 48};
constexpr Rgb GRID{226, 228, 234};
constexpr Rgb AXIS{150, 152, 160};
// One colour a persona, weakest first; more personas than colours reuse them.
constexpr Rgb PERSONA_COLOURS[] = {{230, 120, 30}, {40, 110, 220}, {30, 160, 90}, {170, 60, 170}, {120, 120, 120}};

// Moves each channel from `a` towards `b` by `t`, which has to stay within 0 to 1 for the result
// to fit a byte. The bytes widen to int first, so a falling channel works too: 255 towards 230 at
// 0.5 is 242.5, rounded to 243.
Rgb Mix(Rgb a, Rgb b, float t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A picture in memory, top row first, that draws in whole pixels and
// blends text and lines by coverage.
class Canvas {
 public:
  Canvas(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w * h), WHITE) {}
  int width() const { return _w; }
  int height() const { return _h; }

  // Pixels outside the picture are dropped here, so the shapes and glyphs above this need no
  // clipping of their own.
  void Blend(int x, int y, Rgb c, float coverage) {
    if (x < 0 || y < 0 || x >= _w || y >= _h || coverage <= 0) return;
    Rgb& p = _px[static_cast<size_t>(y * _w + x)];
    p = Mix(p, c, std::min(1.f, coverage));
  }

  // The corners may come in either order, which the bands rely on. Every pixel the rectangle
  // touches gets the full `alpha`, with no softer edge: 10.2 to 12.5 fills columns 10, 11 and 12.
  void Fill(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1) {
    for (int y = static_cast<int>(std::floor(std::min(y0, y1))); y < static_cast<int>(std::ceil(std::max(y0, y1))); ++y)
      for (int x = static_cast<int>(std::floor(std::min(x0, x1))); x < static_cast<int>(std::ceil(std::max(x0, x1))); ++x)
        Blend(x, y, c, alpha);
  }

  // A line `width` pixels wide, drawn as a run of small discs.
  void Line(float x0, float y0, float x1, float y1, Rgb c, float width = 1) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Two discs per pixel of length leave no gaps. At least one step keeps the division below from
    // being by zero when both ends are the same point, as with an interval of no height.
    const int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, c);
    }
  }

  void Disc(float cx, float cy, float radius, Rgb c) {
    // The box reaches a pixel beyond the radius to take in the soft edge.
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
      for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        // Measured from the pixel's centre, coverage falls from 1 to 0 over one pixel around the
        // rim: with radius 3.5 it is full up to a distance of 3 and gone at 4.
        const float cover = std::clamp(radius + 0.5f - d, 0.f, 1.f);
        Blend(x, y, c, cover);
      }
  }

  // RGBA, bottom row first, as the PNG writer takes it.
  std::vector<uint8_t> Rgba() const {
    std::vector<uint8_t> out(static_cast<size_t>(_w * _h * 4));
    for (int y = 0; y < _h; ++y)
      for (int x = 0; x < _w; ++x) {
        const Rgb& p = _px[static_cast<size_t>(y * _w + x)];
        // Row 0 of the canvas lands in the last row of the output: with a height of 540, y = 0
        // goes to row 539.
        uint8_t* o = &out[static_cast<size_t>(((_h - 1 - y) * _w + x) * 4)];
        o[0] = p.r;
        o[1] = p.g;
        o[2] = p.b;
        o[3] = 255;
      }
    return out;
  }

 private:
  int _w, _h;
  std::vector<Rgb> _px;
};

// Text from the baked atlas, sampled at the size asked for.
class Writer {
 public:
  // Keeps references, so the canvas and the font must outlive the writer.
  Writer(Canvas& canvas, const eng::Font& font) : _canvas(canvas), _font(font) {}

  // Adds up the advances at the baked size and scales once at the end. Characters without a glyph
  // count nothing, just as Text skips them, so aligned text stays in place. The cast keeps bytes
  // above 127 from becoming negative codes.
  float Width(const std::string& text, float size) const {
    float w = 0;
    for (char ch : text)
      if (const auto* g = _font.Find(static_cast<unsigned char>(ch))) w += g->advance;
    return w * size / eng::Font::BAKED_PIXEL_HEIGHT;
  }

  // `align`: 0 left, 0.5 centred, 1 right of x; y is the baseline.
  void Text(const std::string& text, float x, float y, float size, Rgb c, float align = 0) {
    const float scale = size / eng::Font::BAKED_PIXEL_HEIGHT;
    // The start moves left by the aligned share of the width: text 40 pixels wide ends at x with
    // `align` 1 and starts 20 pixels before it with 0.5.
    float pen = x - Width(text, size) * align;
    for (char ch : text) {
      const auto* g = _font.Find(static_cast<unsigned char>(ch));
      if (!g) continue;
      Glyph(*g, pen, y, scale, c);
      pen += g->advance * scale;
    }
  }

 private:
  void Glyph(const eng::Font::Glyph& g, float penX, float baseY, float scale, Rgb c) {
    const float x0 = penX + g.x0 * scale, x1 = penX + g.x1 * scale;
    const float y0 = baseY + g.y0 * scale, y1 = baseY + g.y1 * scale;
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
      for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
        // Maps the pixel's centre to the same relative place in the glyph's rectangle of the
        // atlas.
        const float u = g.u0 + (g.u1 - g.u0) * ((static_cast<float>(x) + 0.5f - x0) / (x1 - x0));
        const float v = g.v0 + (g.v1 - g.v0) * ((static_cast<float>(y) + 0.5f - y0) / (y1 - y0));
        _canvas.Blend(x, y, c, Sample(g, u, v));
      }
  }

  // Bilinear, kept inside the glyph's own texels so a neighbour in the
  // atlas never bleeds in.
  float Sample(const eng::Font::Glyph& g, float u, float v) const {
    const int w = eng::Font::ATLAS_WIDTH, h = eng::Font::ATLAS_HEIGHT;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Texel centres lie at halves, hence the 0.5. The limit of `fw - 2` keeps the `ix + 1` read
    // below inside the atlas, and `fh - 2` does the same for rows.
    const float fx = std::clamp(u * fw - 0.5f, std::max(0.f, g.u0 * fw), std::min(fw - 2, g.u1 * fw - 1));
    const float fy = std::clamp(v * fh - 0.5f, std::max(0.f, g.v0 * fh), std::min(fh - 2, g.v1 * fh - 1));
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    auto at = [&](int x, int y) { return _font.atlas()[static_cast<size_t>(y * w + x)] / 255.f; };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
  }

  Canvas& _canvas;
  const eng::Font& _font;
};

std::string Percent(int p) { return std::to_string(p) + "%"; }

}  // namespace

// Reads the personas from the first level's cells and uses the same index in the other levels, so
// each level must hold the same personas in the same order.
bool DrawDifficultyChart(const Rating& rating, const std::string& path, std::string& why) {
  eng::Font font;
  if (!font.Load(eng::DefaultFontPath(), why)) return false;
  const int levels = static_cast<int>(rating.levels.size());
  if (levels == 0) {
    why = "no levels to draw";
    return false;
  }
  // The plot aims at 900 pixels shared by the levels, within limits: 5 levels would get 180 each
  // and are cut to 90, 20 get 45, and 50 would get 18 and are raised to 26, which makes the
  // picture wider.
  const float slot = std::clamp(900.f / static_cast<float>(levels), 26.f, 90.f);
  const float left = 70, right = 30, top = 100, bottom = 60, plotH = 380;
  const int width = static_cast<int>(left + right + slot * static_cast<float>(levels));
  const int height = static_cast<int>(top + plotH + bottom);
  // With few levels the plot is narrower than the heading and the legend: a single one needs 190
  // pixels, so the canvas is kept at 560 or more.
  Canvas canvas(std::max(width, 560), height);
  Writer text(canvas, font);
  // Pixel rows count downwards, so the share is turned over: 1 is at y 100, 0.5 at 290 and 0 at
  // 480.
  auto yOf = [&](double share) { return top + plotH * static_cast<float>(1 - share); };
  auto xOf = [&](int i) { return left + slot * (static_cast<float>(i) + 0.5f); };

  text.Text("Pass rate per level and persona", left, 30, 20, INK);
  text.Text(std::to_string(rating.seeds) + " rounds each, bars: 95% intervals, shaded: the levels' bands", left, 52, 13,
            AXIS);
  for (int p = 0; p <= 100; p += 10) {
    const float y = yOf(p / 100.0);
    canvas.Line(left, y, left + slot * static_cast<float>(levels), y, p % 50 == 0 ? AXIS : GRID, 1);
    text.Text(Percent(p), left - 8, y + 4, 12, INK, 1);
  }
  // The bands first, under everything else.
  for (int i = 0; i < levels; ++i) {
    const LevelRating& lr = rating.levels[static_cast<size_t>(i)];
    for (size_t k = 0; k < lr.cells.size(); ++k) {
      // A level without a band for this persona simply gets no shading.
      const PassBand* band = lr.level.BandFor(lr.cells[k].persona);
      if (!band) continue;
      const Rgb c = PERSONA_COLOURS[k % std::size(PERSONA_COLOURS)];
      // The low alpha lets bands of several personas show through one another, and 0.42 to either
      // side leaves a gap between neighbouring levels.
      canvas.Fill(xOf(i) - slot * 0.42f, yOf(band->high), xOf(i) + slot * 0.42f, yOf(band->low), c, 0.16f);
    }
    text.Text(std::to_string(lr.level.number), xOf(i), top + plotH + 20, 12, INK, 0.5f);
  }
  text.Text("level", left + slot * static_cast<float>(levels) / 2, top + plotH + 44, 14, INK, 0.5f);
  const size_t personas = rating.levels[0].cells.size();
  for (size_t k = 0; k < personas; ++k) {
    const Rgb c = PERSONA_COLOURS[k % std::size(PERSONA_COLOURS)];
    // Sets the personas side by side around the level's centre so that their bars don't cover each
    // other: three of them in slots of 45 pixels go to -8, 0 and 8.
    const float shift = (static_cast<float>(k) - static_cast<float>(personas - 1) / 2) * std::min(8.f, slot / 5);
    for (int i = 0; i < levels; ++i) {
      const RatingCell& cell = rating.levels[static_cast<size_t>(i)].cells[k];
      const float x = xOf(i) + shift;
      if (i + 1 < levels) {
        const RatingCell& next = rating.levels[static_cast<size_t>(i + 1)].cells[k];
        // The paler link to the next level comes before both levels' markers, so for the same
        // persona it stays beneath them.
        canvas.Line(x, yOf(cell.passRate), xOf(i + 1) + shift, yOf(next.passRate), Mix(c, WHITE, 0.5f), 1.5f);
      }
      canvas.Line(x, yOf(cell.interval.low), x, yOf(cell.interval.high), c, 2);
      canvas.Line(x - 3, yOf(cell.interval.low), x + 3, yOf(cell.interval.low), c, 1.5f);
      canvas.Line(x - 3, yOf(cell.interval.high), x + 3, yOf(cell.interval.high), c, 1.5f);
      canvas.Disc(x, yOf(cell.passRate), 3.5f, c);
    }
    // The legend, in a row above the plot.
    const float lx = left + 8 + 110 * static_cast<float>(k);
    canvas.Disc(lx, top - 20, 4.5f, c);
    text.Text(rating.levels[0].cells[k].persona, lx + 10, top - 15, 13, INK);
  }
  std::vector<uint8_t> rgba = canvas.Rgba();
  if (!eng::gles::WritePng(path, canvas.width(), canvas.height(), rgba.data())) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}

#else

// Same signature as the drawing version, so the caller needs no condition of its own: it prints
// `why` and carries on without a chart.
bool DrawDifficultyChart(const Rating&, const std::string&, std::string& why) {
  why = "this build has no font or PNG writer (it was built without the GLES renderer)";
  return false;
}

#endif
