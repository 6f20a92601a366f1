/*
 * Turns bytes into base64url text and back through a bit accumulator: whole groups leave from the
 * top while `count` tracks how many low bits still wait.
 */
#include "app/base64url.h"

namespace {

constexpr const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t b : bytes) {
    bits = (bits << 8) | b;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += ALPHABET[(bits >> count) & 63];
    }
  }
  if (count > 0) out += ALPHABET[(bits << (6 - count)) & 63];
  return out;
}

bool Base64UrlDecode(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes) {
  // Refuses oversized text before any memory is reserved; the 2 spare bytes leave the exact limit
  // to the last check.
  if (text.size() % 4 == 1 || text.size() / 4 * 3 > maxBytes + 2) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = ValueOf(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  // Leftover bits must be zero, so a byte string has one spelling: "AQ" gives the byte 1, "AR"
  // fails.
  if ((bits & ((1u << count) - 1)) != 0 || bytes.size() > maxBytes) return false;
  // Only a successful decode touches `out`.
  out = std::move(bytes);
  return true;
}
