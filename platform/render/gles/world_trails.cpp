/*
 * Draws trails as chains of flat quads through points remembered between frames. AddTrail gets the
 * trail's slot from HistoryFor, drops expired points, records the current end if it has moved far
 * enough, then adds a quad per segment. Points stay oldest first, which the shift on a full list
 * and the distance test against the last point rely on. HistoryFor needs _scene, which Collect
 * sets beforehand.
 */
#include "platform/render/gles/world_batches.h"

#include <algorithm>

namespace eng::gles {

namespace {
// A trail gets a new point once its end has moved this far.
constexpr float TRAIL_STEP = 0.25f;
}  // namespace

WorldBatches::TrailHistory& WorldBatches::HistoryFor(const TrailRenderer& t) {
  for (TrailHistory& h : _trails)
    if (h.id == t.id()) return h;
  // A slot is reused only when its trail is gone and its count is zero, so no old points show up
  // in the new trail.
  for (TrailHistory& h : _trails)
    if (h.count == 0 && !_scene->ResolveBehaviour(h.id)) {
      h.id = t.id();
      return h;
    }
  TrailHistory& h = _trails.emplace_back();
  h.id = t.id();
  return h;
}

void WorldBatches::AddTrail(const TrailRenderer& t, double time) {
  TrailHistory& h = HistoryFor(t);
  Vec3 end = Vec3(_world->DrawnMatrix(t.object(), t.tickPlacement)[3]);
  // Forget what is older than the trail's length in time.
  int keep = 0;
  for (int i = 0; i < h.count; ++i)
    if (time - h.times[static_cast<size_t>(i)] <= t.time) {
      h.points[static_cast<size_t>(keep)] = h.points[static_cast<size_t>(i)];
      h.times[static_cast<size_t>(keep)] = h.times[static_cast<size_t>(i)];
      ++keep;
    }
  h.count = keep;
  bool moved = h.count == 0 || Magnitude(end - h.points[static_cast<size_t>(h.count - 1)]) >= TRAIL_STEP;
  if (moved) {
    if (h.count == TrailHistory::POINTS) {
      std::move(h.points.begin() + 1, h.points.end(), h.points.begin());
      std::move(h.times.begin() + 1, h.times.end(), h.times.begin());
      --h.count;
    }
    h.points[static_cast<size_t>(h.count)] = end;
    h.times[static_cast<size_t>(h.count)] = time;
    ++h.count;
  }
  const Material* m = t.sharedMaterial().get();
  int quad = _meshes->FirstPart(_meshes->quad());
  for (int i = 0; i < h.count; ++i) {
    Vec3 a = h.points[static_cast<size_t>(i)];
    Vec3 b = i + 1 < h.count ? h.points[static_cast<size_t>(i + 1)] : end;
    Vec3 d = b - a;
    // The last segment has no length on the frame its end is stored, so there is no direction to
    // lay a quad along.
    if (Magnitude(d) < 1e-4f) continue;
    Vec3 side = Normalized(Vec3{d.z, 0, -d.x}) * t.width;
    // A point 0.2 old in a trail of time 0.5 has age 0.4 and alpha scale 0.6; a trail time of zero
    // gives age 1, and Add drops the quad.
    float age = t.time > 0 ? static_cast<float>((time - h.times[static_cast<size_t>(i)]) / t.time) : 1.f;
    Add(quad, m, FromAxes(side, d, UP * 0.01f, (a + b) * 0.5f), Clamp01(1 - age));
  }
}

}  // namespace eng::gles
