/*
 * Draws a particle system's burst flat: BurstParticleAt works out each particle in turn, and its x
 * and y, scaled to pixels about the origin, place one quad.
 */
#include "platform/render/ui_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/burst.h"

namespace eng {

namespace {
constexpr int MAX_FLAT_PARTICLES = 200;

UiShape FlatShape(ParticleShape shape) {
  switch (shape) {
    case ParticleShape::Soft: return UiShape::Soft;
    case ParticleShape::Disc: return UiShape::Round;
    case ParticleShape::Star: return UiShape::Star;
    case ParticleShape::Paper: return UiShape::Rect;
    case ParticleShape::Rays: return UiShape::Rays;
  }
  return UiShape::Soft;
}
}  // namespace

void UiBatches::AddFlatBurst(const ParticleSystem& p, Vec2 origin, float scale) {
  UiShape shape = FlatShape(p.look.shape);
  int count = std::clamp(p.burstCount, 0, MAX_FLAT_PARTICLES);
  BurstParticle b;
  for (int i = 0; i < count; ++i) {
    if (!BurstParticleAt(p, i, true, b)) continue;
    Vec2 at = origin + Vec2{b.offset.x, b.offset.y} * scale;
    float half = 0.5f * b.size * scale;
    // A Rect is 0.6 as tall as wide: size 10 at 2 pixels a unit gives a half-height of 6, and
    // `flip` scales only the width.
    Vec2 size{half * b.flip, shape == UiShape::Rect ? half * 0.6f : half};
    UiQuad& q = Push(shape, at, size, b.color);
    q.angle = b.angle;
    // A corner radius equal to the half-size rounds the square into a disc.
    if (shape == UiShape::Round) q.params[0] = half;
  }
}

}  // namespace eng
