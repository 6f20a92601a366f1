// In the browser every vibration ends as a navigator.vibrate pattern, so the
// bridge must turn Android's timings into on-first patterns exactly, and the
// game's own requests must come out as the vibrations they stand for.
#include "platform/host/browser_android_bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/presentation/android_taptic.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/host/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"

namespace {

using Pattern = std::vector<int64_t>;
using Patterns = std::vector<Pattern>;

// A test drives this fixture by calling Vibrator() or Effects() as Java code would, then reads
// played. The bridge's callback captures this, so a Browser has to stay at the address where it
// was built. played is declared before bridge, which means the list exists before anything can be
// pushed and outlives the bridge.
struct Browser {
  Patterns played;
  eng::BrowserAndroidBridge bridge{[this](const Pattern& p) { played.push_back(p); }};
  eng::JavaObjectPtr Vibrator() { return bridge.CurrentActivity()->CallObject("getSystemService", {std::string("vibrator")}); }
  eng::JavaClassPtr Effects() { return bridge.FindClass("android.os.VibrationEffect"); }
};

// Gives the text of the runtime_error that call throws, or an empty string when it throws nothing,
// so a refusal that never happens shows up as a mismatch. Exceptions of another type pass through
// and fail the test.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(BrowserAndroidBridge, AndroidTimingsBecomeOnFirstPatterns) {
  struct Case {
    const char* name;
    Pattern timings;
    std::vector<int32_t> amplitudes;  // empty: legacy alternating off/on timings
    Pattern expected;
  };
  // An on-first pattern has to begin with a vibration: {100, 20} therefore gains a leading 0,
  // while {0, 20, 30} loses both its empty first pause and its closing one, leaving {20}.
  // Waveforms keep only on or off, so 10 at strength 50 and 20 at 255 join into 30. A zero-length
  // pause vanishes and lets its neighbours join, 20 + 20 = 40. All off gives {0}, but no timings
  // at all give {}.
  const Case cases[] = {
      {"legacy, opening with no pause", {0, 20, 20, 80}, {}, {20, 20, 80}},
      {"legacy, opening with a pause", {100, 20}, {}, {0, 100, 20}},
      {"legacy, closing pause dropped", {0, 20, 30}, {}, {20}},
      {"waveform success", {0, 20, 20, 80}, {0, 40, 0, 255}, {20, 20, 80}},
      {"waveform failure", {0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}, {40, 20, 40, 20, 80, 20, 20}},
      {"neighbouring on segments merge", {10, 20, 30}, {50, 255, 0}, {30}},
      {"zero-length segments vanish", {20, 0, 20}, {255, 0, 255}, {40}},
      {"all off plays nothing", {50}, {0}, {0}},
      {"empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    // The empty case has no amplitudes either, so it too goes through PatternFromTimings.
    Pattern got = c.amplitudes.empty() ? eng::BrowserAndroidBridge::PatternFromTimings(c.timings)
                                       : eng::BrowserAndroidBridge::PatternFromWaveform(c.timings, c.amplitudes);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(BrowserAndroidBridge, EveryVibratorCallFormReachesTheBrowser) {
  Browser b;
  eng::JavaObjectPtr vibrator = b.Vibrator();
  eng::JavaClassPtr effects = b.Effects();
  ASSERT_TRUE(vibrator);
  ASSERT_TRUE(effects);
  // The argument's type picks the Java overload: a long is a duration, while a plain int here
  // would be refused as an unknown method.
  vibrator->Call("vibrate", {int64_t{20}});
  vibrator->Call("vibrate", {Pattern{0, 20, 20, 80}, -1});
  vibrator->Call("vibrate", {effects->CallStaticObject("createOneShot", {int64_t{40}, 120})});
  vibrator->Call("vibrate", {effects->CallStaticObject("createWaveform", {Pattern{0, 80, 20, 40}, -1})});
  // A repeat index of 0 asks Android to loop from the start, where -1 means play once. Both reach
  // the browser as a single pass of the pattern.
  vibrator->Call("vibrate", {effects->CallStaticObject(
                                "createWaveform", {Pattern{0, 80, 20, 40}, std::vector<int32_t>{0, 255, 0, 120}, 0})});
  vibrator->Call("cancel", {});
  // One entry per call, in call order. Strength is gone, so the waveform with amplitudes gives the
  // same pattern as the one without, and cancel arrives as an empty pattern.
  EXPECT_EQ(b.played, (Patterns{{20}, {20, 20, 80}, {40}, {80, 20, 40}, {80, 20, 40}, {}}));

  // Services and classes the bridge does not know come back as null and do not throw, unlike
  // unknown methods.
  EXPECT_EQ(b.bridge.CurrentActivity()->CallObject("getSystemService", {std::string("audio")}), nullptr);
  EXPECT_EQ(b.bridge.FindClass("android.os.Vibrator"), nullptr);
}

TEST(BrowserAndroidBridge, CallsTheRuntimeWouldRefuseFailWithItsMessages) {
  Browser b;
  eng::JavaObjectPtr vibrator = b.Vibrator();
  eng::JavaClassPtr effects = b.Effects();
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  // Argument types are part of finding a method, so a long amplitude or an int duration is a
  // NoSuchMethodError that lists each argument with its type. Values out of range on a method that
  // does exist are an IllegalArgumentException.
  const Case cases[] = {
      {"amplitude int passed as long", [&] { effects->CallStaticObject("createOneShot", {int64_t{20}, int64_t{40}}); },
       "java.lang.NoSuchMethodError: VibrationEffect.createOneShot(long 20, long 40)"},
      {"amplitude above 255", [&] { effects->CallStaticObject("createOneShot", {int64_t{20}, 256}); },
       "java.lang.IllegalArgumentException: amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive"},
      {"no duration", [&] { effects->CallStaticObject("createOneShot", {int64_t{0}, 40}); },
       "java.lang.IllegalArgumentException: timing must be positive"},
      {"amplitudes shorter than timings",
       [&] { effects->CallStaticObject("createWaveform", {Pattern{0, 20}, std::vector<int32_t>{0}, -1}); },
       "java.lang.IllegalArgumentException: timing and amplitude arrays must be of equal length"},
      {"duration as int", [&] { vibrator->Call("vibrate", {20}); }, "java.lang.NoSuchMethodError: vibrator.vibrate(int 20)"},
      {"a null effect", [&] { vibrator->Call("vibrate", {eng::JavaObjectPtr{}}); },
       "java.lang.IllegalArgumentException: vibrate needs an effect made by VibrationEffect"},
      {"unknown activity method", [&] { b.bridge.CurrentActivity()->Call("finish", {}); },
       "java.lang.NoSuchMethodError: activity.finish()"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.call), c.message) << c.name;
  // A refused call must fail before any pattern is handed to the browser.
  EXPECT_TRUE(b.played.empty());
}

TEST(BrowserAndroidBridge, AVibratorHandedOutStillVibratesAfterTheBridgeIsGone) {
  // The callback holds its own share of this list, so the list lives on whether or not the bridge
  // does.
  auto played = std::make_shared<Patterns>();
  eng::JavaObjectPtr vibrator;
  {
    eng::BrowserAndroidBridge bridge([played](const Pattern& p) { played->push_back(p); });
    vibrator = bridge.CurrentActivity()->CallObject("getSystemService", {std::string("vibrator")});
  }
  // The bridge was destroyed at the end of the block, so the vibrator has to carry what it needs
  // to play and must not reach back through the bridge.
  vibrator->Call("vibrate", {int64_t{20}});
  EXPECT_EQ(*played, Patterns{{20}});
}

// The game as the web page runs it: effects from API 26 on, one-shots and waveforms.
TEST(BrowserAndroidBridge, TheGamesVibrationLevelsPlayAsTheirPatterns) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  eng::Prefs::OpenInMemory();
  // The API level comes from this text; 34 is above 26, which puts the game on the effects path.
  eng::SystemInfo::SetOperatingSystem("Android OS 14 / API-34 (browser)");
  Browser b;
  eng::AndroidBridge::SetCurrent(&b.bridge);
  AndroidTaptic::ResetForTest();
  VibratorManager::ResetForTest();

  // Six levels are triggered and five patterns are expected, so one of the triggers adds no
  // pattern.
  for (int level : {1, 2, 4, 5, 6, 7}) VibratorManager::Trigger(level);
  EXPECT_EQ(b.played, (Patterns{{20}, {40}, {20, 20, 80}, {80, 20, 40}, {40, 20, 40, 20, 80, 20, 20}}));

  // The current bridge is a plain pointer to b's member, so it is cleared before b goes out of
  // scope; later tests would otherwise find a dangling pointer.
  eng::AndroidBridge::SetCurrent(nullptr);
  AndroidTaptic::ResetForTest();
  VibratorManager::ResetForTest();
  eng::SystemInfo::Reset();
}

}  // namespace
