// The browser's drawing-buffer ratio: sharp where frames keep up, lower
// (never below one pixel per CSS pixel) where they come late, and never
// lowered by a hidden tab's one long gap.
#include "app/render_scale.h"

#include <gtest/gtest.h>

namespace {

// Feeds `frames` intervals of `ms` and returns how often the ratio changed.
int Feed(RenderScale& s, double ms, int frames) {
  int changes = 0;
  for (int i = 0; i < frames; ++i) changes += s.AddFrame(ms) ? 1 : 0;
  return changes;
}

TEST(RenderScale, StartsAtTheDeviceRatioCappedAtTwo) {
  EXPECT_DOUBLE_EQ(RenderScale(3).ratio(), 2.0);
  EXPECT_DOUBLE_EQ(RenderScale(1.5).ratio(), 1.5);
  EXPECT_DOUBLE_EQ(RenderScale(0).ratio(), 1.0);  // a browser that reports none
  EXPECT_DOUBLE_EQ(RenderScale(3, 3).ratio(), 3.0);  // asked for by the page
}

TEST(RenderScale, FramesOnTimeKeepTheRatio) {
  RenderScale s(3);
  EXPECT_EQ(Feed(s, 16.7, 600), 0);
  EXPECT_DOUBLE_EQ(s.ratio(), 2.0);
}

TEST(RenderScale, LateFramesStepDownToOneAndStop) {
  RenderScale s(3);
  EXPECT_GE(Feed(s, 25, 65), 1);
  EXPECT_DOUBLE_EQ(s.ratio(), 1.5);
  Feed(s, 25, 1000);
  EXPECT_DOUBLE_EQ(s.ratio(), 1.0);
  EXPECT_EQ(Feed(s, 25, 200), 0);
}

TEST(RenderScale, OneLongGapIsNotDrawingCost) {
  RenderScale s(2);
  for (int i = 0; i < 100; ++i) {
    s.AddFrame(16.7);
    if (i % 30 == 0) s.AddFrame(2000);  // the tab was hidden
  }
  EXPECT_DOUBLE_EQ(s.ratio(), 2.0);
}

TEST(RenderScale, AFixedRatioNeverMoves) {
  RenderScale s(3, 3);
  EXPECT_EQ(Feed(s, 40, 500), 0);
  EXPECT_DOUBLE_EQ(s.ratio(), 3.0);
}

}  // namespace
