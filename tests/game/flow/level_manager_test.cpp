/*
 * Loads levels from a handful of empty templates and checks which clone ends up under the root
 * object, with which sky and in which game state. The saved index is wrapped over the templates,
 * and the template chosen decides the sky. Clones are replaced by destroying the old one, which
 * stays a child until the frame ends, so most tests run a frame before they count children.
 * Preferences and the game state are shared by the whole process and are reset around each test.
 */
#include "game/flow/level_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <memory>
#include <string>

#include "game/battle/people_manager.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "platform/render/render_world.h"
#include "tests/game/presentation/hud_fixture.h"

namespace {

constexpr int TEMPLATE_COUNT = 5;

class LevelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Prefs::OpenInMemory();
    eng::Prefs::DeleteAll();
    // The game state is static and outlives the fixture, so it is reset here and again in
    // TearDown; otherwise a started round would leak into the next test.
    GameState::GameNone();
    Look().skybox = sceneSky;
    Look().fogColor = {0, 0, 0, 1};

    eng::Scene& scene = engine.scene();
    root = scene.CreateObject("ReadLevel");
    levels = scene.CreateObject("LevelManager")->AddBehaviour<LevelManager>();
    levels->readLevel = root;
    for (int i = 0; i < TEMPLATE_COUNT; ++i)
      levels->levels.push_back(scene.CreateTemplate("Level" + std::to_string(i)));
    skies = scene.CreateObject("SkyManager")->AddBehaviour<SkyManager>();
    for (int i = 0; i < 3; ++i) {
      auto sky = std::make_shared<eng::Material>();
      sky->name = "sky" + std::to_string(i);
      // The fog's red is 0.1 times the sky's index, which lets a test tell from the colour which
      // entry was applied.
      skies->skyAndFogs.push_back({sky, {0.1f * i, 0, 0, 1}});
    }
  }
  void TearDown() override { GameState::GameNone(); }

  eng::RenderSettings& Look() { return eng::RenderWorld::Of(engine.scene()).settings; }
  std::string SkyName() { return Look().skybox ? Look().skybox->name : "none"; }
  std::string LevelName(int child = 0) const { return root->GetChild(child)->name(); }

  eng::Engine engine;
  eng::SceneObject* root = nullptr;
  LevelManager* levels = nullptr;
  SkyManager* skies = nullptr;
  eng::MaterialPtr sceneSky = std::make_shared<eng::Material>();
};

TEST_F(LevelManagerTest, TheSavedIndexWrapsOverTheTemplatesAndPicksTheSkyFromTheTemplate) {
  sceneSky->name = "scene's own";
  struct Case {
    int saved;
    const char* level;
    const char* sky;
  };
  const Case cases[] = {
      {0, "Level0", "sky0"}, {1, "Level1", "sky0"},        {2, "Level2", "sky1"},
      {3, "Level3", "sky2"}, {4, "Level4", "scene's own"},  // no sky of its own
      {5, "Level0", "sky0"}, {7, "Level2", "sky1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Level4 leaves the sky as it finds it. Without this reset it would show the sky of the case
    // before, not the scene's own.
    Look().skybox = sceneSky;
    levels->Load(c.saved);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(LevelName(), c.level);
    EXPECT_TRUE(root->GetChild(0)->activeInHierarchy());
    EXPECT_EQ(SkyName(), c.sky);
    levels->Clear();
    engine.RunFrames(1);
  }
}

TEST_F(LevelManagerTest, AnySavedIndexLeadsToALevelNegativeAndExtremeOnesToo) {
  struct Case {
    int saved;
    const char* level;
  };
  // The remainder in C++ takes the sign of the dividend, so a negative one needs the count added:
  // -7 % 5 is -2, and -2 + 5 gives Level3. The empty log shows that such an index is not treated
  // as an error.
  const Case cases[] = {
      {-1, "Level4"},  {-5, "Level0"}, {-7, "Level3"},
      {INT32_MIN, "Level2"},  // -2147483648 = -429496730 * 5 + 2
      {INT32_MAX, "Level2"},  // 2147483647 = 429496729 * 5 + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    eng::LogCapture log;
    levels->Load(c.saved);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(LevelName(), c.level);
    EXPECT_TRUE(log.Lines().empty());
    levels->Clear();
    engine.RunFrames(1);
  }
}

TEST_F(LevelManagerTest, TheCloneSitsAtTheWorldOriginAndIsSwitchedOnEvenIfItsTemplateIsOff) {
  // The parent is shifted and turned, and the template is both moved and switched off. A clone
  // that took over any of this would miss the origin, face another way or stay hidden.
  root->SetPosition({3, 0, 40});
  root->SetEulerAngles({0, 90, 0});
  levels->levels[0]->SetPosition({5, 5, 5});
  levels->levels[0]->SetActive(false);
  levels->Load(0);
  eng::SceneObject* clone = root->GetChild(0);
  EXPECT_NEAR(glm::length(clone->position()), 0.f, 1e-4f);
  EXPECT_NEAR(clone->eulerAngles().y, 0.f, 1e-3f);
  EXPECT_TRUE(clone->activeInHierarchy());
}

TEST_F(LevelManagerTest, ASkyIndexWrapsOverTheSkiesAndBringsItsFog) {
  skies->skyAndFogs.resize(2);
  skies->UpdateSky(2);
  EXPECT_EQ(SkyName(), "sky0");
  skies->UpdateSky(1);
  EXPECT_FLOAT_EQ(Look().fogColor.r, 0.1f);
  // The index is not wrapped as the level index is: -1 changes nothing, and the sky set just
  // before stays.
  skies->UpdateSky(-1);  // ignored, not read before the first sky
  EXPECT_EQ(SkyName(), "sky1");
}

TEST_F(LevelManagerTest, ALoadStartsTheRoundOverFromNoneWithTheGuideShown) {
  TestHud hud = BuildHud(engine.scene());
  hud.guide->SetActive(false);
  GameState::GameStart();
  PeopleManager* battle = PeopleManager::Instance();
  battle->bluePeoples.resize(3);
  battle->redPeoples.resize(2);

  levels->Load(0);
  EXPECT_TRUE(GameState::IsStateNone());
  EXPECT_TRUE(hud.guide->activeSelf());
  EXPECT_TRUE(battle->bluePeoples.empty());
  EXPECT_TRUE(battle->redPeoples.empty());
}

TEST_F(LevelManagerTest, TheNextLevelAdvancesTheSaveAndReplacesTheClone) {
  Data::UpLevel();
  levels->LoadLevel();
  engine.RunFrames(1);
  levels->NextLevel();
  EXPECT_EQ(Data::GetCurLevel(), 2);
  ASSERT_EQ(root->childCount(), 2);  // the old clone goes at the end of the frame
  EXPECT_EQ(LevelName(1), "Level2");
  engine.RunFrames(1);
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(LevelName(), "Level2");
}

TEST_F(LevelManagerTest, ARestartClonesTheSameTemplateAfresh) {
  levels->Load(Data::GetCurLevel());
  // Old and new clone have the same name, so the name cannot prove a replacement. This reference
  // turns false only when the first clone is really gone.
  eng::ObjectRef first(root->GetChild(0));
  engine.RunFrames(1);
  levels->RestLevel();
  engine.RunFrames(1);
  EXPECT_EQ(Data::GetCurLevel(), 0);
  EXPECT_FALSE(first);
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(LevelName(), "Level0");
}

// After the first restart the root holds the doomed clone and a new one. The second must remove
// that new one too: clearing just the first child would hit the doomed clone again and leave two
// levels.
TEST_F(LevelManagerTest, TwoRestartsInOneFrameLeaveOneLevel) {
  levels->Load(0);
  engine.RunFrames(1);
  levels->RestLevel();
  levels->RestLevel();
  engine.RunFrames(1);
  EXPECT_EQ(root->childCount(), 1);
}

TEST_F(LevelManagerTest, TheConfettiShowsAndPlays) {
  eng::SceneObject* confetti = engine.scene().CreateObject("Confetti");
  auto* particles = confetti->AddBehaviour<eng::ParticleSystem>();
  // With this off and the object inactive, the particles can be running only because Play started
  // them.
  particles->playOnAwake = false;
  confetti->SetActive(false);
  levels->contiff = confetti;
  levels->Play();
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_TRUE(particles->isPlaying());
}

// The win page's buttons load a level (the next, or the same again): the
// confetti of the round that ended stops with it.
TEST_F(LevelManagerTest, TheConfettiEndsWhenTheNextLevelOrTheSameAgainLoads) {
  for (bool next : {true, false}) {
    SCOPED_TRACE(next ? "NEXT" : "RETRY");
    levels->Load(0);
    eng::SceneObject* confetti = engine.scene().CreateObject("Confetti");
    auto* particles = confetti->AddBehaviour<eng::ParticleSystem>();
    levels->contiff = confetti;
    levels->Play();
    engine.RunFrames(5);
    ASSERT_TRUE(particles->isPlaying());
    if (next)
      levels->NextLevel();
    else
      levels->RestLevel();
    // Checked without running a frame: the load itself has to hide and stop the confetti. Play
    // must then restart it from time 0, not resume where it was stopped.
    EXPECT_FALSE(confetti->activeSelf());
    EXPECT_FALSE(particles->isPlaying());
    levels->Play();
    EXPECT_TRUE(particles->isPlaying()) << "the next win plays it again";
    EXPECT_EQ(particles->playTime(), 0.f) << "from its start";
    engine.scene().Destroy(confetti);
    engine.RunFrames(1);
  }
}

TEST_F(LevelManagerTest, BrokenContentIsLoggedInsteadOfCrashing) {
  eng::LogCapture log;
  levels->Clear();
  EXPECT_TRUE(log.Contains("LevelManager: no level to clear"));

  // A missing sky does not stop the load, so the level still appears.
  skies->skyAndFogs.clear();
  levels->Load(0);
  EXPECT_TRUE(log.Contains("LevelManager: no skies, the sky stays as it is"));
  EXPECT_EQ(root->childCount(), 1);

  // A null template adds nothing, and the clone already loaded stays, hence the count of 1.
  levels->levels[3] = nullptr;
  levels->Load(3);
  EXPECT_TRUE(log.Contains("LevelManager: no level template for index 3"));
  EXPECT_EQ(root->childCount(), 1);

  // An empty list has to be caught before the index is wrapped, because a remainder by zero is
  // undefined.
  levels->levels.clear();
  levels->Load(0);
  EXPECT_TRUE(log.Contains("LevelManager: no level templates, nothing to load"));
  EXPECT_EQ(root->childCount(), 1);
}

}  // namespace
