/*
 * Copies printable ASCII and the sequences Utf8Length accepts, escapes other bytes one at a time,
 * and stops at the limit, so a huge text costs no more than a short one.
 */
#include "platform/core/excerpt.h"

namespace eng {

namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the text counts as invalid, which also keeps s[i + k] in
  // range.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

void AppendHex(std::string& out, unsigned char byte) {
  static const char DIGITS[] = "0123456789abcdef";
  out += "\\x";
  out += DIGITS[byte >> 4];
  out += DIGITS[byte & 15];
}

}  // namespace

std::string Excerpt(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  size_t i = 0;
  while (i < text.size() && chars < maxChars) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++i;
    } else if (size_t n = byte >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      AppendHex(out, byte);
      ++i;
    }
    // An escape counts as one character, so 40 control bytes come out as 160.
    ++chars;
  }
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace eng
