// A tap lands where the finger was only if the page's CSS pixels map onto
// the game's bottom-up drawing-buffer pixels exactly, at any pixel ratio.
#include "app/page_view.h"

#include <gtest/gtest.h>

namespace {

TEST(PageView, PagePointsBecomeBottomUpScreenPixels) {
  struct Case {
    const char* name;
    double cssW, cssH, ratio, x, y;
    float screenX, screenY;
  };
  const Case cases[] = {
      {"phone, top-left corner", 390, 844, 3, 0, 0, 0, 2532},
      {"phone, bottom-right corner", 390, 844, 3, 390, 844, 1170, 0},
      {"phone, centre", 390, 844, 3, 195, 422, 585, 1266},
      {"no ratio reported counts as 1", 360, 640, 0, 10, 40, 10, 600},
      {"fractional ratio", 400, 800, 1.5, 100, 200, 150, 900},
  };
  for (const Case& c : cases) {
    PageView v = PageView::Of(c.cssW, c.cssH, c.ratio);
    eng::Vec2 p = v.ToScreen(c.x, c.y);
    EXPECT_FLOAT_EQ(p.x, c.screenX) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.screenY) << c.name;
  }
}

TEST(PageView, DrawingBufferIsTheCssSizeTimesTheRatioAndNeverEmpty) {
  PageView phone = PageView::Of(390, 844, 3);
  EXPECT_EQ(phone.pixelWidth, 1170);
  EXPECT_EQ(phone.pixelHeight, 2532);
  PageView hidden = PageView::Of(0, 0, 2);
  EXPECT_EQ(hidden.pixelWidth, 2);
  EXPECT_EQ(hidden.pixelHeight, 2);
}

TEST(PageView, ScreenRectanglesGoBackToTheirPagePlace) {
  PageView v = PageView::Of(390, 844, 3);
  // A button 240 pixels wide in the top-left corner of the screen.
  PageView::Box b = v.ToPage({30, 2292}, {270, 2532});
  EXPECT_DOUBLE_EQ(b.left, 10);
  EXPECT_DOUBLE_EQ(b.top, 0);
  EXPECT_DOUBLE_EQ(b.width, 80);
  EXPECT_DOUBLE_EQ(b.height, 80);
  eng::Vec2 centre = v.ToScreen(b.left + b.width / 2, b.top + b.height / 2);
  EXPECT_FLOAT_EQ(centre.x, 150);
  EXPECT_FLOAT_EQ(centre.y, 2412);
}

// A canvas that does not start at the page's corner: a portrait column in a
// landscape window, or on a tablet. A tap on a reported centre must land there.
TEST(PageView, AnOffsetCanvasReportsAndTakesPagePoints) {
  struct Case {
    const char* name;
    double left, top, cssW, cssH, ratio;
  };
  const Case cases[] = {
      {"column in a landscape window", 312, 0, 219.4, 390, 3},
      {"tablet column", 96, 0, 576, 1024, 2},
      {"below a notch", 0, 47, 390, 763, 3},
  };
  for (const Case& c : cases) {
    PageView v = PageView::Of(c.cssW, c.cssH, c.ratio).At(c.left, c.top);
    eng::Vec2 lo{10, 20}, hi{110, 220};
    PageView::Box b = v.ToPage(lo, hi);
    EXPECT_GE(b.left, c.left) << c.name;
    EXPECT_GE(b.top, c.top) << c.name;
    eng::Vec2 centre = v.ToScreen(b.left + b.width / 2, b.top + b.height / 2);
    EXPECT_NEAR(centre.x, 60, 1e-3) << c.name;
    EXPECT_NEAR(centre.y, 120, 1e-3) << c.name;
    eng::Vec2 corner = v.ToScreen(c.left, c.top);
    EXPECT_NEAR(corner.x, 0, 1e-3) << c.name;
    EXPECT_NEAR(corner.y, v.pixelHeight, 1e-3) << c.name;
  }
}

}  // namespace
