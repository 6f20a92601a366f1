// The phone's vibrator as a browser offers it. A web page has no Android
// runtime, but the game only ever asks the bridge for the vibrator service and
// for vibration effects; this bridge answers those calls and turns every
// vibration into the one thing a browser can do, navigator.vibrate with a
// pattern of alternating on and off times in milliseconds, starting with on.
//
// What it understands (anything else fails as the runtime would, with
// "java.lang.NoSuchMethodError: ..."):
//   activity.getSystemService("vibrator")            the vibrator (other services: null)
//   vibrator.vibrate(long ms)                        {ms}
//   vibrator.vibrate(long[] offOnTimings, int repeat)
//   vibrator.vibrate(effect)                         the effect's pattern
//   vibrator.cancel()                                {} (stops a running vibration)
//   VibrationEffect.createOneShot(long ms, int amplitude)
//   VibrationEffect.createWaveform(long[] offOnTimings, int repeat)
//   VibrationEffect.createWaveform(long[] timings, int[] amplitudes, int repeat)
// Browsers have no strength control, so any amplitude above 0 is simply "on",
// and they cannot loop a pattern, so a repeating waveform plays once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/host/android.h"

namespace eng {

class BrowserAndroidBridge : public AndroidBridge {
 public:
  // Receives each pattern (on, off, on, ... ms); an empty one cancels.
  using VibrateFunction = std::function<void(const std::vector<int64_t>& pattern)>;

  explicit BrowserAndroidBridge(VibrateFunction vibrate);

  JavaObjectPtr CurrentActivity() override;
  // Only "android.os.VibrationEffect" exists here.
  JavaClassPtr FindClass(const std::string& name) override;

  // Android's legacy timings alternate off and on, starting with off.
  static std::vector<int64_t> PatternFromTimings(const std::vector<int64_t>& offOnTimings);
  // A waveform gives each timing its own amplitude; 0 is off. Neighbouring
  // segments of the same state merge and zero-length ones drop out.
  static std::vector<int64_t> PatternFromWaveform(const std::vector<int64_t>& timings,
                                                  const std::vector<int32_t>& amplitudes);

 private:
  std::shared_ptr<VibrateFunction> _vibrate;  // shared with the objects handed out
  JavaObjectPtr _activity;
  JavaClassPtr _effects;
};

}  // namespace eng
