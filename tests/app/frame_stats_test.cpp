/*
 * Feeds known frame times to FrameStats and checks the figures it derives and the line it prints.
 */
#include "app/frame_stats.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameStats, GivesTheMeanTheNinetyNinthPercentileAndTheWorstFrame) {
  FrameStats stats;
  for (int i = 0; i < 990; ++i) stats.Add(0.016);
  for (int i = 0; i < 9; ++i) stats.Add(0.020);
  stats.Add(0.050);
  EXPECT_EQ(stats.Count(), 1000);
  EXPECT_NEAR(stats.MeanSeconds(), (990 * 0.016 + 9 * 0.020 + 0.050) / 1000, 1e-12);
  // The 990th of 1000 frames took 16 ms; percentiles give the upper edge of a 0.1 ms step, hence
  // 16.1. Asking for 1.0 gives the worst frame itself.
  EXPECT_NEAR(stats.PercentileSeconds(0.99), 0.0161, 1e-9) << "990 of 1000 frames took 16 ms";
  EXPECT_NEAR(stats.PercentileSeconds(0.999), 0.0201, 1e-9);
  EXPECT_DOUBLE_EQ(stats.PercentileSeconds(1.0), 0.050);
  EXPECT_DOUBLE_EQ(stats.WorstSeconds(), 0.050);
  EXPECT_EQ(stats.Line("window frame times"),
            "window frame times: frames 1000, mean 16.1 ms, 99th percentile 16.1 ms, worst 50.0 ms");
}

TEST(FrameStats, SlowOddAndMissingFramesStayInRange) {
  FrameStats none;
  EXPECT_EQ(none.PercentileSeconds(0.99), 0);
  EXPECT_EQ(none.MeanSeconds(), 0);

  FrameStats odd;
  odd.Add(5.0);   // past the histogram's last step
  odd.Add(-1.0);  // a clock that went back
  EXPECT_EQ(odd.Count(), 2);
  EXPECT_DOUBLE_EQ(odd.WorstSeconds(), 5.0);
  EXPECT_DOUBLE_EQ(odd.PercentileSeconds(1.0), 5.0);
  // The lower of the two frames, at -1.0, counts in the first step, whose upper edge is 0.1 ms.
  EXPECT_DOUBLE_EQ(odd.PercentileSeconds(0.5), 1e-4);
}

}  // namespace
