/*
 * Turns one 32-bit generator into whole numbers, floats and bytes. Draws other than Stable step
 * the same four words, so adding or reordering them shifts what follows; Stable reads only the
 * seed.
 */
#include "platform/core/random.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace eng {

namespace {
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
RandomStream& Stream() {
  static RandomStream outsideEngines;
  return Engine::HasCurrent() ? Engine::Current().random() : outsideEngines;
}
}  // namespace

uint32_t RandomStream::Next() {
  uint32_t* s = _s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

// Two successive SplitMix64 outputs always differ, so the four words are never all zero, a state
// Next could not leave.
void RandomStream::Seed(uint64_t seed) {
  _seed = seed;
  uint64_t x = seed;
  for (int i = 0; i < 4; i += 2) {
    uint64_t v = SplitMix64(x);
    _s[i] = static_cast<uint32_t>(v);
    _s[i + 1] = static_cast<uint32_t>(v >> 32);
  }
}

// Scales the draw by the span and keeps the high 32 bits: for 10 to 16, a draw of 0x80000000 gives
// 10 + 3 = 13. An empty range takes no draw.
int RandomStream::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

// A float holds 24 bits exactly, and dividing by 2^24 - 1 lets the top draw reach 1.
float RandomStream::Value() { return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1); }

float RandomStream::Range(float min, float max) {
  float v = min + (max - min) * Value();
  // Rounding can carry the top draw a hair past max; the range is closed.
  return min <= max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

// Dividing by 2^24 keeps the result below 1.
float RandomStream::Stable(uint64_t key) const {
  uint64_t x = _seed ^ (key * 0xD1B54A32D192ED03ull);
  return static_cast<float>(SplitMix64(x) >> 40) / static_cast<float>(1u << 24);
}

// Shifts put each draw's low byte first on any byte order.
void RandomStream::Bytes(uint8_t out[16]) {
  for (int i = 0; i < 4; ++i) {
    uint32_t v = Next();
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
  }
}

void Random::Seed(uint64_t seed) { Stream().Seed(seed); }
int Random::Range(int min, int maxExclusive) { return Stream().Range(min, maxExclusive); }
float Random::Range(float min, float max) { return Stream().Range(min, max); }
float Random::Value() { return Stream().Value(); }
void Random::Bytes(uint8_t out[16]) { Stream().Bytes(out); }
float Random::Stable(uint64_t key) { return Stream().Stable(key); }

}  // namespace eng
