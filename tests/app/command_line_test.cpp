// The headless runner as the command line drives it: its options, what it
// reports per round, and how the content plays level after level.
#include <gtest/gtest.h>

#include <sstream>

#include "app/runner.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/presentation/ui_manager.h"
#include "tests/app/content_copy.h"

namespace {

RunOptions OptionsFor(const ContentCopy& content) {
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  return o;
}

std::string Play(HeadlessRunner& runner, const RunOptions& o) {
  std::vector<std::string> problems;
  EXPECT_TRUE(runner.Setup(o, problems)) << (problems.empty() ? "" : problems[0]);
  std::ostringstream out;
  runner.Run(out);
  return out.str();
}

int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(CommandLine, RoundsStopsAfterThatManyRoundLines) {
  for (int rounds : {0, 3}) {
    ContentCopy content;
    RunOptions o = OptionsFor(content);
    o.bot = true;
    o.rounds = rounds;
    HeadlessRunner runner;
    std::string out = Play(runner, o);
    EXPECT_EQ(LineCount(out), rounds) << out;
    EXPECT_EQ(runner.Rounds().size(), static_cast<size_t>(rounds));
  }
}

TEST(CommandLine, ZeroFramesRunsNothing) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.bot = true;
  o.frames = 0;
  HeadlessRunner runner;
  EXPECT_EQ(Play(runner, o), "");
  EXPECT_EQ(runner.FramesRun(), 0);
}

TEST(CommandLine, BrokenFileOptionsAreProblemsOfSetup) {
  ContentCopy content;
  struct Case {
    const char* what;
    std::string input, log;
  } cases[] = {
      {"missing input script", content.path("no-such-input.txt"), ""},
      {"log in a folder that does not exist", "", content.path("no-such-folder/log.txt")},
      {"log that is a folder", "", content.dir()},
  };
  for (auto& c : cases) {
    RunOptions o = OptionsFor(content);
    o.inputFile = c.input;
    o.logFile = c.log;
    HeadlessRunner runner;
    std::vector<std::string> problems;
    EXPECT_FALSE(runner.Setup(o, problems)) << c.what;
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.input.empty() ? c.log : c.input), std::string::npos) << problems[0];
  }
}

// A round decided by a later game in the same process must not reach a runner that is gone.
TEST(CommandLine, AFinishedRunnersRoundListenerGoesWithItsGame) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.frames = 1;
  {
    HeadlessRunner first;
    Play(first, o);
    ASSERT_EQ(GameManager::Instance()->roundDecided.Count(), 1u);
  }
  HeadlessRunner second;
  Play(second, o);
  EXPECT_EQ(GameManager::Instance()->roundDecided.Count(), 1u);
}

TEST(CommandLine, BothFightsLostAreOneRound) {
  ContentCopy content;
  for (int piece = 1; piece <= 5; ++piece) {
    std::string file = "templates/BossPiece" + std::to_string(piece) + ".json";
    content.Patch(file, "/children/4/components/0/hp", 500);
    content.Patch(file, "/children/5/components/0/hp", 500);
  }
  RunOptions o = OptionsFor(content);
  o.bot = true;
  o.frames = 60 * 60;  // well past the first round's end and its page
  HeadlessRunner runner;
  std::string out = Play(runner, o);
  ASSERT_GE(runner.Rounds().size(), 1u) << out;
  EXPECT_FALSE(runner.Rounds()[0].won);
  EXPECT_EQ(runner.Rounds()[0].level, runner.Rounds().back().level);
  // One line per round actually begun: the lose page's button starts the next.
  EXPECT_EQ(LineCount(out), static_cast<int>(runner.Rounds().size()));
}

TEST(CommandLine, AScriptedDragMovesTheRiderSideways) {
  ContentCopy content;
  content.WriteText("input.txt",
                    "0.5 down 375 667\n0.55 up 375 667\n"  // the guide page's tap
                    "1.0 down 375 400\n1.1 move 450 400\n1.2 move 525 400\n1.3 move 600 400\n1.4 up 600 400\n");
  RunOptions o = OptionsFor(content);
  o.inputFile = content.path("input.txt");
  o.frames = 100;
  HeadlessRunner runner;
  Play(runner, o);
  Player* player = PeopleManager::Instance()->player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_GT(player->object().position().x, 0.2f);
  EXPECT_GT(player->object().position().z, 1.f);
}

// Every level of the first two laps: the saved index picks template index % 5
// and the HUD counts on.
TEST(CommandLine, TheBotPlaysEveryLevelOfTwoLaps) {
  for (int saved = 0; saved < 10; ++saved) {
    ContentCopy content;
    content.WriteText("prefs.json", "{\"CUR_LEVEL\": " + std::to_string(saved) + "}");
    RunOptions o = OptionsFor(content);
    o.bot = true;
    o.rounds = 1;
    HeadlessRunner runner;
    std::string out = Play(runner, o);
    ASSERT_EQ(runner.Rounds().size(), 1u) << "saved " << saved;
    EXPECT_EQ(runner.Rounds()[0].level, saved + 1);
    EXPECT_EQ(out.rfind("LEVLE " + std::to_string(saved + 1) + " ", 0), 0u) << out;
    EXPECT_EQ(UIManager::Instance()->levelTxt->text, "LEVLE " + std::to_string(saved + 1));
    eng::SceneObject* root = LevelManager::Instance()->readLevel.Get();
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->GetChild(0)->name(), "Level" + std::to_string(saved % 5 + 1));
    EXPECT_GT(runner.Rounds()[0].blueAtFinish + runner.Rounds()[0].redAtFinish, 0) << "saved " << saved;
  }
}

}  // namespace
