// A small bridge into the Android (Java) runtime: objects and classes of the
// host app, called by method name with typed arguments, as JNI would.
//
//   auto activity = AndroidBridge::Current()->CurrentActivity();
//   auto vibrator = activity->CallObject("getSystemService", {std::string("vibrator")});
//   vibrator->Call("vibrate", {int64_t{20}});
//
// The argument types pick the Java overload, so a duration must be passed as
// int64_t (Java long) and an amplitude as int32_t (Java int). Failures inside
// the runtime (no such method, a Java exception) arrive as std::runtime_error
// whose what() is the runtime's message.
//
// There is no bridge by default (Current() is null): callers take that as
// "not running on Android". RecordingAndroidBridge stands in for tests,
// LoggingAndroidBridge for desktop runs.
//
// Each engine reaches a bridge of its own (AndroidRuntime), so two games side
// by side each vibrate their own stand-in phone. The Android runtime a
// process runs in is the process's: SetCurrent outside any engine installs
// it for every engine that has no bridge of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/engine_module.h"

namespace eng {

class JavaObject;
using JavaObjectPtr = std::shared_ptr<JavaObject>;

// One argument: Java long, int, String, long[], int[] or an object.
using JavaArg = std::variant<int64_t, int32_t, std::string, std::vector<int64_t>, std::vector<int32_t>, JavaObjectPtr>;
using JavaArgs = std::vector<JavaArg>;

// Readable text of arguments: "long 20", "int -1", "\"vibrator\"",
// "long[] {0,20,20,80}", "int[] {0,40}", an object's label, "null".
std::string DescribeJavaArg(const JavaArg& a);
// The arguments joined by ", ".
std::string DescribeJavaArgs(const JavaArgs& args);

class JavaObject {
 public:
  virtual ~JavaObject() = default;
  // Calls a method that returns an object (null when it returned null).
  virtual JavaObjectPtr CallObject(const std::string& method, const JavaArgs& args) = 0;
  // Calls a method whose result is not needed.
  virtual void Call(const std::string& method, const JavaArgs& args) = 0;
  // Short name for messages and records ("vibrator", "effect#1").
  virtual std::string Label() const = 0;
};

class JavaClass {
 public:
  virtual ~JavaClass() = default;
  virtual JavaObjectPtr CallStaticObject(const std::string& method, const JavaArgs& args) = 0;
  // The class's simple name ("VibrationEffect").
  virtual std::string Label() const = 0;
};
using JavaClassPtr = std::shared_ptr<JavaClass>;

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  // The activity that hosts the game.
  virtual JavaObjectPtr CurrentActivity() = 0;
  // A class by its full name ("android.os.VibrationEffect"); null when the
  // device does not have it.
  virtual JavaClassPtr FindClass(const std::string& name) = 0;

  // The bridge the current engine uses (the process's when the engine has
  // none of its own); null when there is no Android runtime.
  static AndroidBridge* Current();
  // The current engine's bridge (the process's outside any engine).
  static void SetCurrent(AndroidBridge* bridge);
};

// The bridge one engine's game reaches.
class AndroidRuntime : public EngineModule {
 public:
  ~AndroidRuntime() override;
  AndroidBridge* bridge() const { return _bridge; }
  // Uses a bridge someone else keeps (null: no Android runtime).
  void Use(AndroidBridge* bridge) { _bridge = bridge; }
  // Uses a bridge the engine keeps for as long as it runs.
  AndroidBridge& Own(std::unique_ptr<AndroidBridge> bridge);

 private:
  AndroidBridge* _bridge = nullptr;
  std::unique_ptr<AndroidBridge> _owned;
};

// A pretend Android device for tests. Every method call that goes through on
// one of its objects or classes is kept in `calls` as text, for example
//   activity.getSystemService("vibrator")
//   vibrator.vibrate(long 20)
//   VibrationEffect.createOneShot(long 20, int 40)
//   vibrator.vibrate(long[] {0,20,20,80}, int -1)
//   vibrator.vibrate(effect#1)
// Each effect made is a new object labelled effect#1, effect#2, ...
// The methods a vibration needs check their arguments as the runtime would:
// a wrong overload fails with "java.lang.NoSuchMethodError: ...", values the
// runtime refuses (an amplitude above 255, amplitudes that do not match the
// timings) with "java.lang.IllegalArgumentException: ...". Calls that fail
// are not recorded. Objects handed out outlive the bridge safely: once it is
// gone their calls fail.
class RecordingAndroidBridge : public AndroidBridge {
 public:
  RecordingAndroidBridge();
  ~RecordingAndroidBridge() override;
  RecordingAndroidBridge(const RecordingAndroidBridge&) = delete;
  RecordingAndroidBridge& operator=(const RecordingAndroidBridge&) = delete;

  // ---- Switches
  // False: the device predates android.os.VibrationEffect (FindClass gives null).
  bool hasVibrationEffect = true;
  // False: getSystemService("vibrator") gives null.
  bool hasVibrator = true;
  // A method of this name ("*" for every method) throws instead of running.
  std::string failMethod;
  std::string failMessage = "java.lang.SecurityException: vibration not allowed";

  // ---- What happened (kept only while `record` is on)
  bool record = true;
  std::vector<std::string> calls;
  std::vector<std::string> classRequests;  // names passed to FindClass, in order
  int activityRequests = 0;

  JavaObjectPtr CurrentActivity() override;
  JavaClassPtr FindClass(const std::string& name) override;

  // Runs for every call that went through; the logging bridge adds its line here.
  virtual void Noted(const std::string& call) { (void)call; }
  // The objects and classes report their calls here; returns the result.
  JavaObjectPtr Handle(const std::string& owner, const std::string& method, const JavaArgs& args);

  struct Core;  // what the handed-out objects share with the bridge

 private:
  JavaObjectPtr NewObject(std::string label);
  std::shared_ptr<Core> _core;
  JavaObjectPtr _activity;
  int _effects = 0;
};

// For desktop runs: a device with a vibrator and VibrationEffect whose calls
// only write what they would do to the log ("[Android] vibrator.vibrate(long 20)").
class LoggingAndroidBridge : public RecordingAndroidBridge {
 public:
  LoggingAndroidBridge() { record = false; }
  void Noted(const std::string& call) override;
};

}  // namespace eng
