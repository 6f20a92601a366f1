/*
 * Recomputes a particle burst each frame from its time and a seed per particle index, keeping no
 * particle state, and adds it as unlit blended quads turned to the camera's axes.
 */
#include "platform/render/gles/world_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gles/burst.h"

namespace eng::gles {

namespace {
// A burst thrown up and out, falling back and fading.
constexpr int kMaxParticlesPerSystem = 200;
constexpr float kParticleGravity = 4.f;
constexpr float kParticleSize = 0.28f;
}  // namespace

void WorldBatches::AddParticles(const ParticleSystem& p, const Camera& camera) {
  float t = 0, life = 0;
  BurstTime(p, t, life);
  Quat look = camera.object().rotation();
  Vec3 right = look * kRight, up = look * kUp, forward = look * kForward;
  Vec3 origin = p.object().position();
  int quad = _meshes->FirstPart(_meshes->quad());
  int count = std::clamp(p.burstCount, 0, kMaxParticlesPerSystem);
  for (int i = 0; i < count; ++i) {
    uint32_t s = BurstSeed(p, i);
    float theta = BurstUnit(s) * 6.2831853f;
    float y = 0.25f + 0.75f * BurstUnit(s);
    // Completes y to a unit vector, so speed alone sets the distance thrown: y 0.6 gives ring 0.8.
    float ring = std::sqrt(std::max(0.f, 1 - y * y));
    Vec3 dir{std::cos(theta) * ring, y, std::sin(theta) * ring};
    float speed = 2.5f + 3.f * BurstUnit(s);
    // The drop has no factor of one half: at t 0.5 it is 4 * 0.25 = 1 unit.
    Vec3 at = origin + dir * (speed * t) - Vec3{0, kParticleGravity * t * t, 0};
    float size = kParticleSize * (1 - 0.7f * life) * (0.6f + 0.8f * BurstUnit(s));
    Color c = p.startColor;
    // The factor is 0.75 at life 0.5 and 0 at life 1, where Add drops the quad.
    c.a *= 1 - life * life;
    Add(quad, c, false, FromAxes(right * size, up * size, forward * size, at), true);
  }
}

}  // namespace eng::gles
