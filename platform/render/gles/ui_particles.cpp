/*
 * Turns particle effects found on a canvas into flat quads around the middle of their enclosing
 * rectangle. Each frame BurstParticleAt works out every particle again from its index, so no
 * particle state is kept here. Particles it declines are skipped, and at most 200 are tried per
 * effect.
 */
#include "platform/render/gles/ui_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gles/burst.h"
#include "platform/input/input.h"

namespace eng::gles {

namespace {
constexpr int MAX_FLAT_PARTICLES = 200;
// Flat bursts read their distances as hundreds of canvas units.
constexpr float CANVAS_UNITS_PER_BURST_UNIT = 100.f;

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

// Effects on a canvas burst flat from the middle of the element they sit in.
void UiBatches::AddFlatParticles(const ParticleSystem& p, const Placement& place, float unitScale) {
  Vec2 min, max;
  EnclosingRect(p.object(), min, max);
  Vec2 origin = place.Apply((min + max) * 0.5f);
  float scale = unitScale * CANVAS_UNITS_PER_BURST_UNIT;
  UiShape shape = FlatShape(p.look.shape);
  int count = std::clamp(p.burstCount, 0, MAX_FLAT_PARTICLES);
  BurstParticle b;
  for (int i = 0; i < count; ++i) {
    if (!BurstParticleAt(p, i, true, b)) continue;
    Vec2 at = origin + Vec2{b.offset.x, b.offset.y} * scale;
    float half = 0.5f * b.size * scale;
    // The flip narrows the width as paper turns. At unit scale 1, a size of 0.4 gives half 20, so
    // paper is 20 by 12 in half sizes.
    Vec2 size{half * b.flip, shape == UiShape::Rect ? half * 0.6f : half};
    UiQuad& q = Push(shape, at, size, b.color);
    q.angle = b.angle;
    // A corner radius of half the size makes the rounded box a disc.
    if (shape == UiShape::Round) q.params[0] = half;
  }
}

}  // namespace eng::gles
