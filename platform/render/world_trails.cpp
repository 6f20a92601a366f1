#include "platform/render/world_batches.h"

namespace eng {

// One flat quad per stretch between two kept points, walked back from the
// object, each as wide and as strong as the streak is at the stretch's
// middle: steps of a quarter unit read as a smooth taper. The walk stops
// where the streak ends.
void WorldBatches::AddTrail(const TrailRenderer& t, double time) {
  const Material* m = t.sharedMaterial().get();
  const int quad = _meshes->FirstPart(_meshes->quad());
  // The head is where the object is drawn, between its last two ticks; the
  // kept points are where it was at the ticks themselves.
  Vec3 to = Vec3(_world->DrawnMatrix(t.object(), t.tickPlacement)[3]);
  double toTime = time;
  float behind = 0;  // along the path, from the object to `to`
  for (int i = t.pointCount() - 1; i >= 0; --i) {
    const TrailRenderer::Point& from = t.point(i);
    const Vec3 d = to - from.at;
    const float stretch = Magnitude(d);
    if (stretch >= 1e-4f) {
      const float share = t.ShareAlong(time - (from.time + toTime) * 0.5, behind + stretch * 0.5f);
      if (share >= 1) break;
      const float width = t.WidthAt(share);
      if (width > 0) {
        const Vec3 side = Normalized(Vec3{d.z, 0, -d.x}) * width;
        Add(quad, m, FromAxes(side, d, UP * 0.01f, (from.at + to) * 0.5f), TrailRenderer::FadeAt(share));
      }
    }
    behind += stretch;
    to = from.at;
    toTime = from.time;
  }
}

}  // namespace eng
