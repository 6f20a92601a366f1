// The browser build writes float log lines through printf; they must read
// exactly as the desktop's to_chars text, or logs of the two builds differ.
#include "platform/core/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

std::string ToChars(float v) {
  char text[64];
  char* end = std::to_chars(text, text + sizeof(text), v).ptr;
  return std::string(text, end);
}

TEST(FloatText, PrintfTextMatchesToCharsForEveryKindOfFloat) {
  char buffer[64];
  for (float v : {0.f, -0.f, 100.f, 50.f, 0.5f, 1e-5f, 12.345f, 99.99999f, 1e-30f, 3e20f, -2.5f, 0.1f, 1e-45f, 3.4e38f})
    EXPECT_EQ(eng::PrintfShortestFloatText(v, buffer), ToChars(v)) << v;

  std::mt19937 random(7);
  std::uniform_real_distribution<float> draws(0.f, 100.f);  // the troop colour draw's range
  std::uniform_int_distribution<uint32_t> bits;
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    float draw = draws(random);
    uint32_t b = bits(random);
    float any;
    std::memcpy(&any, &b, sizeof any);
    for (float v : {draw, any})
      if (std::isfinite(v) && eng::PrintfShortestFloatText(v, buffer) != ToChars(v) && ++mismatches < 5)
        ADD_FAILURE() << ToChars(v) << " printed as " << eng::PrintfShortestFloatText(v, buffer);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
