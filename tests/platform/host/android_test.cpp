// The pretend Android device stands in for the phone in every vibration
// test, so it must describe calls exactly and refuse what the phone refuses.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/host/android.h"
#include "platform/core/log.h"

namespace {

using eng::JavaArgs;
using eng::JavaObjectPtr;
using Calls = std::vector<std::string>;

// Each use asks for the activity once and makes one getSystemService call, which the tests include
// in their counts. The name is passed as a std::string so that it travels as a Java string. The
// result is null when the device has no vibrator.
JavaObjectPtr Vibrator(eng::AndroidBridge& bridge) {
  return bridge.CurrentActivity()->CallObject("getSystemService", {std::string("vibrator")});
}

// Turns a thrown runtime_error into its text so that it can be compared. A call that succeeds
// gives an empty string, which matches none of the expected messages; other exception types pass
// through.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(AndroidBridge, RecordsEveryCallAsReadableText) {
  eng::RecordingAndroidBridge bridge;
  JavaObjectPtr vibrator = Vibrator(bridge);
  ASSERT_TRUE(vibrator);
  // The C++ type selects the Java one: int64_t is recorded as long and a plain int as int. A
  // literal without the cast would name a different method.
  vibrator->Call("vibrate", {int64_t{20}});
  // Times alternate between off and on, starting with off: 20 ms on, 20 off, 80 on. The -1 means
  // the pattern does not repeat.
  vibrator->Call("vibrate", {std::vector<int64_t>{0, 20, 20, 80}, -1});

  eng::JavaClassPtr effects = bridge.FindClass("android.os.VibrationEffect");
  ASSERT_TRUE(effects);
  JavaObjectPtr oneShot = effects->CallStaticObject("createOneShot", {int64_t{20}, 40});
  JavaObjectPtr wave =
      effects->CallStaticObject("createWaveform", {std::vector<int64_t>{0, 20, 20, 80}, std::vector<int32_t>{0, 40, 0, 255}, -1});
  vibrator->Call("vibrate", {oneShot});
  vibrator->Call("vibrate", {wave});
  vibrator->Call("cancel", {});

  // Calls appear in the order they were made. Effects have no readable value, so they are shown by
  // number in order of creation: the one-shot is 1, the waveform 2.
  EXPECT_EQ(bridge.calls, (Calls{
                              "activity.getSystemService(\"vibrator\")",
                              "vibrator.vibrate(long 20)",
                              "vibrator.vibrate(long[] {0,20,20,80}, int -1)",
                              "VibrationEffect.createOneShot(long 20, int 40)",
                              "VibrationEffect.createWaveform(long[] {0,20,20,80}, int[] {0,40,0,255}, int -1)",
                              "vibrator.vibrate(effect#1)",
                              "vibrator.vibrate(effect#2)",
                              "vibrator.cancel()",
                          }));
  // Class lookups and activity requests are kept apart from the calls, so they do not appear in
  // the list above.
  EXPECT_EQ(bridge.classRequests, Calls{"android.os.VibrationEffect"});
  EXPECT_EQ(bridge.activityRequests, 1);
}

TEST(AndroidBridge, SwitchesSimulateOlderOrLockedDownDevices) {
  eng::RecordingAndroidBridge bridge;
  bridge.hasVibrator = false;
  bridge.hasVibrationEffect = false;
  EXPECT_EQ(Vibrator(bridge), nullptr);
  EXPECT_EQ(bridge.FindClass("android.os.VibrationEffect"), nullptr);
  // The lookup is noted even though it found nothing, so a test can tell that the class was asked
  // for.
  EXPECT_EQ(bridge.classRequests, Calls{"android.os.VibrationEffect"});

  bridge.hasVibrator = true;
  JavaObjectPtr vibrator = Vibrator(bridge);
  // Set after the handle was fetched. It matches by method name, while the star used next matches
  // any method and makes even getSystemService fail.
  bridge.failMethod = "vibrate";
  EXPECT_EQ(FailureOf([&] { vibrator->Call("vibrate", {int64_t{20}}); }), bridge.failMessage);
  bridge.failMethod = "*";
  EXPECT_EQ(FailureOf([&] { Vibrator(bridge); }), bridge.failMessage);
  // The two are the getSystemService calls: the one that returned null and the one that succeeded.
  EXPECT_EQ(bridge.calls.size(), 2u) << "failed calls are not recorded";
}

TEST(AndroidBridge, RefusesWhatTheRuntimeRefuses) {
  eng::RecordingAndroidBridge bridge;
  JavaObjectPtr vibrator = Vibrator(bridge);
  eng::JavaClassPtr effects = bridge.FindClass("android.os.VibrationEffect");
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* failure;
  };
  // Most cases differ from a valid call in one detail. A bare 20 is an int, and no vibrate or
  // createOneShot takes an int duration. A repeat of 2 is one past the end of a two-entry pattern,
  // whose valid indexes are 0 and 1.
  const Case cases[] = {
      {"duration as int", [&] { vibrator->Call("vibrate", {20}); },
       "java.lang.NoSuchMethodError: vibrator.vibrate(int)"},
      {"one-shot with int duration", [&] { effects->CallStaticObject("createOneShot", {20, 40}); },
       "java.lang.NoSuchMethodError: VibrationEffect.createOneShot(int,int)"},
      {"amplitude 0", [&] { effects->CallStaticObject("createOneShot", {int64_t{20}, 0}); },
       "java.lang.IllegalArgumentException: amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive"},
      {"amplitudes of another length",
       [&] {
         // Two times against three amplitudes.
         effects->CallStaticObject("createWaveform",
                                   {std::vector<int64_t>{0, 20}, std::vector<int32_t>{0, 40, 0}, -1});
       },
       "java.lang.IllegalArgumentException: timing and amplitude arrays must be of equal length"},
      {"repeat past the pattern",
       [&] { vibrator->Call("vibrate", {std::vector<int64_t>{0, 20}, 2}); },
       "java.lang.ArrayIndexOutOfBoundsException: repeat 2"},
      {"null effect", [&] { vibrator->Call("vibrate", {JavaObjectPtr{}}); },
       "java.lang.NullPointerException: vibe"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.call), c.failure) << c.what;
  // Made while fetching the handle above. Refused calls leave no record, and the class lookup is
  // not counted as a call.
  EXPECT_EQ(bridge.calls.size(), 1u) << "only getSystemService went through";
}

TEST(AndroidBridge, HandlesOutliveTheirBridgeSafely) {
  // Declared outside the block so that the handle is still held after the bridge has been
  // destroyed.
  JavaObjectPtr vibrator;
  {
    eng::RecordingAndroidBridge bridge;
    eng::AndroidBridge::SetCurrent(&bridge);
    vibrator = Vibrator(bridge);
  }
  EXPECT_EQ(eng::AndroidBridge::Current(), nullptr) << "a dying bridge stops being the current one";
  // The handle has to notice that its bridge is gone and throw, instead of reaching into the
  // destroyed object.
  EXPECT_EQ(FailureOf([&] { vibrator->Call("vibrate", {int64_t{20}}); }),
            "java.lang.IllegalStateException: the Android runtime has gone");
}

TEST(AndroidBridge, TheLoggingBridgeOnlyLogs) {
  // Created before the bridge, so that it is already listening when the first line is logged.
  eng::LogCapture log;
  eng::LoggingAndroidBridge bridge;
  JavaObjectPtr vibrator = Vibrator(bridge);
  ASSERT_TRUE(vibrator);
  vibrator->Call("vibrate", {int64_t{40}});
  // The same wording as the recorded calls, with a prefix.
  EXPECT_TRUE(log.Contains("[Android] vibrator.vibrate(long 40)"));
  // Handles from this bridge work like the recording ones, but the list of calls stays empty.
  EXPECT_TRUE(bridge.calls.empty());
}

}  // namespace
