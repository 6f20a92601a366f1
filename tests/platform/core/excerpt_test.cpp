// Quoting outside text in a message: short, one line, printable.
#include "platform/core/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that quoted text is cut at a character limit and marked with dots, that unprintable bytes
// come out as \x and two hex digits, and that UTF-8 characters stay whole.
TEST(Excerpt, KeepsShortTextAndCutsLongText) {
  EXPECT_EQ(eng::Excerpt("Person"), "Person");
  EXPECT_EQ(eng::Excerpt(std::string(50u << 20, 'a'), 5), "aaaaa...");
  // Text exactly as long as the limit gets no dots.
  EXPECT_EQ(eng::Excerpt("abcde", 5), "abcde");
}

TEST(Excerpt, ShowsBytesThatAreNotPrintableAsHex) {
  EXPECT_EQ(eng::Excerpt(std::string("a\0b\nc\x7f", 6)), "a\\x00b\\x0ac\\x7f");
  EXPECT_EQ(eng::Excerpt("\xff\xfe"), "\\xff\\xfe");
  EXPECT_EQ(eng::Excerpt("\xe5\x88"), "\\xe5\\x88") << "a cut UTF-8 sequence is not one";
}

TEST(Excerpt, KeepsUtf8AndCountsItByCharacter) {
  EXPECT_EQ(eng::Excerpt("到达目标"), "到达目标");
  EXPECT_EQ(eng::Excerpt("到达目标", 2), "到达...");
}

}  // namespace
