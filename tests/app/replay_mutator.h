// Changes to replay files that keep their structure, for fuzzing the reader:
// most changes alter one field or the input stream and write the file whole
// again, CRC and all, so they get past the file's checksum to the fields
// and the stream behind it; others change raw bytes and seal the CRC again,
// or leave it wrong. Used by the fuzz test in CTest and the libFuzzer target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/replay.h"

class ReplayMutator {
 public:
  explicit ReplayMutator(uint32_t seed) : _rng(seed) {}

  // A sound replay to start from: a few hundred ticks of random input of every kind.
  Replay Start() {
    Replay r;
    r.build = "0.1.0";
    r.contentHash = Pick(0, 1) ? 0 : (static_cast<uint64_t>(_rng()) << 32 | _rng());
    r.seed = _rng();
    r.saved = {{"CUR_LEVEL", static_cast<int32_t>(_rng() % 5)}, {"COIN", static_cast<int32_t>(_rng())}};
    r.ticks = Pick(1, 600);
    r.checksumEvery = static_cast<int>(Pick(1, 120));
    r.checksums.resize(static_cast<size_t>(r.ticks / r.checksumEvery));
    for (uint32_t& c : r.checksums) c = _rng();
    r.finalChecksum = _rng();
    r.SetInputs(RandomChanges(r.ticks));
    return r;
  }

  std::vector<uint8_t> Mutate(const std::vector<uint8_t>& bytes) {
    Replay r;
    std::string problem;
    if (ReadReplay(bytes, r, problem) && Pick(0, 9) < 8) {
      MutateFields(r);
      return WriteReplay(r);
    }
    std::vector<uint8_t> out = bytes;
    MutateBytes(out);
    if (out.size() >= 9 && Pick(0, 3) > 0) Seal(out);
    return out;
  }

  // Random input for `ticks` ticks: still runs, drags on and off the grid,
  // presses, keys, screens, and places as odd as floats have.
  std::vector<InputChange> RandomChanges(int64_t ticks) {
    std::vector<InputChange> changes;
    TickInput in;
    for (int64_t t = 1; t <= ticks; ++t) {
      switch (Pick(0, 11)) {
        case 0: in.x += static_cast<float>(Pick(0, 8)) - 4; break;
        case 1: in.x += static_cast<float>(Pick(0, 64)) / 16 - 2; break;
        case 2: in.y = static_cast<float>(_rng() % 40000) / 16 - 100; break;
        case 3: in.x = OddFloat(); break;
        case 4: in.buttons = static_cast<uint32_t>(Pick(0, 511)); break;
        case 5: in.keys = static_cast<uint32_t>(Pick(0, (1 << 18) - 1)); break;
        case 6:
          in.width = static_cast<int32_t>(Pick(1, 0x7FFFFFFF));
          in.height = static_cast<int32_t>(Pick(1, 4000));
          break;
        default: continue;
      }
      changes.push_back({t, in});
    }
    return changes;
  }

 private:
  int64_t Pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(_rng); }

  float OddFloat() {
    const float odd[] = {0.f, -0.f, 1e-45f, -1e-45f, 3.4e38f, -3.4e38f, 16777216.f, 16777217.f, 0.0625f, 400.2f};
    if (Pick(0, 1)) return odd[Pick(0, 9)];
    uint32_t bits = _rng();
    float f;
    std::memcpy(&f, &bits, 4);
    return std::isfinite(f) ? f : 1.f;
  }

  void MutateFields(Replay& r) {
    switch (Pick(0, 9)) {
      case 0: r.ticks = Pick(0, 1) ? Pick(-2, Replay::MAX_TICKS + 2) : r.ticks + Pick(-3, 3); break;
      case 1: r.checksumEvery = static_cast<int>(Pick(0, 1) ? Pick(-1, 4000) : r.checksumEvery + Pick(-2, 2)); break;
      case 2: r.gridShift = static_cast<int>(Pick(0, 7)); break;
      case 3: r.checksums.resize(static_cast<size_t>(Pick(0, 2 * static_cast<int64_t>(r.checksums.size()) + 2))); break;
      case 4: {
        std::string text(static_cast<size_t>(Pick(0, 80)), ' ');
        for (char& c : text) c = static_cast<char>(Pick(0, 255));
        (Pick(0, 1) ? r.build : (r.saved.empty() ? r.build : r.saved[0].first)) = text;
        break;
      }
      case 5: r.saved.resize(static_cast<size_t>(Pick(0, Replay::MAX_SAVED + 2)), {"COIN", 1}); break;
      case 6: {  // other input, coded afresh
        r.SetInputs(RandomChanges(std::max<int64_t>(r.ticks, 1)));
        break;
      }
      default: MutateBytes(r.inputBits); break;
    }
  }

  void MutateBytes(std::vector<uint8_t>& b) {
    const int times = static_cast<int>(Pick(1, 4));
    for (int i = 0; i < times; ++i) {
      const size_t at = b.empty() ? 0 : static_cast<size_t>(Pick(0, static_cast<int64_t>(b.size()) - 1));
      switch (Pick(0, 5)) {
        case 0:
          if (!b.empty()) b[at] ^= static_cast<uint8_t>(1u << Pick(0, 7));
          break;
        case 1:
          if (!b.empty()) b[at] = static_cast<uint8_t>(_rng());
          break;
        case 2: b.insert(b.begin() + static_cast<long>(std::min(at, b.size())), static_cast<uint8_t>(_rng())); break;
        case 3:
          if (!b.empty()) b.erase(b.begin() + static_cast<long>(at));
          break;
        case 4: b.resize(static_cast<size_t>(Pick(0, static_cast<int64_t>(b.size())))); break;
        default:
          for (int64_t n = Pick(1, 16); n > 0; --n) b.push_back(static_cast<uint8_t>(_rng()));
          break;
      }
    }
  }

  static uint32_t Crc(const std::vector<uint8_t>& b, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
      c ^= b[i];
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  }
  static void Seal(std::vector<uint8_t>& b) {
    const uint32_t c = Crc(b, b.size() - 4);
    for (int i = 0; i < 4; ++i) b[b.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(c >> (8 * i));
  }

  std::mt19937 _rng;
};
