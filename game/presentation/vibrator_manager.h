// Haptic feedback by level, honouring the HUD's saved vibration switch, sent
// to the Android vibrator through AndroidTaptic.
#pragma once

#include <functional>

#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

class VibratorManager : public eng::BehaviourOf<VibratorManager> {
 public:
  static constexpr const char* VIBRATOR_ENABLE = "VibratorEnable";  // the saved switch
  static void Trigger(int level);
  static void UpdateTrigger(int level, float interval);
  static bool VibratorEnable();
  static void SetVibratorEnable(bool v);
  static void Switch();
  static void BindEvent(std::function<void(bool)> listener);
  static bool IsiPadOriPod();
  static bool IsTapticEngine();
  // Forgets listeners and the switch (a new program run, for tests).
  static void ResetForTest();

  void Awake() override;

  static eng::EventList<bool> _onSwitch;
  static bool _vibratorEnable;
  static float _lastTriggerTime;
};
