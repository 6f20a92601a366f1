/*
 * Answers Java-style calls for the vibrator and turns each accepted one into on and off
 * milliseconds for a callback. Calls on its objects are matched by method name and exact argument
 * types, and whatever does not match throws. The activity hands out the vibrator, the effect class
 * makes effects that hold a finished pattern, and the vibrator passes on that pattern or one built
 * from its own arguments.
 */
#include "platform/host/browser_android_bridge.h"

#include <stdexcept>
#include <variant>

namespace eng {

namespace {

using VibrateFunction = BrowserAndroidBridge::VibrateFunction;
constexpr int32_t DEFAULT_AMPLITUDE = -1;  // the device's own strength
constexpr int32_t MAX_AMPLITUDE = 255;

// True when the arguments have exactly these Java types, in order.
template <class... T>
bool Takes(const JavaArgs& args) {
  // The size must match before an element is read, since the fold below indexes args once per
  // type. An int32_t where an int64_t is expected is a mismatch, not a conversion.
  if (args.size() != sizeof...(T)) return false;
  size_t i = 0;
  return (std::holds_alternative<T>(args[i++]) && ...);
}

[[noreturn]] void NoSuchMethod(const std::string& owner, const std::string& method, const JavaArgs& args) {
  throw std::runtime_error("java.lang.NoSuchMethodError: " + owner + "." + method + "(" + DescribeJavaArgs(args) + ")");
}

[[noreturn]] void Refused(const std::string& why) { throw std::runtime_error("java.lang.IllegalArgumentException: " + why); }

// A made effect only remembers what it will play.
class Effect : public JavaObject {
 public:
  explicit Effect(std::vector<int64_t> pattern) : pattern(std::move(pattern)) {}
  JavaObjectPtr CallObject(const std::string& method, const JavaArgs& args) override { NoSuchMethod("effect", method, args); }
  void Call(const std::string& method, const JavaArgs& args) override { NoSuchMethod("effect", method, args); }
  std::string Label() const override { return "effect"; }
  const std::vector<int64_t> pattern;
};

class Vibrator : public JavaObject {
 public:
  explicit Vibrator(std::shared_ptr<VibrateFunction> vibrate) : _vibrate(std::move(vibrate)) {}
  JavaObjectPtr CallObject(const std::string& method, const JavaArgs& args) override { NoSuchMethod("vibrator", method, args); }
  void Call(const std::string& method, const JavaArgs& args) override {
    if (method == "vibrate" && Takes<int64_t>(args)) return Play({std::get<int64_t>(args[0])});
    if (method == "vibrate" && Takes<std::vector<int64_t>, int32_t>(args))
      return Play(BrowserAndroidBridge::PatternFromTimings(std::get<std::vector<int64_t>>(args[0])));
    if (method == "vibrate" && Takes<JavaObjectPtr>(args)) {
      // The cast gives null for a null argument as well as for an object of another class, so both
      // are refused.
      auto effect = std::dynamic_pointer_cast<Effect>(std::get<JavaObjectPtr>(args[0]));
      if (!effect) Refused("vibrate needs an effect made by VibrationEffect");
      return Play(effect->pattern);
    }
    if (method == "cancel" && args.empty()) return Play({});
    NoSuchMethod("vibrator", method, args);
  }
  std::string Label() const override { return "vibrator"; }

 private:
  void Play(const std::vector<int64_t>& pattern) {
    // Calling an empty std::function would throw, so without a callback the vibration is silently
    // dropped.
    if (*_vibrate) (*_vibrate)(pattern);
  }
  // Shared with the bridge, so a vibrator the game still holds keeps its callback after the bridge
  // is gone.
  std::shared_ptr<VibrateFunction> _vibrate;
};

class Activity : public JavaObject {
 public:
  explicit Activity(std::shared_ptr<VibrateFunction> vibrate) : _vibrator(std::make_shared<Vibrator>(std::move(vibrate))) {}
  JavaObjectPtr CallObject(const std::string& method, const JavaArgs& args) override {
    if (method != "getSystemService" || !Takes<std::string>(args)) NoSuchMethod("activity", method, args);
    return std::get<std::string>(args[0]) == "vibrator" ? _vibrator : nullptr;
  }
  void Call(const std::string& method, const JavaArgs& args) override { NoSuchMethod("activity", method, args); }
  std::string Label() const override { return "activity"; }

 private:
  JavaObjectPtr _vibrator;
};

class VibrationEffectClass : public JavaClass {
 public:
  JavaObjectPtr CallStaticObject(const std::string& method, const JavaArgs& args) override {
    if (method == "createOneShot" && Takes<int64_t, int32_t>(args)) {
      int64_t ms = std::get<int64_t>(args[0]);
      int32_t amplitude = std::get<int32_t>(args[1]);
      if (ms <= 0) Refused("timing must be positive");
      // Lets through -1 and 1 to 255; 0 is refused, although a waveform may use it for a pause.
      // The amplitude is only checked: the effect keeps just the duration.
      if (amplitude != DEFAULT_AMPLITUDE && (amplitude < 1 || amplitude > MAX_AMPLITUDE))
        Refused("amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive");
      return std::make_shared<Effect>(std::vector<int64_t>{ms});
    }
    if (method == "createWaveform" && Takes<std::vector<int64_t>, int32_t>(args))
      return std::make_shared<Effect>(BrowserAndroidBridge::PatternFromTimings(std::get<std::vector<int64_t>>(args[0])));
    if (method == "createWaveform" && Takes<std::vector<int64_t>, std::vector<int32_t>, int32_t>(args)) {
      auto& timings = std::get<std::vector<int64_t>>(args[0]);
      auto& amplitudes = std::get<std::vector<int32_t>>(args[1]);
      // PatternFromWaveform stops at the shorter array, so a mismatch has to be caught before it.
      if (timings.size() != amplitudes.size()) Refused("timing and amplitude arrays must be of equal length");
      return std::make_shared<Effect>(BrowserAndroidBridge::PatternFromWaveform(timings, amplitudes));
    }
    NoSuchMethod("VibrationEffect", method, args);
  }
  std::string Label() const override { return "VibrationEffect"; }
};

}  // namespace

// Members are initialised in the order the header declares them: _vibrate must exist before
// _activity copies it, or the vibrator would hold a null pointer that Play dereferences.
BrowserAndroidBridge::BrowserAndroidBridge(VibrateFunction vibrate)
    : _vibrate(std::make_shared<VibrateFunction>(std::move(vibrate))),
      _activity(std::make_shared<Activity>(_vibrate)),
      _effects(std::make_shared<VibrationEffectClass>()) {}

JavaObjectPtr BrowserAndroidBridge::CurrentActivity() { return _activity; }

JavaClassPtr BrowserAndroidBridge::FindClass(const std::string& name) {
  return name == "android.os.VibrationEffect" ? _effects : nullptr;
}

std::vector<int64_t> BrowserAndroidBridge::PatternFromTimings(const std::vector<int64_t>& offOnTimings) {
  std::vector<int32_t> amplitudes(offOnTimings.size());
  // Odd positions are on: {0, 100, 50, 200} gets amplitudes {0, 255, 0, 255} and comes out as
  // {100, 50, 200}, the empty opening pause being skipped.
  for (size_t i = 0; i < amplitudes.size(); ++i) amplitudes[i] = i % 2 ? MAX_AMPLITUDE : 0;
  return PatternFromWaveform(offOnTimings, amplitudes);
}

std::vector<int64_t> BrowserAndroidBridge::PatternFromWaveform(const std::vector<int64_t>& timings,
                                                               const std::vector<int32_t>& amplitudes) {
  std::vector<int64_t> pattern;
  bool on = true;  // the browser's pattern opens with an on time
  int64_t length = 0;
  for (size_t i = 0; i < timings.size() && i < amplitudes.size(); ++i) {
    // Skipped before the state is compared, so an empty pause does not split its neighbours: {40,
    // 0, 60} with amplitudes {255, 0, 255} gives {100}.
    if (timings[i] <= 0) continue;
    bool segmentOn = amplitudes[i] != 0;
    // A length is pushed only when the state flips. An opening pause therefore pushes a 0 first,
    // which keeps on times at even positions: {30, 100} with amplitudes {0, 255} gives {0, 30,
    // 100}.
    if (segmentOn != on) {
      pattern.push_back(length);
      on = segmentOn;
      length = 0;
    }
    length += timings[i];
  }
  if (on && length > 0) pattern.push_back(length);  // a closing pause plays nothing
  return pattern;
}

}  // namespace eng
