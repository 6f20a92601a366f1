// The bridge to the Android vibrator service: maps each haptic kind to a
// one-shot vibration or a waveform with fixed durations and amplitudes, and
// picks the Android call by the device's API level (effects from 26 on).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/host/android.h"

enum class HapticTypes : int32_t {
  Selection = 0,
  LightImpact = 1,
  MediumImpact = 2,
  HeavyImpact = 3,
  Success = 4,
  Warning = 5,
  Failure = 6,
};

// A call needed an Android object that is not there.
class MissingAndroidObject : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AndroidTaptic {
 public:
  static constexpr int64_t LightDuration = 20;
  static constexpr int64_t MediumDuration = 40;
  static constexpr int64_t HeavyDuration = 80;
  static constexpr int32_t LightAmplitude = 40;
  static constexpr int32_t MediumAmplitude = 120;
  static constexpr int32_t HeavyAmplitude = 255;

  static int32_t _sdkVersion;
  // Off and on times alternate, beginning with an off time of 0; the
  // amplitudes give 0 for the off entries.
  static const std::vector<int64_t> _successPattern;
  static const std::vector<int32_t> _successPatternAmplitude;
  static const std::vector<int64_t> _warningPattern;
  static const std::vector<int32_t> _warningPatternAmplitude;
  static const std::vector<int64_t> _failurePattern;
  static const std::vector<int32_t> _failurePatternAmplitude;

  static eng::JavaObjectPtr CurrentActivity;
  static eng::JavaObjectPtr AndroidVibrator;
  static eng::JavaClassPtr VibrationEffectClass;
  static eng::JavaObjectPtr VibrationEffect;
  static int32_t DefaultAmplitude;

  static void Haptic(HapticTypes type);
  static void AndroidVibrate(int64_t milliseconds);
  static void AndroidVibrate(int64_t milliseconds, int32_t amplitude);
  static void AndroidVibrate(const std::vector<int64_t>& pattern, int32_t repeat);
  static void AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes,
                             int32_t repeat);
  static void AndroidCancelVibrations();
  static void VibrationEffectClassInitialization();
  static int32_t AndroidSDKVersion();
  static void Vibrate();
  static void Vib();

  // Forgets the handles and the API level (a new program run, for tests).
  static void ResetForTest();

 private:
  // Reaches the activity and its vibrator service once per bridge; throws
  // when there is no Android runtime.
  static void EnsureInitialised();
  static eng::AndroidBridge* _initialisedFor;
};
