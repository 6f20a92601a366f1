/*
 * Follows a vibration request from the facade down to the recorded Android calls, over good, old
 * and failing devices. A request first copies the HUD's saved "VIB" switch into the facade's own
 * "VibratorEnable"; if that is on, the device layer fetches the vibrator service and picks its
 * calls by API level. Service and API level are cached after first use, so a test that changes the
 * device has to reset the device layer before the next request. The later tests cover listeners,
 * device model checks and the toggle button.
 */
#include "game/presentation/vibrator_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/android_taptic.h"
#include "game/presentation/vibrator_btn_ui.h"
#include "platform/host/android.h"
#include "platform/host/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"

namespace {

using Calls = std::vector<std::string>;

// API 26 is where Android gained VibrationEffect, so these two texts select the effect calls and
// the older plain calls.
constexpr const char* API_26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)";
constexpr const char* API_25 = "Android OS 7.1.1 / API-25 (NMF26X/3763)";
// How the recording bridge writes down the fetch of the vibrator service, which comes ahead of the
// vibration calls.
constexpr const char* GET_VIBRATOR = "activity.getSystemService(\"vibrator\")";
constexpr const char* OFF_LINE = "[VibratorManager]:VibratorEnable==False";

// A pretend Android phone for each test; the facade and the bridge start as
// in a new program run.
class VibrationTest : public ::testing::Test {
 protected:
  VibrationTest() {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    eng::SystemInfo::SetOperatingSystem(API_26);
    eng::AndroidBridge::SetCurrent(&phone);
    AndroidTaptic::ResetForTest();
    VibratorManager::ResetForTest();
  }
  ~VibrationTest() override {
    // Runs before the members are destroyed, so the bridge is unhooked while the phone it points
    // to still exists.
    eng::AndroidBridge::SetCurrent(nullptr);
    AndroidTaptic::ResetForTest();
    VibratorManager::ResetForTest();
    eng::SystemInfo::Reset();
  }
  // The calls after reaching the vibrator service.
  Calls VibrationCalls() const {
    // Works on a copy, so the phone's own record stays whole for other checks.
    Calls c = phone.calls;
    if (!c.empty() && c.front() == GET_VIBRATOR) c.erase(c.begin());
    return c;
  }

  eng::Engine engine;
  eng::RecordingAndroidBridge phone;
  eng::LogCapture log;
};

TEST_F(VibrationTest, EachLevelReachesTheVibratorWithItsOwnCallForTheApiLevel) {
  struct Case {
    const char* os;
    int level;
    Calls calls;
  };
  const std::string effect = "vibrator.vibrate(effect#1)";
  // In a waveform the times alternate between pause and buzz. Level 4's {0,20,20,80} with
  // strengths {0,40,0,255} is no wait, 20 ms weak, 20 ms pause, 80 ms at full strength, and -1
  // means no repeat. Below API 26 the same times are sent without strengths. Level 7 has no
  // pattern, yet the request is still logged.
  const Case cases[] = {
      {API_26, 0, {"VibrationEffect.createOneShot(long 20, int 40)", effect}},
      {API_26, 1, {"VibrationEffect.createOneShot(long 20, int 40)", effect}},
      {API_26, 2, {"VibrationEffect.createOneShot(long 40, int 120)", effect}},
      {API_26, 3, {"VibrationEffect.createOneShot(long 80, int 255)", effect}},
      {API_26, 4, {"VibrationEffect.createWaveform(long[] {0,20,20,80}, int[] {0,40,0,255}, int -1)", effect}},
      {API_26, 5, {"VibrationEffect.createWaveform(long[] {0,80,20,40}, int[] {0,255,0,120}, int -1)", effect}},
      {API_26,
       6,
       {"VibrationEffect.createWaveform(long[] {0,40,20,40,20,80,20,20}, int[] {0,120,0,120,0,255,0,40}, int -1)",
        effect}},
      {API_26, 7, {}},
      {API_25, 1, {"vibrator.vibrate(long 20)"}},
      {API_25, 2, {"vibrator.vibrate(long 40)"}},
      {API_25, 4, {"vibrator.vibrate(long[] {0,20,20,80}, int -1)"}},
      {API_25, 6, {"vibrator.vibrate(long[] {0,40,20,40,20,80,20,20}, int -1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.os << " level " << c.level);
    eng::RecordingAndroidBridge device;
    eng::AndroidBridge::SetCurrent(&device);
    // Drops the service and API level cached from the previous row; without it this row's device
    // and system text would be ignored.
    AndroidTaptic::ResetForTest();
    eng::SystemInfo::SetOperatingSystem(c.os);
    log.Clear();

    VibratorManager::Trigger(c.level);

    // The service is fetched even for a level that then makes no vibration call.
    Calls expected{GET_VIBRATOR};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[VibratorManager]:Trigger" + std::to_string(c.level)}));
  }
}

TEST_F(VibrationTest, WithTheHudSwitchOffNothingReachesAndroid) {
  eng::Prefs::SetInt("VIB", 0);
  std::vector<bool> told;
  VibratorManager::BindEvent([&](bool on) { told.push_back(on); });
  // Binding already told the listener once; clearing leaves only what the request itself
  // announces.
  told.clear();
  VibratorManager::Trigger(4);
  EXPECT_TRUE(log.Contains(OFF_LINE));
  // The default is 1, so a 0 can only come from a stored value.
  EXPECT_EQ(eng::Prefs::GetInt("VibratorEnable", 1), 0);
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_TRUE(phone.calls.empty());
  // The request stops before the activity is even asked for.
  EXPECT_EQ(phone.activityRequests, 0);
}

TEST_F(VibrationTest, EveryRequestCopiesTheHudSwitchIntoTheFacadesOwn) {
  // The facade's own switch is turned off first, so finding it on afterwards shows that the
  // request overwrote it.
  VibratorManager::SetVibratorEnable(false);
  VibratorManager::Trigger(1);  // "VIB" absent reads as on
  EXPECT_TRUE(VibratorManager::VibratorEnable());
  EXPECT_EQ(eng::Prefs::GetInt("VibratorEnable", 0), 1);
}

TEST_F(VibrationTest, DeviceFailuresAreLoggedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    void (*setUp)(eng::RecordingAndroidBridge&);
    const char* logged;  // part of the logged failure
  };
  const Case cases[] = {
      {"no Android runtime", [](eng::RecordingAndroidBridge&) { eng::AndroidBridge::SetCurrent(nullptr); },
       "no Android runtime"},
      {"the vibrator refuses", [](eng::RecordingAndroidBridge& b) { b.failMethod = "vibrate"; },
       "java.lang.SecurityException: vibration not allowed"},
      {"no API level in the system text",
       [](eng::RecordingAndroidBridge&) { eng::SystemInfo::SetOperatingSystem("Linux 6.1.0-18-amd64"); },
       "no API level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::RecordingAndroidBridge device;
    eng::AndroidBridge::SetCurrent(&device);
    AndroidTaptic::ResetForTest();
    eng::SystemInfo::SetOperatingSystem(API_26);
    // Comes after the working defaults are in place, so the failure it sets up is not overwritten;
    // the first case swaps the device for no bridge at all.
    c.setUp(device);
    log.Clear();

    VibratorManager::Trigger(1);

    // The failure line stands in place of the usual trigger line and does not add to it.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(c.logged), std::string::npos) << log.Lines()[0];
    // The service fetch contains "vibrator", which does not match "vibrate", so a device that got
    // that far still passes.
    for (const std::string& call : device.calls) EXPECT_EQ(call.find("vibrate"), std::string::npos) << call;
  }
}

TEST_F(VibrationTest, WithoutVibrationEffectsOneShotsFallBackAndWaveformsAreDropped) {
  // The system text still says API 26, so the effect path is chosen and then finds no class. A
  // one-shot falls back to the older call with its 20 ms; a waveform makes no call but is still
  // logged.
  phone.hasVibrationEffect = false;
  VibratorManager::Trigger(1);
  VibratorManager::Trigger(4);
  EXPECT_EQ(VibrationCalls(), Calls{"vibrator.vibrate(long 20)"});
  EXPECT_TRUE(log.Contains("[VibratorManager]:Trigger4"));
}

TEST_F(VibrationTest, WithoutAVibratorServiceEveryRequestIsQuiet) {
  phone.hasVibrator = false;
  for (int level : {1, 2, 4}) VibratorManager::Trigger(level);
  // The dot limits the match to calls made on the vibrator; the fetch itself has a quote mark
  // after the word.
  for (const std::string& call : phone.calls) EXPECT_EQ(call.find("vibrator."), std::string::npos) << call;
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger2"), 1);
}

TEST_F(VibrationTest, TheServiceAndTheApiLevelAreReachedOnce) {
  VibratorManager::Trigger(1);
  // Changed after the first request has cached the level, so it must have no effect on the second.
  eng::SystemInfo::SetOperatingSystem(API_25);
  VibratorManager::Trigger(1);
  EXPECT_EQ(phone.activityRequests, 1);
  EXPECT_EQ(phone.calls.front(), GET_VIBRATOR);
  EXPECT_EQ(phone.calls.back(), "vibrator.vibrate(effect#2)") << "still on the cached API 26";
  EXPECT_EQ(phone.classRequests.size(), 1u);
}

TEST_F(VibrationTest, TheRateLimitedRequestVibratesAtMostOncePerInterval) {
  engine.SetFixedFrameTime(1.f / 60.f);
  std::vector<float> times;
  for (int frame = 0; frame < 150; ++frame) {
    size_t before = phone.calls.size();
    VibratorManager::UpdateTrigger(1, 0.5f);
    // A longer call list means this frame's request got through the limit.
    if (phone.calls.size() != before) times.push_back(eng::Time::time());
    engine.RunFrames(1);
  }
  // Without this the loop below would pass on an empty list. 150 frames at 60 a second are 2.5 s,
  // room for at least four vibrations 0.5 s apart.
  ASSERT_GE(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.5f - 1e-4f);
}

TEST_F(VibrationTest, BindingAListenerRetellsEveryListener) {
  std::vector<bool> first, second;
  VibratorManager::SetVibratorEnable(true);
  VibratorManager::BindEvent([&](bool on) { first.push_back(on); });
  VibratorManager::BindEvent([&](bool on) { second.push_back(on); });
  // The first listener hears its own binding and then the second one's; the second hears only its
  // own.
  EXPECT_EQ(first, (std::vector<bool>{true, true}));
  EXPECT_EQ(second, std::vector<bool>{true});
  VibratorManager::Switch();
  EXPECT_EQ(first.back(), false);
  EXPECT_EQ(second.back(), false);
  EXPECT_EQ(eng::Prefs::GetInt("VibratorEnable", 1), 0);
}

TEST_F(VibrationTest, CreationReadsTheFacadesStoredSwitch) {
  struct Case {
    int stored;  // -1: absent
    bool on;
  };
  // An absent value counts as on, but a stored one has to be exactly 1, so 2 reads as off.
  for (const Case& c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
    SCOPED_TRACE(c.stored);
    eng::Prefs::DeleteAll();
    if (c.stored >= 0) eng::Prefs::SetInt("VibratorEnable", c.stored);
    engine.scene().CreateObject("Vibration")->AddBehaviour<VibratorManager>();
    EXPECT_EQ(VibratorManager::VibratorEnable(), c.on);
  }
}

TEST(VibrationDevice, IpadsAndIpodsAreToldApartByTheirModelText) {
  struct Case {
    const char* model;
    bool padOrPod;
    bool taptic;
  };
  // The match is case-sensitive, as "ipad" shows. A taptic engine needs "iPhone" followed directly
  // by a number: 9 passes and 8 does not, "iPhone12" passes without a comma, and "iPhoneX,1" and a
  // bare "iPhone" have no number to read.
  const Case cases[] = {
      {"iPad8,1", true, false},     {"iPod9,1", true, false},      {"iPhone10,3", false, true},
      {"iPhone9,1", false, true},   {"iPhone8,4", false, false},   {"ipad", false, false},
      {"SM-G960F", false, false},   {"PC", false, false},          {"iPhoneX,1", false, false},
      {"iPhone12", false, true},    {"iPhone", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    eng::SystemInfo::SetDeviceModel(c.model);
    EXPECT_EQ(VibratorManager::IsiPadOriPod(), c.padOrPod);
    EXPECT_EQ(VibratorManager::IsTapticEngine(), c.taptic);
  }
  // This test has no fixture to clean up after it, so it puts the device model back itself.
  eng::SystemInfo::Reset();
}

// ---- The toggle button ------------------------------------------------------------------

class VibratorButtonTest : public VibrationTest {
 protected:
  VibratorBtnUI* MakeButton() {
    eng::SceneObject* o = engine.scene().CreateObject("VibButton");
    // Kept inactive while it is wired up, so the button's start-up code runs only once its
    // references and sprites are set.
    o->SetActive(false);
    button = o->AddBehaviour<eng::Button>();
    image = o->AddBehaviour<eng::Image>();
    auto* ui = o->AddBehaviour<VibratorBtnUI>();
    ui->btn = button;
    ui->btnImg = image;
    ui->vibratorOnSprite = on;
    ui->vibratorOffSprite = off;
    o->SetActive(true);
    engine.RunFrames(1);
    return ui;
  }
  eng::SpritePtr on = std::make_shared<eng::Sprite>();
  eng::SpritePtr off = std::make_shared<eng::Sprite>();
  eng::Button* button = nullptr;
  eng::Image* image = nullptr;
};

TEST_F(VibratorButtonTest, TheButtonShowsTheSwitchAndAPressEndsAsTheHudSwitchSays) {
  struct Case {
    int vib;
    bool vibrates;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(c.vib);
    eng::Prefs::SetInt("VIB", c.vib);
    VibratorManager::SetVibratorEnable(true);
    MakeButton();
    EXPECT_EQ(image->sprite, on);
    phone.calls.clear();
    button->Click();
    // The facade is on before the press in both cases. With "VIB" at 1 it is on again afterwards
    // and the phone buzzes, because the request made by the press copies "VIB" over the toggled
    // value; with 0 it ends off and silent.
    EXPECT_EQ(VibratorManager::VibratorEnable(), c.vib == 1);
    EXPECT_EQ(image->sprite, c.vib == 1 ? on : off);
    EXPECT_EQ(!VibrationCalls().empty(), c.vibrates);
    VibratorManager::ResetForTest();
  }
}

TEST_F(VibratorButtonTest, OnAnIpadTheButtonRemovesItself) {
  // Set before the button is made, because the model is checked as the button starts up.
  eng::SystemInfo::SetDeviceModel("iPad8,1");
  VibratorBtnUI* ui = MakeButton();
  EXPECT_FALSE(ui->object().activeSelf());
  EXPECT_FALSE(button->onClick.HasListeners());
}

}  // namespace
