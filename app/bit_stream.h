// Bits written and read most significant first, for the replay's input
// stream. The reader never reads past its bytes: a read beyond them sets
// its failed flag and returns zeros, so a truncated stream is found by
// asking failed() instead of by a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitWriter {
 public:
  // The lowest `count` bits of `value` (count 0 to 64), highest first.
  void Bits(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Bit(((value >> i) & 1) != 0);
  }
  void Bit(bool on) {
    if (_used == 0) _bytes.push_back(0);
    if (on) _bytes.back() |= static_cast<uint8_t>(0x80u >> _used);
    _used = (_used + 1) & 7;
  }
  // Exp-Golomb: n >= 0 in 2 * floor(log2(n + 1)) + 1 bits.
  void Count(uint64_t n) {
    const uint64_t v = n + 1;
    int width = 0;
    while ((v >> width) > 1) ++width;
    Bits(0, width);
    Bits(v, width + 1);
  }
  const std::vector<uint8_t>& bytes() const { return _bytes; }
  size_t bitCount() const { return _bytes.size() * 8 - (_used ? 8 - _used : 0); }

 private:
  std::vector<uint8_t> _bytes;
  int _used = 0;  // bits used of the last byte (0: full, or none yet)
};

class BitReader {
 public:
  BitReader(const uint8_t* bytes, size_t size) : _bytes(bytes), _size(size) {}

  bool Bit() {
    if (_at >= _size * 8) {
      _failed = true;
      return false;
    }
    const bool on = (_bytes[_at / 8] >> (7 - _at % 8)) & 1;
    ++_at;
    return on;
  }
  uint64_t Bits(int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 1) | (Bit() ? 1 : 0);
    return v;
  }
  // Exp-Golomb as BitWriter::Count writes it; more than `maxWidth` leading
  // zeros is no count of ours (fails).
  uint64_t Count(int maxWidth = 40) {
    int width = 0;
    while (!Bit()) {
      if (_failed || ++width > maxWidth) {
        _failed = true;
        return 0;
      }
    }
    return ((uint64_t{1} << width) | Bits(width)) - 1;
  }
  bool failed() const { return _failed; }
  // Bits not yet read.
  size_t left() const { return _at >= _size * 8 ? 0 : _size * 8 - _at; }
  // Whether every bit not yet read is zero (the padding of the last byte).
  bool RestIsZero() const {
    for (size_t i = _at; i < _size * 8; ++i)
      if ((_bytes[i / 8] >> (7 - i % 8)) & 1) return false;
    return true;
  }

 private:
  const uint8_t* _bytes;
  size_t _size;
  size_t _at = 0;
  bool _failed = false;
};
