// The canvas two ways: as the page lays it out (CSS pixels from the page's
// top-left corner, y down) and as the game sees it (drawing-buffer pixels
// from the bottom-left corner, y up). The drawing buffer is the CSS size
// times a pixel ratio (the device's, or less when frames come late), so the
// picture is sharp on phone screens.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

struct PageView {
  double left = 0;  // where the canvas sits on the page
  double top = 0;
  double cssWidth = 1;
  double cssHeight = 1;
  int pixelWidth = 1;
  int pixelHeight = 1;

  static PageView Of(double cssWidth, double cssHeight, double pixelRatio) {
    PageView v;
    v.cssWidth = std::max(cssWidth, 1.0);
    v.cssHeight = std::max(cssHeight, 1.0);
    double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    v.pixelWidth = std::max(1, static_cast<int>(std::lround(v.cssWidth * ratio)));
    v.pixelHeight = std::max(1, static_cast<int>(std::lround(v.cssHeight * ratio)));
    return v;
  }

  // The same canvas placed at `left`, `top` on the page.
  PageView At(double pageLeft, double pageTop) const {
    PageView v = *this;
    v.left = pageLeft;
    v.top = pageTop;
    return v;
  }

  // A point of the page (CSS pixels from the page's top-left corner).
  eng::Vec2 ToScreen(double pageX, double pageY) const {
    double x = pageX - left, y = pageY - top;
    return {static_cast<float>(x * pixelWidth / cssWidth),
            static_cast<float>(pixelHeight - y * pixelHeight / cssHeight)};
  }

  // A screen rectangle as the page places it: left, top, width, height.
  struct Box {
    double left = 0, top = 0, width = 0, height = 0;
  };
  Box ToPage(const eng::Vec2& screenMin, const eng::Vec2& screenMax) const {
    double sx = cssWidth / pixelWidth, sy = cssHeight / pixelHeight;
    return {left + screenMin.x * sx, top + (pixelHeight - screenMax.y) * sy, (screenMax.x - screenMin.x) * sx,
            (screenMax.y - screenMin.y) * sy};
  }
};
