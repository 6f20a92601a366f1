/*
 * Maintains the linked lists behind the slice lookup. Each filed entry sits in one doubly linked
 * list, threaded by slot index, so it can leave without a search. Relink picks the list, and
 * HeadOf finds its head from the entry's own where and slice, so neither may change while the
 * entry is linked.
 */
#include "platform/physics/broad_phase.h"

#include <cmath>

namespace eng::physics {

void SliceGrid::Relink(int slot, float zMin, float zMax) {
  if (slot >= static_cast<int>(_entries.size())) _entries.resize(static_cast<size_t>(slot) + 1);
  Entry& e = _entries[static_cast<size_t>(slot)];
  // Negated so that a NaN length also counts as long.
  const bool isLong = !(zMax - zMin <= SLICE_LENGTH);
  const int64_t slice = isLong ? 0 : SliceOf(zMin);
  const uint8_t where = isLong ? LONG : SLICED;
  e.zMin = zMin;
  e.zMax = zMax;
  if (e.where == where && e.slice == slice) return;  // still in its slice
  if (e.where != NONE) Unlink(slot);
  e.slice = slice;
  e.where = where;
  Link(slot);
  // With 256 heads, the 513th entry triggers this.
  if (_count > 2 * _heads.size()) Grow();
}

void SliceGrid::Remove(int slot) {
  if (!Holds(slot)) return;
  Unlink(slot);
  _entries[static_cast<size_t>(slot)].where = NONE;
}

void SliceGrid::Renumber(int from, int to) {
  if (to >= static_cast<int>(_entries.size())) _entries.resize(static_cast<size_t>(to) + 1);
  if (!Holds(from)) {
    if (to < static_cast<int>(_entries.size())) _entries[static_cast<size_t>(to)].where = NONE;
    return;
  }
  Entry e = _entries[static_cast<size_t>(from)];
  _entries[static_cast<size_t>(from)].where = NONE;
  _entries[static_cast<size_t>(to)] = e;
  // The neighbours, or the list head, still hold the old number.
  if (e.prev >= 0) _entries[static_cast<size_t>(e.prev)].next = to;
  else HeadOf(e) = to;
  if (e.next >= 0) _entries[static_cast<size_t>(e.next)].prev = to;
}

void SliceGrid::Link(int slot) {
  Entry& e = _entries[static_cast<size_t>(slot)];
  int& head = HeadOf(e);
  e.prev = -1;
  e.next = head;
  if (head >= 0) _entries[static_cast<size_t>(head)].prev = slot;
  head = slot;
  ++_count;
}

void SliceGrid::Unlink(int slot) {
  Entry& e = _entries[static_cast<size_t>(slot)];
  if (e.prev >= 0) _entries[static_cast<size_t>(e.prev)].next = e.next;
  else HeadOf(e) = e.next;
  if (e.next >= 0) _entries[static_cast<size_t>(e.next)].prev = e.prev;
  e.prev = e.next = -1;
  --_count;
}

void SliceGrid::Grow() {
  // Four times a power of two stays one, as the mask needs. Stale links do no harm: Link
  // overwrites both and recounts.
  _heads.assign(_heads.size() * 4, -1);
  _mask = _heads.size() - 1;
  _long = -1;
  _count = 0;
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].where != NONE) Link(static_cast<int>(i));
}

}  // namespace eng::physics
