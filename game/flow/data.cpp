#include "game/flow/data.h"

#include <cstdint>

#include "platform/host/prefs.h"

namespace {
// Saved counters are plain 32-bit ints that wrap instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

int32_t Data::GetCoin() { return eng::Prefs::GetInt(COIN, 0); }

bool Data::UpdateCoin(int32_t num) {
  int32_t c = GetCoin();
  if (num < 0 && static_cast<int64_t>(c) + num < 0) return false;
  eng::Prefs::SetInt(COIN, WrapAdd(c, num));
  return true;
}

bool Data::IsVibOn() { return eng::Prefs::GetInt(VIB, 1) == 1; }

void Data::SetVib(bool isOpen) { eng::Prefs::SetInt(VIB, isOpen ? 1 : 0); }

int32_t Data::GetCurLevel() { return eng::Prefs::GetInt(CUR_LEVEL, INIT_LEVEL); }

int64_t Data::ShownLevel() { return int64_t{GetCurLevel()} + 1; }

void Data::UpLevel() {
  const int32_t level = GetCurLevel();
  // Wrapping to the most negative number would leave the level list behind.
  eng::Prefs::SetInt(CUR_LEVEL, level == INT32_MAX ? 0 : level + 1);
}
