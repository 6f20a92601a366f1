#include "game/flow/data.h"

#include "platform/prefs.h"

int32_t Data::GetCoin() { return eng::Prefs::GetInt(COIN, 0); }

bool Data::UpdateCoin(int32_t num) {
  int32_t c = GetCoin();
  // Wrap-around addition, as the balance has always been a plain 32-bit int.
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(num));
  if (num < 0 && static_cast<int64_t>(c) + num < 0) return false;
  eng::Prefs::SetInt(COIN, sum);
  return true;
}

bool Data::IsVibOn() { return eng::Prefs::GetInt(VIB, 1) == 1; }

void Data::SetVib(bool isOpen) { eng::Prefs::SetInt(VIB, isOpen ? 1 : 0); }

int32_t Data::GetCurLevel() { return eng::Prefs::GetInt(CUR_LEVEL, INIT_LEVEL); }

void Data::UpLevel() { eng::Prefs::SetInt(CUR_LEVEL, GetCurLevel() + 1); }
