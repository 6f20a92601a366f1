// The shortest text that reads back as the same float ("37.5", "1e-05"), as
// std::to_chars writes it. Standard libraries without floating-point
// to_chars (the browser build's) get the same text from printf.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace eng {

// The printf way: the fewest digits that read back exactly, plain unless
// scientific is shorter. Writes into `buffer` and returns the text.
template <size_t N>
std::string_view PrintfShortestFloatText(float value, char (&buffer)[N]) {
  static_assert(N >= 64, "room for any plain float");
  auto fewestDigits = [value](const char* format, int most, char (&out)[N]) {
    int length = 0;
    for (int precision = 0; precision <= most; ++precision) {
      length = std::snprintf(out, N, format, precision, static_cast<double>(value));
      if (length < static_cast<int>(N) && std::strtof(out, nullptr) == value) return length;
    }
    return static_cast<int>(N);  // not readable back within the room
  };
  char plain[N];
  int plainLength = fewestDigits("%.*f", static_cast<int>(N) - 16, plain);
  int scientificLength = fewestDigits("%.*e", 9, buffer);
  if (plainLength <= scientificLength) {
    std::snprintf(buffer, N, "%s", plain);
    return std::string_view(buffer, static_cast<size_t>(plainLength));
  }
  return std::string_view(buffer, static_cast<size_t>(scientificLength));
}

template <size_t N>
std::string_view ShortestFloatText(float value, char (&buffer)[N]) {
#if defined(__cpp_lib_to_chars)
  char* end = std::to_chars(buffer, buffer + N, value).ptr;
  return std::string_view(buffer, static_cast<size_t>(end - buffer));
#else
  return PrintfShortestFloatText(value, buffer);
#endif
}

}  // namespace eng
