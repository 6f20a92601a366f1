/*
 * Runs the game manager in a small scene with a HUD, sound, two level templates and a confetti
 * effect. A test sets the static game state, steps the engine, and then looks at pages, confetti
 * and log lines. The manager picks up a win or loss on its next frame, sets the state back to None
 * and vibrates at once, then shows the page and plays the sound two game seconds later. The state
 * and the audio manager outlive a scene, so both are reset before and after each test.
 */
#include "game/flow/game_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "platform/core/time.h"
#include "tests/game/presentation/hud_fixture.h"
#include "tests/game/presentation/phone_fixture.h"
#include "tests/game/presentation/sound_fixture.h"

namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    // Levels and coins saved by an earlier test would change which template the first frame loads.
    eng::Prefs::DeleteAll();
    GameState::GameNone();
    AudioManager::ResetForTest();
    eng::Scene& scene = engine.scene();
    hud = BuildHud(scene);
    BuildSound(scene);
    root = scene.CreateObject("ReadLevel");
    auto* levels = scene.CreateObject("LevelManager")->AddBehaviour<LevelManager>();
    levels->readLevel = root;
    // Two templates are enough to see a saved index wrap.
    levels->levels = {scene.CreateTemplate("Level0"), scene.CreateTemplate("Level1")};
    confetti = scene.CreateObject("Confetti");
    particles = confetti->AddBehaviour<eng::ParticleSystem>();
    particles->loop = true;
    // The confetti starts switched off, so seeing it on later proves that a win did it.
    confetti->SetActive(false);
    levels->contiff = confetti;
  }
  void TearDown() override {
    GameState::GameNone();
    AudioManager::ResetForTest();
  }

  // The manager after its first frame.
  void Start() {
    // Creation alone already applies the frame rate and touch settings; the level is loaded by the
    // frame that follows.
    scene().CreateObject("GameManager")->AddBehaviour<GameManager>();
    engine.RunFrames(1);
  }
  eng::Scene& scene() { return engine.scene(); }

  // Members are built in order and destroyed in reverse, so the phone exists before the engine and
  // outlasts it.
  PretendPhone phone;
  eng::Engine engine;
  TestHud hud;
  eng::SceneObject* root = nullptr;
  eng::SceneObject* confetti = nullptr;
  eng::ParticleSystem* particles = nullptr;
};

TEST_F(GameManagerTest, CreationAsksForSixtyFramesAndOneTouch) {
  scene().CreateObject("GameManager")->AddBehaviour<GameManager>();
  EXPECT_EQ(eng::Time::targetFrameRate(), 60);
  EXPECT_FALSE(eng::Input::multiTouchEnabled());
}

TEST_F(GameManagerTest, TheFirstFrameLoadsTheSavedLevel) {
  eng::Prefs::SetInt(Data::CUR_LEVEL, 3);
  // A state other than None is set first, so that the check below proves the load put it back.
  GameState::GameStart();
  Start();
  ASSERT_EQ(root->childCount(), 1);
  // Saved index 3 over two templates gives 3 mod 2 = 1, hence Level1.
  EXPECT_EQ(root->GetChild(0)->name(), "Level1");
  EXPECT_TRUE(GameState::IsStateNone());
  EXPECT_TRUE(hud.guide->activeSelf());
}

// One way for a round to end: the setter that decides it, and the log lines its vibration and
// sound must leave. The win flag picks which page, effect and button the shared tests look at.
struct OutcomeCase {
  const char* what;
  void (*decide)();
  const char* vibration;
  const char* sound;
  bool win;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class OutcomeTest : public GameManagerTest, public ::testing::WithParamInterface<OutcomeCase> {
 protected:
  // True only when both the page and its effect are on.
  bool PageShown() {
    return GetParam().win ? hud.pass->activeSelf() && hud.passEffect->activeSelf()
                          : hud.fail->activeSelf() && hud.failEffect->activeSelf();
  }
  bool OtherPageShown() { return GetParam().win ? hud.fail->activeSelf() : hud.pass->activeSelf(); }
};

TEST_P(OutcomeTest, IsHandledOnceWithItsPageAndSoundTwoSecondsLater) {
  const OutcomeCase& c = GetParam();
  Start();
  eng::LogCapture log;
  c.decide();
  engine.RunFrames(1);
  EXPECT_TRUE(GameState::IsStateNone());
  EXPECT_EQ(log.Count(c.vibration), 1);
  EXPECT_EQ(confetti->activeSelf(), c.win);  // the confetti does not wait for the page
  EXPECT_EQ(particles->isPlaying(), c.win);

  // The page is due at 2 seconds: 1.9 stays just short of it, and the further 0.15 brings the
  // total to 2.05.
  engine.RunForGameSeconds(1.9);
  EXPECT_FALSE(PageShown());
  EXPECT_EQ(log.Count(c.sound), 0);
  engine.RunForGameSeconds(0.15);
  EXPECT_TRUE(PageShown());
  EXPECT_FALSE(OtherPageShown());
  EXPECT_EQ(log.Count(c.sound), 1);

  // Running well past the page shows that one decision is not handled again on later frames.
  engine.RunForGameSeconds(3);
  EXPECT_EQ(log.Count(c.vibration), 1);
  EXPECT_EQ(log.Count(c.sound), 1);
}

TEST_P(OutcomeTest, ThePauseRunsOnGameTimeSlowedOrFrozen) {
  const OutcomeCase& c = GetParam();
  Start();
  // At a fifth of normal speed, 120 frames are 2 real seconds but only 0.4 game seconds. With the
  // next 490 frames the total is 610, about 10.2 real and 2.03 game seconds, just past the pause.
  eng::Time::SetTimeScale(0.2f);
  c.decide();
  engine.RunFrames(120);  // two seconds of real time
  EXPECT_FALSE(PageShown());
  engine.RunFrames(490);
  EXPECT_TRUE(PageShown());

  // The page from the slowed part has to go first, or the frozen part would find it still open.
  hud.hud->CloseAll();
  eng::Time::SetTimeScale(0);
  c.decide();
  engine.RunFrames(600);
  EXPECT_FALSE(PageShown());
}

// The developer keys (or a second decision) can bring a page early; its
// button loads another level before the round's own page is due. The old
// round's page and sound must not land on the new level's guide page.
TEST_P(OutcomeTest, APageDueForALevelThatWentIsNotShown) {
  const OutcomeCase& c = GetParam();
  Start();
  eng::LogCapture log;
  c.decide();
  engine.RunFrames(1);
  engine.RunForGameSeconds(1);
  eng::Button* button = c.win ? hud.nextButton : hud.continueButton;
  // The page is opened directly, one second before the round's own page is due.
  c.win ? hud.hud->ShowSuccessPage() : hud.hud->ShowFailPage();
  button->Click();
  // The guide being up confirms that the click really loaded a level.
  ASSERT_TRUE(hud.guide->activeSelf());
  // This reaches 2.5 seconds after the decision, past the moment the old page was due.
  engine.RunForGameSeconds(1.5);
  EXPECT_FALSE(hud.pass->activeSelf() || hud.fail->activeSelf());
  EXPECT_TRUE(hud.guide->activeSelf());
  EXPECT_EQ(log.Count(c.sound), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(OutcomeCase{"win", GameState::GamePass, "[VibratorManager]:Trigger4",
                                  "AudioManager:PlaySFXsfx1", true},
                      OutcomeCase{"loss", GameState::GameOver, "[VibratorManager]:Trigger2",
                                  "AudioManager:PlaySFXsfx0", false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.what); });

// Both writes land in one field before a frame runs, so the manager sees only the loss and the win
// leaves no trace.
TEST_F(GameManagerTest, TheLastWriteBeforeTheManagerLooksWins) {
  Start();
  eng::LogCapture log;
  GameState::GamePass();
  GameState::GameOver();
  engine.RunForGameSeconds(2.1);
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger2"), 1);
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger4"), 0);
  EXPECT_FALSE(confetti->activeSelf());
  EXPECT_TRUE(hud.fail->activeSelf());
  EXPECT_FALSE(hud.pass->activeSelf());
}

TEST_F(GameManagerTest, TwoLossesInDifferentFramesGiveTwoReactions) {
  Start();
  eng::LogCapture log;
  GameState::GameOver();
  engine.RunFrames(1);
  GameState::GameOver();
  // Both pauses run side by side and end within this stretch, one frame apart.
  engine.RunForGameSeconds(2.1);
  EXPECT_EQ(log.Count("[VibratorManager]:Trigger2"), 2);
  EXPECT_EQ(log.Count("AudioManager:PlaySFXsfx0"), 2);
  EXPECT_TRUE(hud.fail->activeSelf());
}

TEST_F(GameManagerTest, OtherStatesAreLeftAlone) {
  Start();
  eng::LogCapture log;
  for (StatrList s : {StatrList::Start, StatrList::Pause, StatrList::Loading}) {
    GameState::CurrentState = s;
    engine.RunForGameSeconds(2.1);
    EXPECT_EQ(GameState::CurrentState, s);
  }
  // An empty log shows that none of these states set off a vibration or a sound.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
