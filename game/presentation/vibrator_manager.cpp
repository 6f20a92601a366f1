/*
 * Keeps one static on/off switch for haptic pulses, mirrors it in the saved preferences and
 * announces it to listeners. A pulse first copies the setting from Data into that switch, then
 * goes to AndroidTaptic only if it is on. The device checks work purely from the model text.
 */
#include "game/presentation/vibrator_manager.h"

#include <exception>
#include <string>

#include "game/flow/data.h"
#include "game/presentation/android_taptic.h"
#include "game/presentation/parse_decimal.h"
#include "platform/host/device.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "platform/core/time.h"

namespace {
// Taptic engines came with the iPhone of generation 9 and later.
constexpr int LAST_PLAIN_GENERATION = 8;
}  // namespace

eng::EventList<bool> VibratorManager::_onSwitch;
bool VibratorManager::_vibratorEnable = false;
float VibratorManager::_lastTriggerTime = 0;

// With nothing saved yet the default of 1 turns vibration on, and the setter writes that back.
void VibratorManager::Awake() { SetVibratorEnable(eng::Prefs::GetInt(VIBRATOR_ENABLE, 1) == 1); }

void VibratorManager::Trigger(int level) {
  // Vibration is a nicety: whatever goes wrong on the device side is logged
  // and the game goes on without it.
  try {
    // Runs on each call, so a value set through Switch lasts only until the next Trigger, and
    // listeners are told even when nothing changed.
    SetVibratorEnable(Data::IsVibOn());
    if (_vibratorEnable) {
      AndroidTaptic::Haptic(static_cast<HapticTypes>(level));
      eng::Log::Info("[VibratorManager]:Trigger" + std::to_string(level));
    } else {
      eng::Log::Info("[VibratorManager]:VibratorEnable==False");
    }
  } catch (const std::exception& e) {
    eng::Log::Warning(e.what());
  }
}

void VibratorManager::UpdateTrigger(int level, float interval) {
  if (eng::Time::time() - _lastTriggerTime < interval) return;
  Trigger(level);
  // Stamped even when the switch is off; direct Trigger calls leave it alone. With interval 0.1
  // and a stamp of 2.0, a call at 2.05 is dropped.
  _lastTriggerTime = eng::Time::time();
}

bool VibratorManager::VibratorEnable() { return _vibratorEnable; }

void VibratorManager::SetVibratorEnable(bool v) {
  _vibratorEnable = v;
  eng::Prefs::SetInt(VIBRATOR_ENABLE, v ? 1 : 0);
  if (_onSwitch.HasListeners()) _onSwitch.Invoke(v);
}

void VibratorManager::Switch() { SetVibratorEnable(!_vibratorEnable); }

void VibratorManager::BindEvent(std::function<void(bool)> listener) {
  _onSwitch.AddListener(std::move(listener));
  _onSwitch.Invoke(_vibratorEnable);
}

bool VibratorManager::IsiPadOriPod() {
  const std::string& model = eng::SystemInfo::deviceModel();
  return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

bool VibratorManager::IsTapticEngine() {
  if (IsiPadOriPod()) return false;
  // Model texts read like "iPhone10,3": a six-letter word, the generation, a comma.
  const std::string& model = eng::SystemInfo::deviceModel();
  // Guarantees that index 7 exists below.
  if (model.size() < 8) return false;
  // "iPhone8,1" yields "8" and fails the test; "iPhone10,3" yields "10" and passes.
  std::string_view generation = std::string_view(model).substr(6, model[7] == ',' ? 1 : 2);
  int number = 0;
  return ParseDecimal(generation, number) && number > LAST_PLAIN_GENERATION;
}

void VibratorManager::ResetForTest() {
  _onSwitch.RemoveAllListeners();
  _vibratorEnable = false;
  _lastTriggerTime = 0;
}
