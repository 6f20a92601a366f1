// Replays travel in web addresses and page storage as base64url text.
#include "app/base64url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks Base64UrlEncode and Base64UrlDecode against fixed texts and against each other, then what
// the decoder refuses: malformed text, and text that decodes to more bytes than the limit given.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64Url, BytesComeBackAndTheTextIsTheStandardAlphabetsWithoutPadding) {
  // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, the two places where this
  // alphabet has - and _.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{}, ""},
      {Bytes("f"), "Zg"},
      {Bytes("fo"), "Zm8"},
      {Bytes("foo"), "Zm9v"},
      {Bytes("foob"), "Zm9vYg"},
      {{0xfb, 0xff, 0xbf}, "-_-_"},
      {{0x00, 0x10, 0x83, 0x10, 0x51, 0x87}, "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64UrlEncode(c.bytes), c.text);
    std::vector<uint8_t> back;
    EXPECT_TRUE(Base64UrlDecode(c.text, back, 100)) << c.text;
    EXPECT_EQ(back, c.bytes) << c.text;
  }
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> back;
  ASSERT_TRUE(Base64UrlDecode(Base64UrlEncode(all), back, 256));
  EXPECT_EQ(back, all);
}

TEST(Base64Url, TextThatIsNotBase64UrlOrTooLongIsRefused) {
  // Starts filled so that a refusal which clears or partly writes it shows. "Zh" is refused for
  // its last four bits, 0001, where "Zg" has zeros.
  std::vector<uint8_t> out{1, 2, 3};
  // Another alphabet's characters, padding, a lone last character, stray bits, spaces.
  for (const char* bad : {"Zm9v+", "Zm9v/", "Zm9v=", "Z", "Zh", "Zm9 v", "Zm9v\n"})
    EXPECT_FALSE(Base64UrlDecode(bad, out, 100)) << bad;
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << "a refusal leaves the output alone";
  EXPECT_FALSE(Base64UrlDecode("Zm9vYmFy", out, 5)) << "six bytes where five may be";
  EXPECT_TRUE(Base64UrlDecode("Zm9vYmFy", out, 6));
}

}  // namespace
