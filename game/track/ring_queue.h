// A first-in first-out queue over one growing buffer. The trails push and pop
// once per physics step for as long as they live; a plain deque would keep
// allocating and freeing blocks as it walks, this one only grows when it
// holds more than ever before.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class RingQueue {
 public:
  size_t Count() const { return _count; }
  bool Empty() const { return _count == 0; }
  void Clear() {
    _head = 0;
    _count = 0;
  }
  void Reserve(size_t n) {
    if (n > _items.size()) Grow(n);
  }
  void Push(const T& item) {
    if (_count == _items.size()) Grow(_items.empty() ? 8 : _items.size() * 2);
    _items[(_head + _count) % _items.size()] = item;
    ++_count;
  }
  // The oldest item; a default value when empty.
  T Front() const { return _count ? _items[_head] : T{}; }
  // Removes and returns the oldest item; a default value when empty.
  T Pop() {
    if (!_count) return T{};
    T item = _items[_head];
    _head = (_head + 1) % _items.size();
    --_count;
    return item;
  }
  // i = 0 is the oldest.
  const T& At(size_t i) const { return _items[(_head + i) % _items.size()]; }

 private:
  void Grow(size_t capacity) {
    std::vector<T> bigger(capacity);
    for (size_t i = 0; i < _count; ++i) bigger[i] = At(i);
    _items.swap(bigger);
    _head = 0;
  }

  std::vector<T> _items;
  size_t _head = 0;
  size_t _count = 0;
};
