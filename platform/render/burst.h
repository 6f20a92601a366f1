// The made-up motion of a particle burst: every particle's direction, speed,
// size, colour and turn come from its index and the system's id, so a burst
// looks the same every frame it is drawn without keeping any state. The 3D
// pass and the interface share it; on a canvas the burst is flat (x across,
// y up) and its distances are hundreds of canvas units.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/render.h"

namespace eng {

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

// One particle of a burst at one moment.
struct BurstParticle {
  Vec3 offset{0, 0, 0};  // from the system's origin
  float size = 0;        // edge length
  Color color{1, 1, 1, 1};
  float angle = 0;       // its own turn, radians
  float flip = 1;        // share of its width a fluttering sheet shows edge-on (1: flat on)
};

// Rain lets its drops start over this share of the run, so they do not all fall as one sheet.
inline constexpr float RAIN_STAGGER = 0.4f;

// Particle `index` of `p`; false when it is not showing (not started, gone, transparent).
inline bool BurstParticleAt(const ParticleSystem& p, int index, bool flat, BurstParticle& out) {
  const ParticleLook& look = p.look;
  float duration = std::max(p.duration, 0.05f);
  float seconds = p.loop ? std::fmod(p.playTime(), duration) : p.playTime();
  uint32_t s = BurstSeed(p, index);
  float u1 = BurstUnit(s), u2 = BurstUnit(s), u3 = BurstUnit(s), u4 = BurstUnit(s), u5 = BurstUnit(s);
  float delay = 0, span = duration;
  if (look.emitter == ParticleEmitter::Rain) {
    delay = u5 * RAIN_STAGGER * duration;
    span = duration * (1 - RAIN_STAGGER);
  }
  float t = seconds - delay;
  if (t < 0) return false;
  float life = Clamp01(t / span);
  if (life >= 1 && !p.loop) return false;

  float speed = look.speedMin + (look.speedMax - look.speedMin) * u2;
  float theta = u1 * 6.2831853f;
  Vec3 dir{0, 0, 0};
  Vec3 start{0, 0, 0};
  float fall = 0.5f * look.gravity * t * t;
  switch (look.emitter) {
    case ParticleEmitter::Burst:
      if (flat) {
        dir = {std::cos(theta), std::sin(theta), 0};
      } else {
        float y = 0.25f + 0.75f * u3;
        float ring = std::sqrt(std::max(0.f, 1 - y * y));
        dir = {std::cos(theta) * ring, y, std::sin(theta) * ring};
      }
      break;
    case ParticleEmitter::Ring:
      dir = flat ? Vec3{std::cos(theta), std::sin(theta), 0}
                 : Vec3{std::cos(theta), 0.15f * u3, std::sin(theta)};
      break;
    case ParticleEmitter::Sphere: {
      float y = 2 * u3 - 1;
      float ring = std::sqrt(std::max(0.f, 1 - y * y));
      dir = flat ? Vec3{std::cos(theta), std::sin(theta), 0} : Vec3{std::cos(theta) * ring, y, std::sin(theta) * ring};
      break;
    }
    case ParticleEmitter::Rain: {
      // Falls at its own pace, swaying from side to side as paper does.
      start = flat ? Vec3{(u3 - 0.5f) * look.area, 0, 0} : Vec3{(u3 - 0.5f) * look.area, 0, (u4 - 0.5f) * look.area};
      start.x += std::sin(t * (2.5f + 2 * u4) + theta) * 0.15f * speed;
      dir = {0, -1, 0};
      break;
    }
    case ParticleEmitter::Still:
      fall = 0;
      break;
  }
  out.offset = start + dir * (speed * t) - Vec3{0, fall, 0};

  float jitter = 1 + look.sizeJitter * (2 * u4 - 1);
  out.size = std::max(0.f, Lerp(look.startSize, look.endSize, life) * jitter);

  out.color = look.colors.empty() ? p.startColor : look.colors[static_cast<size_t>(index) % look.colors.size()];
  if (look.colorJitter > 0) {
    float k = 1 + look.colorJitter * (2 * u5 - 1);
    out.color.r = Clamp01(out.color.r * k);
    out.color.g = Clamp01(out.color.g * k);
    out.color.b = Clamp01(out.color.b * k);
  }
  // A looping glow fades in and stays; a burst fades as it ends (paper
  // holds its colour longer, as a sheet does not thin out).
  float fade = p.loop ? Clamp01(p.playTime() / 0.3f)
                      : (look.shape == ParticleShape::Paper ? 1 - life * life * life * life : 1 - life * life);
  out.color.a *= fade;
  if (out.color.a <= 0.004f || out.size <= 0) return false;

  float turn = look.spin * 0.017453293f * (u3 < 0.5f ? -1.f : 1.f);
  float clock = p.loop ? p.playTime() : t;
  out.angle = theta + turn * clock;
  out.flip = look.shape == ParticleShape::Paper ? std::max(0.15f, std::fabs(std::cos(out.angle * 1.3f + u2 * 3.f)))
                                                 : 1.f;
  return true;
}

}  // namespace eng
