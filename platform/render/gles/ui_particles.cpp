#include "platform/render/gles/ui_batches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gles/burst.h"
#include "platform/input/input.h"

namespace eng::gles {

namespace {
constexpr int kMaxFlatParticles = 200;
constexpr float kPi = 3.14159265f;
}  // namespace

// Effects on a canvas burst flat from the middle of the element they sit in.
void UiBatches::AddFlatParticles(const ParticleSystem& p, const Placement& place) {
  float t = 0, life = 0;
  BurstTime(p, t, life);
  Vec2 min, max;
  EnclosingRect(p.object(), min, max);
  Vec2 origin = place.Apply((min + max) * 0.5f);
  float h = static_cast<float>(Screen::height()) * place.scale.y;
  int count = std::clamp(p.burstCount, 0, kMaxFlatParticles);
  for (int i = 0; i < count; ++i) {
    uint32_t st = BurstSeed(p, i);
    float angle = BurstUnit(st) * 2 * kPi;
    float speed = (0.25f + 0.35f * BurstUnit(st)) * h;
    Vec2 at = origin + Vec2{std::cos(angle), std::sin(angle)} * (speed * t) - Vec2{0, 0.5f * h * t * t};
    float size = 0.012f * h * (1 - 0.6f * life) * (0.6f + 0.8f * BurstUnit(st));
    Color c = p.startColor;
    c.a *= 1 - life * life;
    if (c.a > 0.004f) Push(UiShape::Rect, at, {size, size}, c).angle = angle;
  }
}

}  // namespace eng::gles
