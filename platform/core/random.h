// Seedable random numbers with the engine's two ranges. The arithmetic is our
// own (not the standard library's distributions) so a seed gives the same
// sequence on every compiler and platform.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Whole number in min..max-1; min when max <= min.
  static int Range(int min, int maxExclusive);
  // Float in min..max, both ends included.
  static float Range(float min, float max);
  // Float in 0..1 inclusive.
  static float Value();
  // 128 random bits (for identifiers).
  static void Bytes(uint8_t out[16]);
  // A float in 0..1 (1 itself left out) fixed by the last Seed and by
  // `key`, taking nothing from the sequence above: what varies object by
  // object for the eye (a character's step) is the same in every run of a
  // seed, and drawing it moves none of the game's own draws.
  static float Stable(uint64_t key);
};

}  // namespace eng
