#include "game/flow/data.h"

#include <algorithm>
#include <cstdint>

#include "game/presentation/audio_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/host/prefs.h"

void Data::DeclareSavedKeys() {
  eng::Prefs::DeclareKey(CUR_LEVEL, 0);
  eng::Prefs::DeclareKey(COIN, 0);
  eng::Prefs::DeclareKey(VIB);
  eng::Prefs::DeclareKey(AudioManager::SOUND_ON);
  eng::Prefs::DeclareKey(VibratorManager::VIBRATOR_ENABLE);
}

int32_t Data::GetCoin() { return eng::Prefs::GetInt(COIN, 0); }

bool Data::UpdateCoin(int32_t num) {
  const int64_t c = GetCoin();
  if (num < 0 && c + num < 0) return false;
  // A balance past the largest int stays there: wrapping would make it negative.
  eng::Prefs::SetInt(COIN, static_cast<int32_t>(std::min<int64_t>(c + num, INT32_MAX)));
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
