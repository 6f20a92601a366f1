// The made-up motion of a particle burst: every particle's direction, speed
// and size come from its index and the system's id, so a burst looks the
// same every frame it is drawn without keeping any state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/render.h"

namespace eng::gles {

// A number in [0, 1) from `state`, which it advances.
inline float BurstUnit(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.f;
}

// Where particle `index`'s numbers start.
inline uint32_t BurstSeed(const ParticleSystem& p, int index) {
  return p.id().slot() * 2654435761u + p.id().gen + static_cast<uint32_t>(index) * 747796405u;
}

// Seconds into the current run (a looping system starts over), and that
// time as a share of the duration.
inline void BurstTime(const ParticleSystem& p, float& seconds, float& life) {
  float duration = std::max(p.duration, 0.05f);
  seconds = p.loop ? std::fmod(p.playTime(), duration) : p.playTime();
  life = Clamp01(seconds / duration);
}

}  // namespace eng::gles
