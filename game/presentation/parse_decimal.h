// Reads a whole decimal number from a short piece of device text, the way
// the device descriptions are parsed: blanks around the digits are allowed,
// anything else makes the text unreadable.
#pragma once

#include <charconv>
#include <string_view>

inline bool ParseDecimal(std::string_view text, int& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
  return err == std::errc() && end == text.data() + text.size();
}
