// Seedable random numbers with the engine's two ranges. The arithmetic is our
// own (not the standard library's distributions) so a seed gives the same
// sequence on every compiler and platform.
//
// Every engine draws from a stream of its own (Engine::random()); Random's
// shorthands draw from the current engine's, so two games side by side never
// take each other's numbers. Code that runs outside any engine (a tool, a
// test of one function) draws from the process's own stream.
#pragma once

#include <cstdint>

namespace eng {

// SplitMix64 by Vigna: the next of a sequence of well-mixed 64-bit numbers
// from `state`, which it steps. Seeds the streams below; tools and tests
// use it for inputs that are the same on every platform.
inline uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One sequence of draws: xoshiro128** by Blackman and Vigna, seeded through
// SplitMix64. Small, fast, good enough for a game.
class RandomStream {
 public:
  void Seed(uint64_t seed);
  int Range(int min, int maxExclusive);
  float Range(float min, float max);
  float Value();
  void Bytes(uint8_t out[16]);
  float Stable(uint64_t key) const;

 private:
  uint32_t Next();
  uint32_t _s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
  uint64_t _seed = 0;  // the last one given
};

// The current engine's stream.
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
