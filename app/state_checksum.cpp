/*
 * Folds the clock, round state, coins, level and scene tree into one running hash, then narrows it
 * to 32 bits. The values go in without tags, so the order of the calls is part of the result:
 * moving, adding or dropping one gives other checksums for the same state.
 */
#include "app/state_checksum.h"

#include <cstring>

#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "platform/core/engine.h"

namespace {

// 64-bit FNV-1a over 32-bit words: the state is floats and counts.
class Mix {
 public:
  void Word(uint32_t w) {
    // Lowest byte first whatever the machine's byte order: 0x01020304 goes in as 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i, w >>= 8) _h = (_h ^ (w & 0xFF)) * 0x100000001B3ull;
  }
  void Wide(uint64_t w) {
    Word(static_cast<uint32_t>(w));
    Word(static_cast<uint32_t>(w >> 32));
  }
  void Float(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Word(w);
  }
  void Double(double d) {
    uint64_t w;
    std::memcpy(&w, &d, 8);
    Wide(w);
  }
  uint32_t Value() const { return static_cast<uint32_t>(_h ^ (_h >> 32)); }

 private:
  uint64_t _h = 0xCBF29CE484222325ull;
};

void Object(Mix& m, const eng::SceneObject& o) {
  m.Word(o.activeSelf() ? 1 : 0);
  const eng::Vec3& p = o.localPosition();
  const eng::Quat& r = o.localRotation();
  const eng::Vec3& s = o.localScale();
  for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z}) m.Float(f);
  // The count marks where the children end, so a child and a sibling hash differently.
  m.Word(static_cast<uint32_t>(o.childCount()));
  for (int i = 0; i < o.childCount(); ++i) Object(m, *o.GetChild(i));
}

}  // namespace

uint32_t StateChecksum(eng::Engine& engine) {
  Mix m;
  const eng::Clock& clock = engine.clock();
  m.Wide(static_cast<uint64_t>(clock.frameCount));
  m.Double(clock.time);
  m.Float(clock.timeScale);
  m.Word(static_cast<uint32_t>(GameState::CurrentState));
  m.Word(static_cast<uint32_t>(Data::GetCoin()));
  m.Word(static_cast<uint32_t>(Data::GetCurLevel()));
  engine.scene().ForEachRoot([&](const eng::SceneObject& o) { Object(m, o); });
  return m.Value();
}
