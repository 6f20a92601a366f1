/*
 * Rebuilds the z slices from scratch: finds the range the proxies cover, picks a slice width, then
 * files each proxy index under the slices it spans.
 */
#include "platform/physics/broad_phase.h"

#include <algorithm>

namespace eng::physics {

void BucketGrid::Build(std::vector<Proxy>& proxies) {
  valid = true;
  if (proxies.empty()) {
    count = 0;
    start.assign(1, 0);
    return;
  }
  zMin = proxies[0].bounds.min.z;
  zMax = proxies[0].bounds.max.z;
  for (const Proxy& p : proxies) {
    zMin = std::min(zMin, p.bounds.min.z);
    zMax = std::max(zMax, p.bounds.max.z);
  }
  // A range of 100 keeps width 8 and gives 12 + 1 = 13 buckets.
  size = std::max(BUCKET_SIZE, (zMax - zMin) / static_cast<float>(MAX_BUCKETS - 1));
  count = std::min(static_cast<int>((zMax - zMin) / size) + 1, MAX_BUCKETS);

  // Counting sort: count per bucket, turn counts into ends, then fill backwards
  // so each bucket lists its colliders in proxy order.
  start.assign(static_cast<size_t>(count) + 1, 0);
  // BucketOf reads zMin, size and count, so all three must be set by now.
  for (Proxy& p : proxies) {
    p.firstBucket = BucketOf(p.bounds.min.z);
    p.lastBucket = BucketOf(p.bounds.max.z);
    for (int k = p.firstBucket; k <= p.lastBucket; ++k) ++start[k];
  }
  for (int k = 1; k < count; ++k) start[k] += start[k - 1];
  start[count] = start[count - 1];
  items.resize(static_cast<size_t>(start[count]));
  // Each decrement moves an end towards its start: counts 2, 1 become ends 2, 3, then starts 0, 2,
  // with 3 closing the last bucket.
  for (int i = static_cast<int>(proxies.size()) - 1; i >= 0; --i)
    for (int k = proxies[i].firstBucket; k <= proxies[i].lastBucket; ++k) items[--start[k]] = i;
}

}  // namespace eng::physics
