// Whole rounds played headless by the autoplayer, through the input layer only.
#include "app/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/flow/level_manager.h"
#include "game/presentation/ui_manager.h"
#include "platform/host/prefs.h"
#include "tests/app/content_copy.h"

namespace {

// Plays whole rounds through HeadlessRunner and checks the rounds it recorded, the save and the
// objects left in the scene. BotRun and ScriptRun build the options, Play sets the runner up and
// runs it to its end, and the test then queries the runner. Prefs, UIManager and LevelManager are
// reached through static calls, so those checks come while the runner is still in scope. Each
// ContentCopy carries its own prefs.json, which is how a test shares progress between runs or
// keeps them apart.
RunOptions BotRun(const ContentCopy& content, int rounds, uint64_t seed = 1) {
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  o.bot = true;
  o.rounds = rounds;
  o.seed = seed;
  return o;
}

// A run driven only by a scripted input file written into the content copy.
RunOptions ScriptRun(const ContentCopy& content, const std::string& script) {
  content.WriteText("input.txt", script);
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  o.inputFile = content.path("input.txt");
  return o;
}

std::string Play(HeadlessRunner& runner, const RunOptions& o) {
  std::vector<std::string> problems;
  // EXPECT and not ASSERT, because gtest's ASSERT macros only compile in functions returning void.
  EXPECT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  runner.Run(out);
  return out.str();
}

TEST(Runner, ABotPlayedWinLeadsToLevelTwoAndItsTemplate) {
  ContentCopy content;
  HeadlessRunner runner;
  Play(runner, BotRun(content, 2));
  const auto& rounds = runner.Rounds();
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_TRUE(rounds[0].won);
  EXPECT_EQ(rounds[0].level, 1);
  EXPECT_EQ(rounds[1].level, 2);
  // The index counts from zero, so 1 means level 2. Round two has ended too, but the index moves
  // on with the press of next, not with the win itself.
  EXPECT_EQ(eng::Prefs::GetInt("CUR_LEVEL", -1), 1);
  EXPECT_EQ(UIManager::Instance()->levelTxt->text, "LEVLE 2");
  eng::SceneObject* root = LevelManager::Instance()->readLevel.Get();
  // A single child shows that level 1's object is gone and not merely joined by level 2's.
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->GetChild(0)->name(), "Level2");
}

TEST(Runner, ALossRetriesTheSameLevel) {
  ContentCopy content;
  // Bosses nobody can beat.
  content.Patch("templates/BossPiece1.json", "/children/4/components/0/hp", 500);
  HeadlessRunner runner;
  Play(runner, BotRun(content, 2));
  const auto& rounds = runner.Rounds();
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_FALSE(rounds[0].won);
  EXPECT_EQ(rounds[1].level, 1);
  // The default of 0 also accepts a save without the key, which means level 1 just the same.
  EXPECT_EQ(eng::Prefs::GetInt("CUR_LEVEL", 0), 0);
  EXPECT_EQ(LevelManager::Instance()->readLevel->GetChild(0)->name(), "Level1");
}

TEST(Runner, ASecondRunOnTheSameSaveContinuesWhereTheFirstStopped) {
  ContentCopy content;
  int coinsAfterFirst = 0;
  {
    HeadlessRunner first;
    Play(first, BotRun(content, 2));  // wins level 1, presses next, wins level 2 and stops on its page
    ASSERT_EQ(first.Rounds().size(), 2u);
    // Copied out because the runner, and its Rounds() with it, ends with this block, before the
    // second one is set up on the same save.
    coinsAfterFirst = first.Rounds().back().coins;
    // Without coins from the first run, the comparison at the end would hold even if the balance
    // had been lost.
    ASSERT_GT(coinsAfterFirst, 0);
  }
  HeadlessRunner second;
  Play(second, BotRun(content, 1));
  ASSERT_EQ(second.Rounds().size(), 1u);
  EXPECT_EQ(second.Rounds()[0].level, 2);  // the saved index was advanced once
  EXPECT_GE(second.Rounds()[0].coins, coinsAfterFirst);
}

TEST(Runner, TheSameSeedAndInputsGiveTheSameOutput) {
  // Two copies, so the second run doesn't start from the progress the first one saved.
  ContentCopy a, b;
  HeadlessRunner ra, rb;
  std::string outA = Play(ra, BotRun(a, 1, 7));
  std::string outB = Play(rb, BotRun(b, 1, 7));
  // Two empty outputs would be equal as well.
  EXPECT_FALSE(outA.empty());
  EXPECT_EQ(outA, outB);
}

TEST(Runner, AScriptedTapStartsTheRoundAndTheRiderMoves) {
  ContentCopy content;
  RunOptions o =
      ScriptRun(content, "# tap the guide page in the middle of the screen\n0.5 down 375 667\n0.55 up 375 667\n");
  // At 1/60 s a frame this is 2 s, well past the release at 0.55 s.
  o.frames = 120;
  HeadlessRunner runner;
  Play(runner, o);
  EXPECT_EQ(runner.FramesRun(), 120);
  EXPECT_FALSE(UIManager::Instance()->guideUI->activeSelf());
}

TEST(Runner, ARunWhoseScriptHasEndedStopsOnceTheGameOnlyWaitsForATap) {
  ContentCopy content;
  RunOptions o = ScriptRun(content, "0.5 down 375 667\n0.55 up 375 667\n");
  HeadlessRunner runner;
  Play(runner, o);
  ASSERT_EQ(runner.Rounds().size(), 1u);  // the rider rides the round on its own
  // 3600 frames, one minute at 1/60 s each. No frame or round limit is set here, so the runner has
  // to notice by itself that nothing more will happen.
  EXPECT_LT(runner.FramesRun(), 60 * 60);  // not the half-hour guard
}

TEST(Runner, ASaveFileThatIsNotOneStopsTheSetupNamingIt) {
  ContentCopy content;
  RunOptions o = BotRun(content, 1);
  o.prefsFile = content.path("templates");  // a folder
  HeadlessRunner runner;
  std::vector<std::string> problems;
  // Calls Setup directly, since Play expects it to succeed.
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "Prefs: " + o.prefsFile + " is a folder, not a save file");
}

TEST(Runner, EveryFrameSavesWhatItChangedAtItsEnd) {
  ContentCopy content;
  HeadlessRunner runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(BotRun(content, 1), problems));
  std::ostringstream out;
  // Stepped by hand so the test can change a value between two frames; the next frame's end must
  // then write it.
  runner.StepFrame(1.f / 60, out);
  eng::Prefs::SetInt("COIN", 77);
  runner.StepFrame(1.f / 60, out);
  EXPECT_FALSE(eng::Prefs::HasUnsavedChanges());
  // Reads the file itself, as the flag above only tells what Prefs believes. The match depends on
  // the space after the colon.
  EXPECT_NE(content.ReadText("prefs.json").find("\"COIN\": 77"), std::string::npos);
}

}  // namespace
