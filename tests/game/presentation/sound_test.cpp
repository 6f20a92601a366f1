/*
 * Drives the static sound facade over a real scene and reads the results from the audio backend's
 * record of plays, the log and the saved "SoundOn" value. BuildSound starts the music as it adds
 * the objects, so tests that count effects clear the record after it. Switching changes source
 * volumes and the saved value but does not stop playback, which is why muted plays are still
 * expected in the record. The last tests add the toggle button, which listens to the facade and
 * must let go of it when destroyed.
 */
#include <gtest/gtest.h>

#include "game/presentation/audio_manager.h"
#include "game/presentation/sound_btn_ui.h"
#include "game/presentation/sound_players.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "tests/game/presentation/sound_fixture.h"

namespace {

// The facade, the prefs and the play record are reached through static calls and not through the
// engine, so each test resets them to keep listeners, settings and plays from leaking into the
// next.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Prefs::OpenInMemory();
    eng::Prefs::DeleteAll();
    AudioManager::ResetForTest();
    Played().clear();
  }
  void TearDown() override { AudioManager::ResetForTest(); }

  // Returns a reference to the backend's own list: clearing it empties the record itself, and
  // later plays show up without another call.
  static std::vector<eng::AudioBackend::Played>& Played() { return eng::AudioBackend::Current().played; }

  eng::Engine engine;
};

TEST_F(SoundTest, AFreshInstallIsLoudAndLoopsTrackZeroFromTheStart) {
  eng::LogCapture log;
  TestSound s = BuildSound(engine.scene());
  EXPECT_TRUE(AudioManager::SoundOn());
  // The default of -1 tells a stored 1 from a key that was never written.
  EXPECT_EQ(eng::Prefs::GetInt("SoundOn", -1), 1);
  // No frame has run yet; adding the objects to the scene was enough to start the music.
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0].clip, "bgm0");
  EXPECT_TRUE(Played()[0].loop);
  EXPECT_FLOAT_EQ(Played()[0].volume, 1.f);
  EXPECT_TRUE(log.Contains("AudioManager:PlayBgmbgm0"));
  EXPECT_TRUE(s.bgm->audiosource->isPlaying());
}

TEST_F(SoundTest, ASavedOffStartsSilentWithTheMusicRunning) {
  eng::Prefs::SetInt("SoundOn", 0);
  TestSound s = BuildSound(engine.scene());
  EXPECT_FALSE(AudioManager::SoundOn());
  EXPECT_FLOAT_EQ(s.bgm->audiosource->volume, 0.f);
  EXPECT_FLOAT_EQ(s.sfx->audiosource->volume, 0.f);
  EXPECT_TRUE(s.bgm->audiosource->isPlaying());
}

TEST_F(SoundTest, AnyStoredValueOtherThanOneReadsAsOff) {
  eng::Prefs::SetInt("SoundOn", 2);
  BuildSound(engine.scene());
  EXPECT_FALSE(AudioManager::SoundOn());
}

TEST_F(SoundTest, EffectsOverlapAndLogTheirClipName) {
  TestSound s = BuildSound(engine.scene());
  // Drops the music's own start, so entries 0 and 1 are the two effects.
  Played().clear();
  eng::LogCapture log;
  AudioManager::PlaySFX(2);
  AudioManager::PlaySFX(3);
  ASSERT_EQ(Played().size(), 2u);
  EXPECT_EQ(Played()[0].clip, "sfx2");
  EXPECT_TRUE(Played()[0].oneShot);
  EXPECT_EQ(Played()[1].clip, "sfx3");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"AudioManager:PlaySFXsfx2", "AudioManager:PlaySFXsfx3"}));
  EXPECT_TRUE(s.bgm->audiosource->isPlaying());
}

TEST_F(SoundTest, IndicesPastTheListPlayAndLogNothing) {
  BuildSound(engine.scene(), 4);
  Played().clear();
  eng::LogCapture log;
  // Four clips have indices 0 to 3, so 4 is the first one out of range and 7 is well past it. The
  // single music track likewise makes 1 too high for PlayBgm.
  AudioManager::PlaySFX(7);
  AudioManager::PlaySFX(4);
  AudioManager::PlayBgm(1);
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundTest, SwitchingOffMutesBothSourcesButPlaybackStillRuns) {
  TestSound s = BuildSound(engine.scene());
  AudioManager::Switch();
  EXPECT_EQ(eng::Prefs::GetInt("SoundOn", -1), 0);
  EXPECT_FLOAT_EQ(s.sfx->audiosource->volume, 0.f);
  EXPECT_FLOAT_EQ(s.bgm->audiosource->volume, 0.f);

  Played().clear();
  eng::LogCapture log;
  AudioManager::PlaySFX(0);
  EXPECT_TRUE(log.Contains("AudioManager:PlaySFXsfx0"));
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_FLOAT_EQ(Played()[0].volume, 0.f);

  AudioManager::Switch();
  EXPECT_EQ(eng::Prefs::GetInt("SoundOn", -1), 1);
  EXPECT_FLOAT_EQ(s.sfx->audiosource->volume, 1.f);
  EXPECT_FLOAT_EQ(s.bgm->audiosource->volume, 1.f);
  EXPECT_TRUE(s.bgm->audiosource->isPlaying());
}

TEST_F(SoundTest, BindingAListenerReannouncesTheStateToEveryListener) {
  BuildSound(engine.scene());
  std::vector<std::string> heard;
  AudioManager::BindEvent([&](bool on) { heard.push_back(on ? "first:on" : "first:off"); });
  AudioManager::BindEvent([&](bool on) { heard.push_back(on ? "second:on" : "second:off"); });
  AudioManager::Switch();
  // The first binding tells the first listener, the second tells both, and the switch tells both
  // again in the order they were bound: 1 + 2 + 2 = 5 entries.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"first:on", "first:on", "second:on", "first:off", "second:off"}));
}

TEST_F(SoundTest, OnlyTheFirstPlayerOfAClassBecomesTheInstance) {
  TestSound s = BuildSound(engine.scene());
  eng::SceneObject* extra = engine.scene().CreateObject("SFX2");
  extra->AddBehaviour<eng::AudioSource>();
  extra->AddBehaviour<SFXManager>();
  EXPECT_EQ(SFXManager::Instance(), s.sfx);
  EXPECT_EQ(BGMManager::Instance(), s.bgm);
}

TEST_F(SoundTest, PlayersSurviveASceneChange) {
  TestSound s = BuildSound(engine.scene());
  eng::SceneObject* level = engine.scene().CreateObject("Level");
  // Taken before the unload so that each object's survival can be checked afterwards without
  // touching a dead pointer.
  eng::ObjectRef levelRef(level), soundRef(s.root);
  engine.scene().UnloadScene();
  engine.RunFrames(1);
  EXPECT_FALSE(levelRef);
  EXPECT_TRUE(soundRef);
  EXPECT_EQ(SFXManager::Instance(), s.sfx);
}

// ---- The toggle button ---------------------------------------------------------------------

struct TestSoundButton {
  SoundBtnUI* ui = nullptr;
  eng::Button* button = nullptr;
  eng::Image* image = nullptr;
};

// The object is built as a template and joins the scene last, so the references and sprites are
// already set when the button's own start-up code runs.
TestSoundButton BuildSoundButton(eng::Scene& scene) {
  TestSoundButton t;
  eng::SceneObject* o = scene.CreateTemplate("SoundBtn");
  t.button = o->AddBehaviour<eng::Button>();
  t.image = o->AddBehaviour<eng::Image>();
  t.ui = o->AddBehaviour<SoundBtnUI>();
  t.ui->btn = t.button;
  t.ui->btnImg = t.image;
  t.ui->soundOnSprite = std::make_shared<eng::Sprite>();
  t.ui->soundOffSprite = std::make_shared<eng::Sprite>();
  scene.AddToScene(o);
  return t;
}

TEST_F(SoundTest, TheButtonShowsTheStateFromItsFirstFrameAndTogglesWithAClick) {
  BuildSound(engine.scene());
  TestSoundButton b = BuildSoundButton(engine.scene());
  engine.RunFrames(1);
  EXPECT_EQ(b.image->sprite, b.ui->soundOnSprite);

  Played().clear();
  b.button->Click();
  EXPECT_FALSE(AudioManager::SoundOn());
  EXPECT_EQ(b.image->sprite, b.ui->soundOffSprite);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0].clip, "sfx0");
  EXPECT_FLOAT_EQ(Played()[0].volume, 0.f);  // the click that switched off is silent

  b.button->Click();
  EXPECT_TRUE(AudioManager::SoundOn());
  EXPECT_EQ(b.image->sprite, b.ui->soundOnSprite);
  ASSERT_EQ(Played().size(), 2u);
  // Silent on the first click and loud on the second: the switch takes effect before the click
  // sound plays, in both directions.
  EXPECT_FLOAT_EQ(Played()[1].volume, 1.f);
}

TEST_F(SoundTest, AGoneButtonIsNoLongerToldAboutTheSwitch) {
  BuildSound(engine.scene());
  TestSoundButton b = BuildSoundButton(engine.scene());
  engine.RunFrames(1);
  engine.scene().Destroy(&b.ui->object());
  // Gives the engine a frame to finish the destruction before the switch is thrown.
  engine.RunFrames(1);
  AudioManager::Switch();  // must not reach the destroyed button
  EXPECT_FALSE(AudioManager::SoundOn());
}

}  // namespace
