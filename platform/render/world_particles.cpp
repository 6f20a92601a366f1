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
  // The camera's axes as drawn: the rows of its view's turn.
  const glm::mat4 view = camera.DrawnViewMatrix();
  Vec3 right{view[0][0], view[1][0], view[2][0]}, up{view[0][1], view[1][1], view[2][1]},
      forward{view[0][2], view[1][2], view[2][2]};
  if (p.look.onGround) {
    right = RIGHT;
    up = FORWARD;
    forward = UP;
  }
  Vec3 origin = Vec3(_world->DrawnMatrix(p.object(), p.tickPlacement)[3]);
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
