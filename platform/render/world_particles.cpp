#include "platform/render/world_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/burst.h"

namespace eng {

namespace {
constexpr int MAX_PARTICLES_PER_SYSTEM = 200;
}  // namespace

// Each particle is a sprite facing the camera (or lying on the ground),
// turned by its own angle; a fluttering sheet narrows as it turns edge-on.
void WorldBatches::AddParticles(const ParticleSystem& p, const Camera& camera) {
  Quat look = camera.object().rotation();
  Vec3 right = look * RIGHT, up = look * UP, forward = look * FORWARD;
  if (p.look.onGround) {
    right = RIGHT;
    up = FORWARD;
    forward = UP;
  }
  Vec3 origin = p.object().position();
  int count = std::clamp(p.burstCount, 0, MAX_PARTICLES_PER_SYSTEM);
  BurstParticle b;
  for (int i = 0; i < count; ++i) {
    if (!BurstParticleAt(p, i, false, b)) continue;
    float c = std::cos(b.angle), s = std::sin(b.angle);
    Vec3 x = (right * c + up * s) * (b.size * b.flip);
    Vec3 y = (up * c - right * s) * b.size;
    AddSprite(p.look.shape, b.color, FromAxes(x, y, forward * b.size, origin + b.offset));
  }
}

}  // namespace eng
