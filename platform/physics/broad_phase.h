// Inside the physics module: the broad phase. Colliders are sorted into
// slices of z (the road is long and thin), so finding who may touch whom
// costs about linear time in the number of colliders.
#pragma once

#include <vector>

#include "platform/physics/shapes.h"

namespace eng::physics {

// Road-sized buckets: a moving body and the things it can touch share one or two.
constexpr float BUCKET_SIZE = 8.f;
// A scene spread over a huge z range gets wider buckets rather than millions.
constexpr int MAX_BUCKETS = 8192;

// The colliders of one step, kept small: the step walks all of them several
// times, and only the few whose boxes meet need their exact shape.
struct Proxy {
  Collider* collider;
  Id id;
  Bounds bounds;
  int body;  // index into the step's bodies, -1 for a static collider
  int firstBucket, lastBucket;
  ColliderType type;
  bool trigger;
};

// Colliders sorted into slices of z (a collider goes into every slice it spans),
// stored flat: bucket k holds items[start[k] .. start[k + 1]).
struct BucketGrid {
  bool valid = false;  // false until the first step, or after too much has changed
  float zMin = 0, zMax = 0;
  float size = BUCKET_SIZE;
  int count = 0;
  std::vector<int> start;
  std::vector<int> items;

  int BucketOf(float z) const {
    float f = (z - zMin) / size;
    if (!(f > 0)) return 0;  // also NaN
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
  }
  // Sorts the proxies into buckets (filling their bucket ranges); keeps its
  // storage, so a warmed-up grid allocates nothing.
  void Build(std::vector<Proxy>& proxies);
};

}  // namespace eng::physics
