// The stand-in Android devices: the recording one for tests and the logging
// one for desktop runs.
#include <stdexcept>

#include "platform/host/android.h"
#include "platform/core/log.h"

namespace eng {

// Shared by the bridge and every object or class it hands out. The bridge's destructor clears the
// pointer, so objects that live longer find null instead of a dangling address.
struct RecordingAndroidBridge::Core {
  RecordingAndroidBridge* bridge = nullptr;
};

namespace {
using Core = RecordingAndroidBridge::Core;

// Every forwarded call passes through here, which turns a destroyed bridge into an exception.
RecordingAndroidBridge& Alive(const Core& core) {
  if (!core.bridge) throw std::runtime_error("java.lang.IllegalStateException: the Android runtime has gone");
  return *core.bridge;
}

// Has no behaviour of its own: calls go to the bridge's Handle with the label as owner. The label
// therefore decides which methods work, and isn't just text for messages.
class FakeObject final : public JavaObject {
 public:
  FakeObject(std::shared_ptr<Core> core, std::string label) : _core(std::move(core)), _label(std::move(label)) {}
  JavaObjectPtr CallObject(const std::string& method, const JavaArgs& args) override {
    return Alive(*_core).Handle(_label, method, args);
  }
  // Drops the result, but the call is checked and recorded just as in CallObject.
  void Call(const std::string& method, const JavaArgs& args) override { Alive(*_core).Handle(_label, method, args); }
  std::string Label() const override { return _label; }

 private:
  std::shared_ptr<Core> _core;
  std::string _label;
};

class FakeClass final : public JavaClass {
 public:
  FakeClass(std::shared_ptr<Core> core, std::string label) : _core(std::move(core)), _label(std::move(label)) {}
  JavaObjectPtr CallStaticObject(const std::string& method, const JavaArgs& args) override {
    return Alive(*_core).Handle(_label, method, args);
  }
  std::string Label() const override { return _label; }

 private:
  std::shared_ptr<Core> _core;
  std::string _label;
};

// The Java parameter types of a call, as in "long[],int".
std::string Signature(const JavaArgs& args) {
  // Indexed by the variant's index(), so the order must match the alternatives of JavaArg. Handle
  // compares these names to tell overloads apart.
  static const char* const KINDS[] = {"long", "int", "String", "long[]", "int[]", "Object"};
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    out += KINDS[args[i].index()];
  }
  return out;
}

[[noreturn]] void NoSuchMethod(const std::string& owner, const std::string& method, const JavaArgs& args) {
  throw std::runtime_error("java.lang.NoSuchMethodError: " + owner + "." + method + "(" + Signature(args) + ")");
}

[[noreturn]] void IllegalArgument(const std::string& why) {
  throw std::runtime_error("java.lang.IllegalArgumentException: " + why);
}

// -1 stands for the default amplitude and passes in both cases. Zero is accepted for steps of a
// waveform but not for a one-shot.
bool ValidAmplitude(int32_t a, bool zeroAllowed) { return a == -1 || (a >= (zeroAllowed ? 0 : 1) && a <= 255); }

// -1 means no repeat; otherwise the value is an index into the timings. Four timings allow -1 to
// 3, and an empty array allows just -1.
void CheckRepeat(int32_t repeat, size_t length) {
  if (repeat < -1 || repeat >= static_cast<int32_t>(length))
    throw std::runtime_error("java.lang.ArrayIndexOutOfBoundsException: repeat " + std::to_string(repeat));
}

// Handle must have checked the signature first, since std::get throws on another type. Three
// arguments mean amplitudes are present; the repeat index is last in both forms.
void CheckWaveform(const JavaArgs& args) {
  const auto& timings = std::get<std::vector<int64_t>>(args[0]);
  for (int64_t t : timings)
    if (t < 0) IllegalArgument("timings must all be >= 0");
  if (args.size() == 3) {
    const auto& amplitudes = std::get<std::vector<int32_t>>(args[1]);
    if (amplitudes.size() != timings.size()) IllegalArgument("timing and amplitude arrays must be of equal length");
    for (int32_t a : amplitudes)
      if (!ValidAmplitude(a, true)) IllegalArgument("amplitudes must all be DEFAULT_AMPLITUDE or between 0 and 255");
  }
  CheckRepeat(std::get<int32_t>(args.back()), timings.size());
}
}  // namespace

RecordingAndroidBridge::RecordingAndroidBridge() : _core(std::make_shared<Core>()) {
  _core->bridge = this;
  _activity = NewObject("activity");
}

RecordingAndroidBridge::~RecordingAndroidBridge() {
  // Cut the link first, so objects still held elsewhere fail cleanly. The current bridge is unset
  // only if it is this one, leaving another that has replaced it in place.
  _core->bridge = nullptr;
  if (AndroidBridge::Current() == this) AndroidBridge::SetCurrent(nullptr);
}

JavaObjectPtr RecordingAndroidBridge::NewObject(std::string label) {
  return std::make_shared<FakeObject>(_core, std::move(label));
}

JavaObjectPtr RecordingAndroidBridge::CurrentActivity() {
  ++activityRequests;
  return _activity;
}

JavaClassPtr RecordingAndroidBridge::FindClass(const std::string& name) {
  if (record) classRequests.push_back(name);
  if (name == "android.os.VibrationEffect" && hasVibrationEffect)
    return std::make_shared<FakeClass>(_core, "VibrationEffect");
  return nullptr;
}

// Works in a fixed order: forced failure, argument checks, result, then the record. A throw on the
// way leaves no trace in calls.
JavaObjectPtr RecordingAndroidBridge::Handle(const std::string& owner, const std::string& method,
                                             const JavaArgs& args) {
  // Compares the method name alone, so the failure applies whichever object or class is called.
  if (failMethod == "*" || failMethod == method) throw std::runtime_error(failMessage);
  const std::string sig = Signature(args);
  JavaObjectPtr result;
  if (owner == "activity" && method == "getSystemService") {
    if (sig != "String") NoSuchMethod(owner, method, args);
    // Another service name, or a device without a vibrator, gives null, yet the call still counts
    // as one that went through.
    if (std::get<std::string>(args[0]) == "vibrator" && hasVibrator) result = NewObject("vibrator");
  } else if (owner == "vibrator" && method == "vibrate") {
    // The signature picks the overload: a pattern with a repeat index, an effect object that must
    // not be null, or a plain duration. Passing an int as the duration ends in NoSuchMethod.
    if (sig == "long[],int") {
      CheckRepeat(std::get<int32_t>(args[1]), std::get<std::vector<int64_t>>(args[0]).size());
    } else if (sig == "Object") {
      if (!std::get<JavaObjectPtr>(args[0])) throw std::runtime_error("java.lang.NullPointerException: vibe");
    } else if (sig != "long") {
      NoSuchMethod(owner, method, args);
    }
  } else if (owner == "vibrator" && method == "cancel") {
    if (!args.empty()) NoSuchMethod(owner, method, args);
  } else if (owner == "VibrationEffect" && method == "createOneShot") {
    if (sig != "long,int") NoSuchMethod(owner, method, args);
    if (std::get<int64_t>(args[0]) <= 0) IllegalArgument("timing must be greater than 0");
    if (!ValidAmplitude(std::get<int32_t>(args[1]), false))
      IllegalArgument("amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive");
    // The counter moves after the checks, so a refused effect uses up no number. Waveforms share
    // it: a one-shot and then a waveform become effect#1 and effect#2.
    result = NewObject("effect#" + std::to_string(++_effects));
  } else if (owner == "VibrationEffect" && method == "createWaveform") {
    if (sig != "long[],int[],int" && sig != "long[],int") NoSuchMethod(owner, method, args);
    CheckWaveform(args);
    result = NewObject("effect#" + std::to_string(++_effects));
  }
  // Anything else goes through and gives null, as a void method would.

  std::string text = owner + "." + method + "(" + DescribeJavaArgs(args) + ")";
  if (record) calls.push_back(text);
  // Runs even when record is off, which is how the logging bridge gets its lines without filling
  // calls.
  Noted(text);
  return result;
}

void LoggingAndroidBridge::Noted(const std::string& call) { Log::Info("[Android] " + call); }

}  // namespace eng
