// Quoting outside text in a message: a file name, a token of a script, a
// value of content. Whatever the text holds (50 MB on one line, raw bytes),
// the message stays one short, printable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// At most `maxChars` characters of `text`, then "..." when it was longer.
// Control bytes and bytes that are not UTF-8 come out as \xNN; valid UTF-8
// (a Chinese name, say) stays as it is.
std::string Excerpt(std::string_view text, size_t maxChars = 40);

}  // namespace eng
