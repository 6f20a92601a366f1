// Mutations the fuzz targets share. Byte changes come from the fuzzing
// engine's own mutator (LLVMFuzzerMutate: libFuzzer's, or the replay
// driver's stand-in); the rest know a little of what a JSON text is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzz {

// Byte changes to `text`, which may grow to `maxSize`.
inline void MutateText(std::string& text, size_t maxSize, std::mt19937&) {
  const size_t size = text.size();
  if (maxSize < size) maxSize = size;
  text.resize(maxSize);
  const size_t out = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), size, maxSize);
  text.resize(out);
}

// Where the numbers of a JSON text are (outside strings), as [start, end).
inline std::vector<std::pair<size_t, size_t>> Numbers(const std::string& json) {
  std::vector<std::pair<size_t, size_t>> out;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      while (end < json.size() && std::string_view("0123456789.eE+-").find(json[end]) != std::string_view::npos) ++end;
      out.emplace_back(i, end);
      i = end - 1;
    }
  }
  return out;
}

// Puts in place of one number of a JSON text one of the values that have
// broken loaders: the ends of the integer types, negatives, fractions,
// numbers past every float and every double.
inline void SwapNumber(std::string& json, std::mt19937& random) {
  static const char* const VALUES[] = {
      "0",          "1",          "-1",   "2",    "3",    "-12",       "255",        "256",      "65535",
      "65536",      "2147483647", "2147483648", "4294967295", "4294967296", "18446744073709551615", "0.5",
      "1.5",        "-0.0",       "1e39", "-1e39", "1e400", "1e-45", "3e38", "1e37", "100.5",
      "5120",       "5121",       "5123", "5125", "5126", "34962", "34963"};
  const auto numbers = Numbers(json);
  if (numbers.empty()) return;
  const auto [start, end] = numbers[random() % numbers.size()];
  json.replace(start, end - start, VALUES[random() % (sizeof VALUES / sizeof VALUES[0])]);
}

// Copies one of the text's lists' first entries after itself (a channel, a
// state or a layer more), which byte changes rarely make.
inline void RepeatAnEntry(std::string& json, size_t maxSize, std::mt19937& random) {
  std::vector<size_t> opens;
  for (size_t i = 0; i < json.size(); ++i)
    if (json[i] == '[' && i + 1 < json.size() && json[i + 1] == '{') opens.push_back(i + 1);
  if (opens.empty()) return;
  const size_t start = opens[random() % opens.size()];
  int depth = 0;
  for (size_t i = start; i < json.size(); ++i) {
    if (json[i] == '{') ++depth;
    else if (json[i] == '}' && --depth == 0) {
      const std::string entry = json.substr(start, i + 1 - start);
      const size_t copies = 1 + random() % 64;
      if (json.size() + copies * (entry.size() + 1) > maxSize) return;
      std::string more;
      for (size_t k = 0; k < copies; ++k) more += entry + ",";
      json.insert(start, more);
      return;
    }
  }
}

}  // namespace fuzz
