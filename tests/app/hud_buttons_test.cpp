// The HUD's sound and vibration buttons, in the shipped content: a tap on
// one is that button's on every page. On the guide page it switches its
// setting and leaves the round waiting; in the ride it switches its setting
// and the ride goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/app/run_helpers.h"

namespace {

// Drives a whole game session frame by frame with simulated touches and checks what a tap on a HUD
// button changes. Each case builds its own content copy and session, sets the screen size, and
// steps to the guide page or on into the ride. It then finds the button's rectangle on the screen,
// taps its centre twice, and compares the setting and the round's state after each tap.
constexpr float FRAME = 1.f / 60.f;

struct Case {
  const char* what;
  bool inTheRide;  // false: on the guide page
  const char* button;  // the canvas child
  int width, height;
};

// The names are compared as text, not as pointers. Any name other than SoundBtn reads the
// vibration setting, so a third button needs its own branch here.
bool SettingOf(const char* button) { return std::string(button) == "SoundBtn" ? AudioManager::SoundOn() : Data::IsVibOn(); }

class HudButtons : public ::testing::TestWithParam<Case> {};

TEST_P(HudButtons, ATapOnAButtonSwitchesItsSettingAndNeverStartsTheRound) {
  const Case& c = GetParam();
  eng::Log::SetEcho(false);
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  // 3600 frames, far more than the 43 or so that the longest case steps through.
  o.frames = 60 * 60;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  eng::InputModule& input = *runner.engine().GetModule<eng::InputModule>();
  input.SetScreenSize(c.width, c.height);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) runner.StepFrame(FRAME, out);
  };
  // Press and release each get a frame of their own, so the session steps once with the finger
  // down and once after it lifts.
  auto tap = [&](float x, float y) {
    input.PointerDown(0, x, y);
    frames(1);
    input.PointerUp(0, x, y);
    frames(1);
  };
  frames(3);
  ASSERT_TRUE(runner.WaitingAtGuide());
  if (c.inTheRide) {
    tap(c.width * 0.5f, c.height * 0.5f);
    frames(30);
    ASSERT_TRUE(GameState::IsStateStart()) << "a tap in the middle of the guide page starts the ride";
  }
  eng::SceneObject* button = UIManager::Instance()->object().Find(c.button);
  ASSERT_NE(button, nullptr);
  eng::Vec2 min, max;
  button->GetBehaviour<eng::UIRect>()->ScreenRect(min, max);
  // Later checks compare with this value, so the test holds whether the setting starts on or off.
  const bool before = SettingOf(c.button);
  tap((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  frames(2);
  EXPECT_NE(SettingOf(c.button), before) << "the tap switches the setting";
  if (c.inTheRide) {
    EXPECT_TRUE(GameState::IsStateStart()) << "the ride goes on";
  } else {
    EXPECT_TRUE(GameState::IsStateNone()) << "the round still waits for its start tap";
    EXPECT_TRUE(runner.WaitingAtGuide()) << "the guide page stays up";
  }
  tap((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  frames(2);
  EXPECT_EQ(SettingOf(c.button), before) << "a second tap switches it back";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HudButtons,
    ::testing::Values(Case{"sound on the guide page", false, "SoundBtn", 450, 800},
                      Case{"vibration on the guide page", false, "VIB_Btn", 450, 800},
                      Case{"sound in the ride", true, "SoundBtn", 450, 800},
                      Case{"vibration in the ride", true, "VIB_Btn", 450, 800},
                      Case{"sound on the guide page, landscape", false, "SoundBtn", 1280, 720},
                      Case{"vibration on the guide page, landscape", false, "VIB_Btn", 1280, 720}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must stay unique.
      // "sound in the ride" becomes "sound_in_the_ride"; a comma and a space give two underscores.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
