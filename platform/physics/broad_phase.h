// Inside the physics module: the broad phase. Colliders are sorted into
// slices of z (the road is long and thin), so finding who may touch whom
// costs about linear time in the number of colliders. The slices are kept
// from step to step: a collider that moved is taken out of its slice and put
// into another only when it crossed into it, one that did not move is not
// touched.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/shapes.h"

namespace eng::physics {

// Road-sized slices: a moving body and the things it can touch share one or two.
constexpr float SLICE_LENGTH = 8.f;

// Colliders by the slice their box starts in, each slice a list threaded
// through the entries. Slices are numbered along the whole z axis and share a
// ring of list heads (slice k uses head k mod the ring's size), so the ring
// stays as long as the number of colliders asks, however far apart they
// stand; a lookup passes over entries of other slices that share its head.
// A box longer than a slice goes into one list of long boxes, looked at by
// every lookup. Entries are numbered by the module's collider slots.
class SliceGrid {
 public:
  // Puts entry `slot` where its box spans z from zMin to zMax (finite), or
  // moves it there.
  void Place(int slot, float zMin, float zMax) {
    // Most moves stay in their slice.
    if (slot < static_cast<int>(_entries.size())) {
      Entry& e = _entries[static_cast<size_t>(slot)];
      if (e.where == SLICED && zMax - zMin <= SLICE_LENGTH && e.slice == SliceOf(zMin)) {
        e.zMin = zMin;
        e.zMax = zMax;
        return;
      }
    }
    Relink(slot, zMin, zMax);
  }
  // Takes entry `slot` out (nothing when it is not in).
  void Remove(int slot);
  // Entry `from` is now numbered `to` (the module moved a slot; `to` was
  // taken out before).
  void Renumber(int from, int to);
  bool Holds(int slot) const { return slot < static_cast<int>(_entries.size()) && _entries[slot].where != NONE; }

  // Calls fn(slot) once for every entry whose span of z meets zLo to zHi.
  template <class Fn>
  void ForEachNear(float zLo, float zHi, Fn fn) const;

  // False until the first step has filled it.
  bool valid = false;

 private:
  enum : uint8_t { NONE, SLICED, LONG };
  struct Entry {
    int64_t slice = 0;
    int prev = -1, next = -1;
    float zMin = 0, zMax = 0;
    uint8_t where = NONE;
  };
  static int64_t SliceOf(float z) {
    float f = z / SLICE_LENGTH;
    if (!(f > -MAX_SLICE)) f = -MAX_SLICE;  // also NaN
    if (f > MAX_SLICE) f = MAX_SLICE;
    const auto k = static_cast<int64_t>(f);
    return static_cast<float>(k) > f ? k - 1 : k;  // rounded down
  }
  // Slice numbers stay well inside 64 bits whatever the (finite) z.
  static constexpr float MAX_SLICE = 1e12f;
  void Relink(int slot, float zMin, float zMax);
  int& HeadOf(const Entry& e) { return e.where == LONG ? _long : _heads[static_cast<size_t>(e.slice) & _mask]; }
  void Link(int slot);
  void Unlink(int slot);
  // A longer ring once the entries outnumber its heads (moves every entry).
  void Grow();

  std::vector<Entry> _entries;  // by slot
  std::vector<int> _heads = std::vector<int>(256, -1);
  size_t _mask = 255;
  int _long = -1;
  size_t _count = 0;
};

template <class Fn>
void SliceGrid::ForEachNear(float zLo, float zHi, Fn fn) const {
  // A sliced box is at most a slice long, so one that reaches zLo starts at
  // most a slice before it.
  const int64_t first = SliceOf(zLo - SLICE_LENGTH), last = SliceOf(zHi);
  auto walk = [&](int head, bool anySlice) {
    for (int i = head; i >= 0;) {
      const Entry& e = _entries[static_cast<size_t>(i)];
      if ((anySlice || (e.slice >= first && e.slice <= last)) && e.zMin <= zHi && e.zMax >= zLo) fn(i);
      i = e.next;
    }
  };
  if (static_cast<uint64_t>(last - first) >= _heads.size()) {
    for (int head : _heads) walk(head, false);  // the range goes round the ring: every head once
  } else {
    for (int64_t k = first; k <= last; ++k) walk(_heads[static_cast<size_t>(k) & _mask], false);
  }
  walk(_long, true);
}

}  // namespace eng::physics
