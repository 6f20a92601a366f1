/*
 * Plays haptics through Android's vibrator service. Haptic turns a kind into a duration with an
 * amplitude, or into a pair of patterns, and hands them to an AndroidVibrate overload. The
 * overloads that shape an effect split on the API level: up to 25 they call the vibrator directly,
 * later they build a VibrationEffect first. The Java handles are static and shared; the overloads
 * use them as they stand, so EnsureInitialised must have run, as it does in Haptic, Vibrate, Vib
 * and AndroidCancelVibrations.
 */
#include "game/presentation/android_taptic.h"

#include <string>

#include "game/presentation/parse_decimal.h"
#include "platform/host/device.h"
#include "platform/core/log.h"

namespace {
constexpr int32_t LAST_LEGACY_API = 25;  // VibrationEffect arrived with API 26
// Android takes the repeat argument as the index in the pattern to loop from; -1 means no loop.
constexpr int32_t PLAY_ONCE = -1;
constexpr const char* VIBRATION_EFFECT_CLASS = "android.os.VibrationEffect";

// Throws a plain runtime_error, not a MissingAndroidObject, so a handler for the latter does not
// catch it.
eng::AndroidBridge& RequireBridge() {
  eng::AndroidBridge* bridge = eng::AndroidBridge::Current();
  if (!bridge) throw std::runtime_error("AndroidTaptic: no Android runtime, nothing vibrates");
  return *bridge;
}

bool LegacyDevice() { return AndroidTaptic::AndroidSDKVersion() <= LAST_LEGACY_API; }
}  // namespace

// -1 means the level has not been read yet.
int32_t AndroidTaptic::_sdkVersion = -1;
// No wait, 20 ms at amplitude 40, 20 ms of silence, then 80 ms at 255: 120 ms in all. Each timing
// list must stay as long as its amplitude list, because createWaveform rejects lists of different
// lengths.
const std::vector<int64_t> AndroidTaptic::_successPattern{0, LightDuration, LightDuration, HeavyDuration};
const std::vector<int32_t> AndroidTaptic::_successPatternAmplitude{0, LightAmplitude, 0, HeavyAmplitude};
// Strong first, then weaker: 80 ms at 255, 20 ms of silence, 40 ms at 120.
const std::vector<int64_t> AndroidTaptic::_warningPattern{0, HeavyDuration, LightDuration, MediumDuration};
const std::vector<int32_t> AndroidTaptic::_warningPatternAmplitude{0, HeavyAmplitude, 0, MediumAmplitude};
// Four pulses of 40, 40, 80 and 20 ms with 20 ms gaps, 240 ms in all; the third is the strongest.
const std::vector<int64_t> AndroidTaptic::_failurePattern{0, MediumDuration, LightDuration, MediumDuration,
                                                          LightDuration, HeavyDuration, LightDuration, LightDuration};
const std::vector<int32_t> AndroidTaptic::_failurePatternAmplitude{
    0, MediumAmplitude, 0, MediumAmplitude, 0, HeavyAmplitude, 0, LightAmplitude};
eng::JavaObjectPtr AndroidTaptic::CurrentActivity;
eng::JavaObjectPtr AndroidTaptic::AndroidVibrator;
eng::JavaClassPtr AndroidTaptic::VibrationEffectClass;
eng::JavaObjectPtr AndroidTaptic::VibrationEffect;
int32_t AndroidTaptic::DefaultAmplitude = 0;
// The bridge that the handles below were fetched from; null while nothing is set up.
eng::AndroidBridge* AndroidTaptic::_initialisedFor = nullptr;

void AndroidTaptic::EnsureInitialised() {
  eng::AndroidBridge& bridge = RequireBridge();
  if (_initialisedFor == &bridge) return;
  // Handles, effect class and API level belong to the previous bridge, so all of them go before
  // new ones are fetched.
  ResetForTest();
  CurrentActivity = bridge.CurrentActivity();
  if (!CurrentActivity) throw MissingAndroidObject("AndroidTaptic: the host activity is missing");
  AndroidVibrator = CurrentActivity->CallObject("getSystemService", {std::string("vibrator")});
  // Set last, so a throw above leaves it null and the next call tries again. A null vibrator does
  // not prevent it: the vibrate calls check for that themselves.
  _initialisedFor = &bridge;
}

void AndroidTaptic::ResetForTest() {
  _sdkVersion = -1;
  CurrentActivity = nullptr;
  AndroidVibrator = nullptr;
  VibrationEffectClass = nullptr;
  VibrationEffect = nullptr;
  _initialisedFor = nullptr;
}

void AndroidTaptic::Haptic(HapticTypes type) {
  // Stands outside the try, so a missing runtime or activity reaches the caller as an exception;
  // only a MissingAndroidObject thrown while vibrating becomes a warning.
  EnsureInitialised();
  try {
    switch (type) {
      case HapticTypes::Selection:
      case HapticTypes::LightImpact: AndroidVibrate(LightDuration, LightAmplitude); break;
      case HapticTypes::MediumImpact: AndroidVibrate(MediumDuration, MediumAmplitude); break;
      case HapticTypes::HeavyImpact: AndroidVibrate(HeavyDuration, HeavyAmplitude); break;
      case HapticTypes::Success: AndroidVibrate(_successPattern, _successPatternAmplitude, PLAY_ONCE); break;
      case HapticTypes::Warning: AndroidVibrate(_warningPattern, _warningPatternAmplitude, PLAY_ONCE); break;
      case HapticTypes::Failure: AndroidVibrate(_failurePattern, _failurePatternAmplitude, PLAY_ONCE); break;
    }
  } catch (const MissingAndroidObject& e) {
    eng::Log::Warning(e.what());
  }
}

// The duration-only call works on old and new API levels, which makes it the fallback of the
// amplitude overload. Without a vibrator it does nothing.
void AndroidTaptic::AndroidVibrate(int64_t milliseconds) {
  if (AndroidVibrator) AndroidVibrator->Call("vibrate", {milliseconds});
}

// Falls back to the plain duration when the device is too old, the effect class is not found or no
// effect is made. On API 25, 80 ms at 255 is simply 80 ms.
void AndroidTaptic::AndroidVibrate(int64_t milliseconds, int32_t amplitude) {
  if (LegacyDevice()) {
    AndroidVibrate(milliseconds);
    return;
  }
  VibrationEffectClassInitialization();
  if (!VibrationEffectClass) {
    AndroidVibrate(milliseconds);
    return;
  }
  // Android accepts amplitudes from 1 to 255 here, which the three amplitude constants keep to.
  VibrationEffect = VibrationEffectClass->CallStaticObject("createOneShot", {milliseconds, amplitude});
  if (VibrationEffect && AndroidVibrator) AndroidVibrator->Call("vibrate", {VibrationEffect});
  else AndroidVibrate(milliseconds);
}

// Timings alone: the effect switches between off and the device's default strength. Unlike the
// one-shot, a waveform has no plain fallback, so without the effect class nothing plays.
void AndroidTaptic::AndroidVibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  if (LegacyDevice()) {
    if (AndroidVibrator) AndroidVibrator->Call("vibrate", {pattern, repeat});
    return;
  }
  VibrationEffectClassInitialization();
  if (!VibrationEffectClass) return;
  VibrationEffect = VibrationEffectClass->CallStaticObject("createWaveform", {pattern, repeat});
  if (VibrationEffect && AndroidVibrator) AndroidVibrator->Call("vibrate", {VibrationEffect});
}

void AndroidTaptic::AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes,
                                   int32_t repeat) {
  if (LegacyDevice()) {
    // Devices before effects cannot shape the strength: the timings alone.
    if (AndroidVibrator) AndroidVibrator->Call("vibrate", {pattern, repeat});
    return;
  }
  VibrationEffectClassInitialization();
  if (!VibrationEffectClass) return;
  VibrationEffect = VibrationEffectClass->CallStaticObject("createWaveform", {pattern, amplitudes, repeat});
  if (VibrationEffect && AndroidVibrator) AndroidVibrator->Call("vibrate", {VibrationEffect});
}

void AndroidTaptic::AndroidCancelVibrations() {
  EnsureInitialised();
  // Unlike the vibrate calls, which skip a missing vibrator silently, cancelling reports it to the
  // caller.
  if (!AndroidVibrator) throw MissingAndroidObject("AndroidTaptic: no vibrator service to cancel");
  AndroidVibrator->Call("cancel", {});
}

void AndroidTaptic::VibrationEffectClassInitialization() {
  // Callers rule out legacy devices first, since the class does not exist there. A class that was
  // not found is looked for again on the next call.
  if (!VibrationEffectClass) VibrationEffectClass = RequireBridge().FindClass(VIBRATION_EFFECT_CLASS);
}

int32_t AndroidTaptic::AndroidSDKVersion() {
  if (_sdkVersion != -1) return _sdkVersion;
  // On Android the description carries the API level right after a hyphen: "... / API-26 (...)".
  const std::string& os = eng::SystemInfo::operatingSystem();
  size_t hyphen = os.find('-');
  int level = 0;
  // Three characters must follow the first hyphen; for "API-26 (" they are "26 ", so ParseDecimal
  // gets a trailing space with a two-digit level. A failure leaves the cache at -1, and the next
  // call reads the text again.
  if (hyphen == std::string::npos || os.size() < hyphen + 4 || !ParseDecimal(std::string_view(os).substr(hyphen + 1, 3), level))
    throw std::runtime_error("AndroidTaptic: no API level in the system text \"" + os + "\"");
  _sdkVersion = level;
  return _sdkVersion;
}

void AndroidTaptic::Vibrate() {
  EnsureInitialised();
  // Takes the duration-only overload, so it needs neither the API level nor the effect class.
  AndroidVibrate(MediumDuration);
}

void AndroidTaptic::Vib() {
  // The plain device vibration: the service's default buzz.
  EnsureInitialised();
  AndroidVibrate(MediumDuration);
}
