/*
 * Runs the HUD from BuildHud through engine frames, button clicks and pointer or key events, then
 * reads back pages, texts, button pictures, game state and log lines. Saved values and GameState
 * are reached through static calls and do not belong to a scene, so the fixture resets them before
 * a HUD exists. Tests that need the coin counter at rest begin with StartedHud; the table tests
 * give each case its own engine, so no HUD is carried from one case to the next.
 */
#include "game/presentation/ui_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/host/prefs.h"
#include "platform/input/input.h"
#include "tests/game/presentation/hud_fixture.h"
#include "tests/game/presentation/phone_fixture.h"

namespace {

class UIManagerTest : public ::testing::Test {
 protected:
  // Runs after the members are built but before a test builds its HUD, so the HUD wakes on empty
  // prefs: level 0, no coins, vibration on.
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    eng::Prefs::DeleteAll();
    GameState::GameNone();
  }
  void TearDown() override { GameState::GameNone(); }

  // The HUD after its first frame, with the opening coin shake over.
  TestHud StartedHud() {
    // The opening shake writes the counter only when it ends. 0.3 s outlasts it, so the tests
    // start with "0" shown and no tween running.
    TestHud t = BuildHud(engine.scene());
    engine.RunForGameSeconds(0.3);
    return t;
  }
  // A level manager with two plain level templates, so the page buttons can load.
  void AddLevels() {
    // Must run before a page button is clicked, since both buttons load a level. The empty
    // "Levels" object serves as readLevel.
    eng::SceneObject* root = engine.scene().CreateObject("Levels");
    LevelManager* levels = engine.scene().CreateObject("LevelManager")->AddBehaviour<LevelManager>();
    levels->readLevel = root;
    levels->levels = {engine.scene().CreateTemplate("Level0"), engine.scene().CreateTemplate("Level1")};
  }
  static void Press(float x, float y) { eng::InputModule::Get().PointerDown(0, x, y); }
  // Down and up both arrive before the next frame, which must still see the key as pressed
  // although it is already released.
  static void PressKey(eng::Key k) {
    eng::InputModule::Get().KeyDown(k);
    eng::InputModule::Get().KeyUp(k);
  }

  // Declared before the engine, so the phone is in place first and is taken away only after the
  // engine and its scene are gone.
  PretendPhone phone;
  eng::Engine engine;
};

TEST_F(UIManagerTest, TheFirstFrameClosesThePagesShowsTheGuideAndTheUnwrappedLevelNumber) {
  struct Case {
    int savedLevel;
    const char* label;
  };
  // The label shows the saved level plus one. For INT32_MAX the sum is 2147483648, which a 32-bit
  // int cannot hold, so it has to be formed in a wider type.
  for (const Case& c : {Case{0, "LEVLE 1"}, Case{7, "LEVLE 8"}, Case{INT32_MAX, "LEVLE 2147483648"}}) {
    eng::Engine local;
    eng::Prefs::SetInt(Data::CUR_LEVEL, c.savedLevel);
    TestHud t = BuildHud(local.scene());
    // All three start opposite to what is expected, so the first frame has to change each of them.
    t.pass->SetActive(true);
    t.failEffect->SetActive(true);
    t.guide->SetActive(false);
    local.RunFrames(1);
    EXPECT_EQ(t.level->text, c.label);
    EXPECT_TRUE(t.guide->activeSelf());
    EXPECT_FALSE(t.pass->activeSelf());
    EXPECT_FALSE(t.failEffect->activeSelf());
  }
}

TEST_F(UIManagerTest, TheGuideTapStartsTheRoundOnlyOverTheCanvasAndOnlyInNone) {
  struct Case {
    const char* what;
    float x, y;
    StatrList before;
    bool guideBefore;
    StatrList after;
    bool guideAfter;
  };
  constexpr float X = TestHud::CENTRE_X, Y = TestHud::CENTRE_Y;
  // Only the first row changes anything: it has a hit on the guide and the state None together.
  // Each other row lacks one of the two.
  const Case cases[] = {
      {"tap over the guide", X, Y, StatrList::None, true, StatrList::Start, false},
      {"tap beside every element", 10, 10, StatrList::None, true, StatrList::None, true},
      {"tap on a guide shown during a round", X, Y, StatrList::Start, true, StatrList::Start, true},
      {"tap after a decided round, guide closed", X, Y, StatrList::None, false, StatrList::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Engine local;
    TestHud t = BuildHud(local.scene());
    local.RunFrames(1);
    // Set after the first frame, because that frame shows the guide and would undo a hidden one.
    t.guide->SetActive(c.guideBefore);
    GameState::CurrentState = c.before;
    Press(c.x, c.y);
    local.RunFrames(1);
    EXPECT_EQ(GameState::CurrentState, c.after);
    EXPECT_EQ(t.guide->activeSelf(), c.guideAfter);
  }
}

// The page buttons sit over the middle of the screen, where the guide page
// is hit too. A press and release within one frame (a quick tap, a slow
// frame) clicks the button, which loads the level and shows its guide page;
// the same press must not also start the new round.
TEST_F(UIManagerTest, APageButtonTappedWithinOneFrameLeavesTheNewGuideWaitingForItsOwnTap) {
  struct Case {
    const char* button;
    bool win;
  };
  for (const Case& c : {Case{"NEXT", true}, Case{"RETRY", false}}) {
    SCOPED_TRACE(c.button);
    eng::Engine local;  // a fresh scene each time: the canvas updates before its HUD, as in the game
    eng::SceneObject* root = local.scene().CreateObject("Levels");
    LevelManager* levels = local.scene().CreateObject("LevelManager")->AddBehaviour<LevelManager>();
    levels->readLevel = root;
    levels->levels = {local.scene().CreateTemplate("Level0")};
    TestHud t = BuildHud(local.scene());
    // BuildHud leaves the page buttons without a rect or picture. They need both here to be hit by
    // the pointer rather than by Click().
    for (eng::Button* b : {t.nextButton, t.continueButton}) {
      b->object().AddBehaviour<eng::UIRect>();
      b->object().AddBehaviour<eng::Image>();
    }
    local.RunFrames(1);
    t.hud->CloseGuidePage();  // closed by the tap that started the round just decided
    c.win ? t.hud->ShowSuccessPage() : t.hud->ShowFailPage();
    local.RunFrames(1);

    // Both events come before the frame runs, so the click on the button and the press that could
    // start a round fall into the same frame.
    eng::InputModule::Get().PointerDown(0, TestHud::CENTRE_X, TestHud::CENTRE_Y);
    eng::InputModule::Get().PointerUp(0, TestHud::CENTRE_X, TestHud::CENTRE_Y);
    local.RunFrames(1);
    EXPECT_FALSE(t.pass->activeSelf() || t.fail->activeSelf()) << "the button was pressed";
    EXPECT_TRUE(t.guide->activeSelf());
    EXPECT_TRUE(GameState::IsStateNone());

    local.RunFrames(3);  // however long the guide then waits
    EXPECT_TRUE(GameState::IsStateNone());
    Press(TestHud::CENTRE_X, TestHud::CENTRE_Y);
    local.RunFrames(1);
    EXPECT_TRUE(GameState::IsStateStart()) << "its own tap starts the round";
    EXPECT_FALSE(t.guide->activeSelf());
    // The round just started would otherwise carry over into the next case, as GameState outlives
    // the local engine.
    GameState::GameNone();
  }
}

TEST_F(UIManagerTest, ThePointerTestSeesOnlyElementsOfThisCanvas) {
  TestHud t = StartedHud();
  // Moving without pressing is enough, as the test depends on the pointer's place alone. The guide
  // covers x 325 to 425 and y 617 to 717, so (375, 667) hits and (10, 10) misses.
  eng::InputModule::Get().PointerMove(TestHud::CENTRE_X, TestHud::CENTRE_Y);
  EXPECT_TRUE(t.hud->isRaycastUI());
  eng::InputModule::Get().PointerMove(10, 10);
  EXPECT_FALSE(t.hud->isRaycastUI());
}

TEST_F(UIManagerTest, TwoCoinsDuringOneShakeShowTogetherAtItsEnd) {
  TestHud t = BuildHud(engine.scene());
  EXPECT_EQ(t.coin->text, "");  // the opening shake has not ended yet
  engine.RunForGameSeconds(0.3);
  EXPECT_EQ(t.coin->text, "0");
  const eng::Vec3 rest = t.coinBox->localPosition();

  // The first shake starts at 0 s and the second coin comes at 0.1 s without adding a tween. At
  // 0.25 s the shake has ended and the text takes the total saved by then, going from "0" straight
  // to "2".
  Data::UpdateCoin(1);
  t.hud->UpdateCoin();
  engine.RunForGameSeconds(0.1);
  Data::UpdateCoin(1);
  t.hud->UpdateCoin();
  EXPECT_EQ(eng::Tweens::ActiveCount(), 1u);
  EXPECT_EQ(t.coin->text, "0");
  engine.RunForGameSeconds(0.15);
  EXPECT_EQ(t.coin->text, "2");
  EXPECT_FALSE(t.hud->_isPlay);
  EXPECT_EQ(t.coinBox->localPosition(), rest);
}

TEST_F(UIManagerTest, TheCoinBoxVisiblySwingsTenTimesAndSettlesWhereItWas) {
  TestHud t = StartedHud();
  auto* box = t.coinBox->AddBehaviour<eng::UIRect>();
  auto screenY = [box] {
    eng::Vec2 min, max;
    box->ScreenRect(min, max);
    return min.y;
  };
  const float rest = screenY();
  // Ten swings fit into less than 0.3 s, so one lasts under 30 ms. Frames of 2 ms sample each
  // swing many times.
  engine.SetFixedFrameTime(0.002f);
  t.hud->UpdateCoin();
  int reversals = 0;
  float last = rest, lastStep = 0;
  while (t.hud->_isPlay) {
    engine.RunFrames(1);
    const float step = screenY() - last;
    // Two steps of opposite sign give a negative product: 0.3 up, then 0.5 down makes -0.15, one
    // reversal. The first step is multiplied by 0 and never counts.
    if (step * lastStep < 0) ++reversals;
    // A frame without movement keeps the earlier direction, so a pause at a turning point does not
    // hide the turn.
    if (step != 0) lastStep = step;
    last = screenY();
  }
  // Ten swings turn back nine times; a single dip would turn once.
  EXPECT_GE(reversals, 7);
  EXPECT_LE(reversals, 9);
  EXPECT_FLOAT_EQ(screenY(), rest);
}

TEST_F(UIManagerTest, TheVibrationButtonTurnsOnWithOneBuzzAndOffSilently) {
  // Switched off before the HUD is built, so it has to wake with the off picture. The capture
  // opens later and counts only buzzes caused by the clicks.
  Data::SetVib(false);
  TestHud t = StartedHud();
  EXPECT_TRUE(t.vibOff->enabled());
  EXPECT_FALSE(t.vibOn->enabled());

  eng::LogCapture log;
  t.vibButton->Click();
  EXPECT_TRUE(Data::IsVibOn());
  EXPECT_TRUE(t.vibOn->enabled());
  EXPECT_FALSE(t.vibOff->enabled());
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger1"), 1);

  log.Clear();
  t.vibButton->Click();
  EXPECT_FALSE(Data::IsVibOn());
  EXPECT_TRUE(t.vibOff->enabled());
  EXPECT_FALSE(t.vibOn->enabled());
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger1"), 0);
}

TEST_F(UIManagerTest, SwitchingTheHudBackOnRefreshesTheSwitchAndTheCounter) {
  TestHud t = StartedHud();
  ASSERT_TRUE(t.vibOn->enabled());
  t.canvas->SetActive(false);
  // Both values change while the HUD is off and without telling it, so only switching it on can
  // bring them in. The pictures follow at once, the counter after its shake.
  Data::SetVib(false);
  eng::Prefs::SetInt(Data::COIN, 5);
  t.canvas->SetActive(true);
  EXPECT_TRUE(t.vibOff->enabled());
  EXPECT_FALSE(t.vibOn->enabled());
  engine.RunForGameSeconds(0.3);
  EXPECT_EQ(t.coin->text, "5");
}

TEST_F(UIManagerTest, DeveloperKeysShowBothPagesAndEitherButtonClosesBoth) {
  AddLevels();
  TestHud t = StartedHud();
  // Both keys land in one frame, so the second page must open without closing the first.
  PressKey(eng::Key::Alpha1);
  PressKey(eng::Key::Alpha2);
  engine.RunFrames(1);
  EXPECT_TRUE(t.pass->activeSelf() && t.passEffect->activeSelf());
  EXPECT_TRUE(t.fail->activeSelf() && t.failEffect->activeSelf());

  t.continueButton->Click();
  EXPECT_FALSE(t.pass->activeSelf() || t.passEffect->activeSelf());
  EXPECT_FALSE(t.fail->activeSelf() || t.failEffect->activeSelf());
}

TEST_F(UIManagerTest, DeveloperKeyThreeTogglesTheGuide) {
  TestHud t = StartedHud();
  // Each press gets its own frame. The guide is open after the start, so the first press closes it
  // and the second opens it.
  PressKey(eng::Key::Alpha3);
  engine.RunFrames(1);
  EXPECT_FALSE(t.guide->activeSelf());
  PressKey(eng::Key::Alpha3);
  engine.RunFrames(1);
  EXPECT_TRUE(t.guide->activeSelf());
}

TEST_F(UIManagerTest, TheWinButtonAdvancesTheLabelAndTheLoseButtonKeepsIt) {
  AddLevels();
  TestHud t = StartedHud();
  eng::LogCapture log;
  t.hud->ShowSuccessPage();
  t.nextButton->Click();
  EXPECT_EQ(Data::GetCurLevel(), 1);
  EXPECT_EQ(t.level->text, "LEVLE 2");
  EXPECT_FALSE(t.pass->activeSelf() || t.passEffect->activeSelf());
  EXPECT_TRUE(t.guide->activeSelf());

  t.hud->ShowFailPage();
  t.continueButton->Click();
  EXPECT_EQ(Data::GetCurLevel(), 1);
  EXPECT_EQ(t.level->text, "LEVLE 2");
  EXPECT_FALSE(t.fail->activeSelf() || t.failEffect->activeSelf());
  // The count covers both pages and both clicks together.
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger1"), 2);
}

TEST_F(UIManagerTest, AHudMadeWithoutContentDoesNothingHarmful) {
  // No canvas was built, so the page, text and button fields are unset. The calls below and the
  // two frames at the end must cope with null fields.
  UIManager* bare = UIManager::Instance();
  bare->ShowGuidePage();
  bare->ShowSuccessPage();
  bare->CloseAll();
  bare->UpdateCoin();
  bare->UpdateLevelText();
  EXPECT_FALSE(bare->isRaycastUI());
  engine.RunFrames(2);
}

}  // namespace
