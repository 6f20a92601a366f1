// Whole rounds played headless, by the autoplayer or a script, through the
// input layer only: what the runner reports per round, where it stops and
// why, and how the content plays level after level.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run_report.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/host/prefs.h"
#include "tests/app/run_helpers.h"

namespace {

bool Showing(const eng::ObjectRef& page) { return page && page->activeInHierarchy(); }

std::string LevelTemplateName() {
  eng::SceneObject* root = LevelManager::Instance()->readLevel.Get();
  return root && root->childCount() == 1 ? root->GetChild(0)->name() : "(no single level)";
}

// ---- Rounds and levels ----------------------------------------------------------

TEST(GameSession, ABotPlayedWinGoesOnToTheNextLevelsGuidePageAndStopsThere) {
  ContentCopy content;
  GameSession runner;
  Play(runner, BotRun(content, 2));
  const auto& rounds = runner.Rounds();
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_TRUE(rounds[0].won);
  EXPECT_EQ(rounds[0].level, 1);
  EXPECT_EQ(rounds[1].level, 2);
  ASSERT_TRUE(rounds[1].won);
  // The second win's NEXT was pressed too: level 3 waits for its start tap.
  EXPECT_EQ(runner.Stopped(), StopReason::Rounds);
  EXPECT_TRUE(runner.WaitingAtGuide());
  EXPECT_EQ(eng::Prefs::GetInt("CUR_LEVEL", -1), 2);
  EXPECT_EQ(UIManager::Instance()->levelTxt->text, "LEVLE 3");
  EXPECT_EQ(LevelTemplateName(), "Level3");
  EXPECT_EQ(StopLine(runner),
            "stopped after 2 rounds, at the guide page of level 3: the next run on this save plays it");
}

TEST(GameSession, ALossRetriesTheSameLevel) {
  ContentCopy content;
  // Bosses nobody can beat.
  content.Patch("templates/BossPiece1.json", "/children/4/components/0/hp", 500);
  GameSession runner;
  Play(runner, BotRun(content, 2));
  const auto& rounds = runner.Rounds();
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_FALSE(rounds[0].won);
  EXPECT_EQ(rounds[1].level, 1);
  EXPECT_EQ(eng::Prefs::GetInt("CUR_LEVEL", 0), 0);
  EXPECT_EQ(LevelTemplateName(), "Level1");
}

// What `./play` twice does: the second run plays the level the first one reached.
TEST(GameSession, ASecondRunOnTheSameSavePlaysTheNextLevel) {
  ContentCopy content;
  int coinsAfterFirst = 0;
  {
    GameSession first;
    Play(first, BotRun(content, 1));
    ASSERT_EQ(first.Rounds().size(), 1u);
    ASSERT_TRUE(first.Rounds()[0].won);
    coinsAfterFirst = first.Rounds()[0].coins;
    ASSERT_GT(coinsAfterFirst, 0);
  }
  GameSession second;
  Play(second, BotRun(content, 1));
  ASSERT_EQ(second.Rounds().size(), 1u);
  EXPECT_EQ(second.Rounds()[0].level, 2);
  EXPECT_GE(second.Rounds()[0].coins, coinsAfterFirst);
}

// The checksum runs keep their save in memory: nothing read, nothing written.
TEST(GameSession, ARunWithItsSaveInMemoryNeitherReadsNorWritesTheFile) {
  ContentCopy content;
  const std::string save = R"({"CUR_LEVEL": 3, "COIN": 50})";
  content.WriteText("prefs.json", save);
  RunOptions o = BotRun(content, 1);
  o.prefsInMemory = true;
  GameSession runner;
  Play(runner, o);
  ASSERT_EQ(runner.Rounds().size(), 1u);
  EXPECT_EQ(runner.Rounds()[0].level, 1) << "the save on the disk is not read";
  EXPECT_EQ(content.ReadText("prefs.json"), save) << "nor written";
  EXPECT_EQ(eng::Prefs::Path(), "");
}

// A round runs from the frame of its start tap to the frame that decides
// it: the round line counts the frames in between, as its seconds do.
TEST(GameSession, TheRoundLineCountsTheFramesTheRoundRan) {
  ContentCopy content;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(BotRun(content, 1), problems));
  std::ostringstream out;
  int64_t started = -1;
  while (runner.Rounds().empty() && runner.FramesRun() < 60 * 120) {
    runner.StepFrame(1.f / 60, out);
    if (started < 0 && GameState::IsStateStart()) started = runner.FramesRun();
  }
  ASSERT_EQ(runner.Rounds().size(), 1u);
  ASSERT_GE(started, 0);
  const int64_t decided = runner.FramesRun();
  EXPECT_EQ(runner.Rounds()[0].frames, decided - started);
  EXPECT_NE(out.str().find(" frames " + std::to_string(decided - started) + " "), std::string::npos) << out.str();
}

TEST(GameSession, RoundsStopsAfterThatManyRoundLines) {
  for (int rounds : {0, 3}) {
    ContentCopy content;
    GameSession runner;
    std::string out = Play(runner, BotRun(content, rounds));
    EXPECT_EQ(LineCount(out), rounds) << out;
    EXPECT_EQ(runner.Rounds().size(), static_cast<size_t>(rounds));
    EXPECT_EQ(runner.Stopped(), StopReason::Rounds);
  }
}

// The guard against runs that never end counts from the last decided round,
// so any number of rounds plays in full (it once stopped a long run halfway,
// silently).
TEST(GameSession, RoundsArePlayedInFullHoweverLongTheRunTakes) {
  ContentCopy content;
  RunOptions o = BotRun(content, 3);
  o.stuckAfterSeconds = 60;  // shorter than three rounds, longer than one
  GameSession runner;
  Play(runner, o);
  EXPECT_EQ(runner.Rounds().size(), 3u);
  EXPECT_EQ(runner.Stopped(), StopReason::Rounds);
  EXPECT_FALSE(runner.StoppedShort());
  EXPECT_GT(runner.FramesRun() * o.frameTime, 2 * o.stuckAfterSeconds);
}

TEST(GameSession, ZeroFramesRunsNothing) {
  ContentCopy content;
  RunOptions o = BotRun(content, -1);
  o.frames = 0;
  GameSession runner;
  EXPECT_EQ(Play(runner, o), "");
  EXPECT_EQ(runner.FramesRun(), 0);
  EXPECT_EQ(runner.Stopped(), StopReason::Frames);
}

TEST(GameSession, BothFightsLostAreOneRound) {
  ContentCopy content;
  for (int piece = 1; piece <= 5; ++piece) {
    std::string file = "templates/BossPiece" + std::to_string(piece) + ".json";
    content.Patch(file, "/children/4/components/0/hp", 500);
    content.Patch(file, "/children/5/components/0/hp", 500);
  }
  RunOptions o = BotRun(content, -1);
  o.frames = 60 * 60;  // well past the first round's end and its page
  GameSession runner;
  std::string out = Play(runner, o);
  ASSERT_GE(runner.Rounds().size(), 1u) << out;
  EXPECT_FALSE(runner.Rounds()[0].won);
  EXPECT_EQ(runner.Rounds()[0].level, runner.Rounds().back().level);
  // One line per round actually begun: the lose page's button starts the next.
  EXPECT_EQ(LineCount(out), static_cast<int>(runner.Rounds().size()));
}

// How many levels the shipped scene plays before its list starts over.
int ShippedLevelCount() {
  std::ifstream in(std::string(TWOTONE_CONTENT_DIR) + "/scene.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  for (const auto& object : scene["objects"])
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component["type"] == "LevelManager") return static_cast<int>(component["levels"].size());
  return 0;
}

// Every level of the list and the first two after it: the saved index picks
// template index % count and the HUD counts on; a won round ends at the next
// level's guide page. One case a level, so they run side by side.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheBotPlaysItAndGoesOnFromIt) {
  const int saved = GetParam();
  const int count = ShippedLevelCount();
  ContentCopy content;
  content.WriteText("prefs.json", "{\"CUR_LEVEL\": " + std::to_string(saved) + "}");
  GameSession runner;
  std::string out = Play(runner, BotRun(content, 1));
  ASSERT_EQ(runner.Rounds().size(), 1u);
  const RoundResult& round = runner.Rounds()[0];
  EXPECT_EQ(round.level, saved + 1);
  EXPECT_EQ(out.rfind("LEVLE " + std::to_string(saved + 1) + " ", 0), 0u) << out;
  EXPECT_GT(round.blueAtFinish + round.redAtFinish, 0);
  int next = round.won ? saved + 1 : saved;
  EXPECT_EQ(UIManager::Instance()->levelTxt->text, "LEVLE " + std::to_string(next + 1));
  EXPECT_EQ(LevelTemplateName(), "Level" + std::to_string(next % count + 1));
}

INSTANTIATE_TEST_SUITE_P(SavedLevel, EveryLevel, ::testing::Range(0, ShippedLevelCount() + 2));

TEST(GameSession, TheSameSeedAndInputsGiveTheSameOutput) {
  ContentCopy a, b;
  GameSession ra, rb;
  std::string outA = Play(ra, BotRun(a, 1, 7));
  std::string outB = Play(rb, BotRun(b, 1, 7));
  EXPECT_FALSE(outA.empty());
  EXPECT_EQ(outA, outB);
}

// ---- The autoplayer's pace ------------------------------------------------------

// A person looks at a page before pressing it, so pictures of a run show
// every page: about a second of real time, whatever the frame time.
TEST(GameSession, TheBotLooksAtEachPageForAboutASecondBeforePressing) {
  for (float frameTime : {1.f / 60.f, 0.05f}) {
    SCOPED_TRACE("frame time " + std::to_string(frameTime));
    ContentCopy content;
    RunOptions o = BotRun(content, 1);
    o.frameTime = frameTime;
    GameSession runner;
    std::vector<std::string> problems;
    ASSERT_TRUE(runner.Setup(o, problems));
    std::ostringstream out;
    int guideFrames = 0, passFrames = 0;
    bool started = false;
    while (!runner.Finished()) {
      runner.StepFrame(o.frameTime, out);
      started = started || GameState::IsStateStart();
      if (!started && Showing(UIManager::Instance()->guideUI)) ++guideFrames;
      if (Showing(UIManager::Instance()->passUI)) ++passFrames;
    }
    ASSERT_EQ(runner.Rounds().size(), 1u);
    ASSERT_TRUE(runner.Rounds()[0].won);
    double second = 1.0 / frameTime;
    for (int shown : {guideFrames, passFrames}) {
      EXPECT_GE(shown, second - 1);
      EXPECT_LE(shown, second + 3);
    }
  }
}

// ---- Scripted runs ----------------------------------------------------------------

TEST(GameSession, AScriptedTapStartsTheRoundAndTheRiderMoves) {
  ContentCopy content;
  RunOptions o = ScriptRun(content, std::string("# tap the guide page in the middle of the screen\n") + GUIDE_TAP);
  o.frames = 120;
  GameSession runner;
  Play(runner, o);
  EXPECT_EQ(runner.FramesRun(), 120);
  EXPECT_FALSE(UIManager::Instance()->guideUI->activeSelf());
}

TEST(GameSession, AScriptedDragMovesTheRiderSideways) {
  ContentCopy content;
  RunOptions o = ScriptRun(content, std::string(GUIDE_TAP) +
                                        "1.0 down 375 400\n1.1 move 450 400\n1.2 move 525 400\n1.3 move 600 400\n"
                                        "1.4 up 600 400\n");
  o.frames = 100;
  GameSession runner;
  Play(runner, o);
  Player* player = PeopleManager::Instance()->player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_GT(player->object().position().x, 0.2f);
  EXPECT_GT(player->object().position().z, 1.f);
}

TEST(GameSession, ARunWhoseScriptHasEndedStopsOnceTheGameOnlyWaitsForATap) {
  ContentCopy content;
  GameSession runner;
  Play(runner, ScriptRun(content, GUIDE_TAP));
  ASSERT_EQ(runner.Rounds().size(), 1u);   // the rider rides the round on its own
  EXPECT_LT(runner.FramesRun(), 60 * 60);  // not the half-hour guard
  EXPECT_EQ(runner.Stopped(), StopReason::ScriptEnded);
  EXPECT_FALSE(runner.StoppedShort());
}

// ---- Runs that stop short say so ------------------------------------------------

TEST(GameSession, AScriptThatEndsBeforeItsRoundsStopsShort) {
  ContentCopy content;
  RunOptions o = ScriptRun(content, GUIDE_TAP);  // plays one round, never presses its page
  o.rounds = 2;
  GameSession runner;
  Play(runner, o);
  EXPECT_EQ(runner.Rounds().size(), 1u);
  EXPECT_EQ(runner.Stopped(), StopReason::ScriptEnded);
  EXPECT_TRUE(runner.StoppedShort());
  EXPECT_EQ(StopLine(runner), "stopped after 1 of 2 rounds: the script has ended and nothing has pressed for 10 s");
  std::ostringstream out, err;
  EXPECT_EQ(ReportStop(runner, false, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "twotone: " + StopLine(runner) + "\n");
}

TEST(GameSession, ARunInWhichNoRoundIsEverDecidedStopsAsStuck) {
  ContentCopy content;
  RunOptions o = ScriptRun(content, "1000 key A\n");  // a script that lasts, and never taps
  o.stuckAfterSeconds = 5;
  GameSession runner;
  Play(runner, o);
  EXPECT_EQ(runner.Stopped(), StopReason::Stuck);
  EXPECT_TRUE(runner.StoppedShort());
  EXPECT_EQ(runner.FramesRun(), 300);
  EXPECT_NE(StopLine(runner).find("the game looks stuck"), std::string::npos) << StopLine(runner);
}

TEST(GameSession, AMissingInputScriptIsAProblemOfSetup) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.inputFile = content.path("no-such-input.txt");
  GameSession runner;
  std::vector<std::string> problems;
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(o.inputFile), std::string::npos) << problems[0];
}

// ---- What a run tells its player ------------------------------------------------

TEST(GameSession, TheHeaderSaysWhoPlaysWhichLevelWithWhichSeedAndWhereTheSaveIs) {
  ContentCopy content;
  content.WriteText("prefs.json", "{\"CUR_LEVEL\": 3}");
  RunOptions rated = BotRun(content, 1, 3);
  rated.persona = "novice";
  rated.level = 7;
  struct Case {
    RunOptions options;
    const char* who;
    std::string save;
  } cases[] = {
      {BotRun(content, 1, 42), "the autoplayer plays level 4, seed 42", content.path("prefs.json")},
      {ScriptRun(content, GUIDE_TAP), "input.txt plays level 4, seed 1", content.path("prefs.json")},
      {OptionsFor(content), "you play level 4, seed 1", content.path("prefs.json")},
      {rated, "the autoplayer plays level 7 as novice, seed 3", "kept in memory, no file"},
  };
  for (auto& c : cases) {
    GameSession runner;
    std::vector<std::string> problems;
    ASSERT_TRUE(runner.Setup(c.options, problems));
    std::string header = RunHeader(c.options, "headless");
    EXPECT_NE(header.find(std::string("headless: ") + c.who), std::string::npos) << header;
    EXPECT_NE(header.find("save: " + c.save), std::string::npos) << header;
  }
}

// A round decided by a later game in the same process must not reach a runner that is gone.
TEST(GameSession, AFinishedRunnersRoundListenerGoesWithItsGame) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.frames = 1;
  {
    GameSession first;
    Play(first, o);
    ASSERT_EQ(GameManager::Instance()->roundDecided.Count(), 1u);
  }
  GameSession second;
  Play(second, o);
  EXPECT_EQ(GameManager::Instance()->roundDecided.Count(), 1u);
}

TEST(GameSession, ASaveFileThatIsNotOneStopsTheSetupNamingIt) {
  ContentCopy content;
  RunOptions o = BotRun(content, 1);
  o.prefsFile = content.path("templates");  // a folder
  GameSession runner;
  std::vector<std::string> problems;
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "Prefs: " + o.prefsFile + " is a folder, not a save file");
}

TEST(GameSession, EveryFrameSavesWhatItChangedAtItsEnd) {
  ContentCopy content;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(BotRun(content, 1), problems));
  std::ostringstream out;
  runner.StepFrame(1.f / 60, out);
  eng::Prefs::SetInt("COIN", 77);
  runner.StepFrame(1.f / 60, out);
  eng::Prefs::WaitForWrites();  // the frame handed the values to the writer
  EXPECT_FALSE(eng::Prefs::HasUnsavedChanges());
  EXPECT_NE(content.ReadText("prefs.json").find("\"COIN\": 77"), std::string::npos);
}

// A save whose level index is negative (a bad entry, dropped: the first
// level plays) or the largest there is still plays a level and numbers it
// without overflowing, and a win leads on to the next.
TEST(CommandLine, ANegativeOrTheLargestSavedLevelPlaysALevelAndLeadsOn) {
  struct Case {
    int32_t saved;
    const char* line;  // a won round: a level was there to play
    int32_t next;      // the saved index after the win
    const char* shown;
    const char* level;
  };
  const Case cases[] = {
      {-1, "LEVLE 1 Pass ", 1, "LEVLE 2", "Level2"},
      {INT32_MAX, "LEVLE 2147483648 Pass ", 0, "LEVLE 1", "Level1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    ContentCopy content;
    content.WriteText("prefs.json", "{\"CUR_LEVEL\": " + std::to_string(c.saved) + "}");
    RunOptions o = OptionsFor(content);
    o.bot = true;
    o.rounds = 1;
    GameSession runner;
    std::string out = Play(runner, o);  // the autoplayer presses the win page's button too
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(Data::GetCurLevel(), c.next);
    EXPECT_EQ(UIManager::Instance()->levelTxt->text, c.shown);
    eng::SceneObject* root = LevelManager::Instance()->readLevel.Get();
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->GetChild(0)->name(), c.level);
  }
}

}  // namespace
