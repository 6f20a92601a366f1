// Where a run's log lines go: the whole log to the file from its first line,
// warnings to the terminal always, ordinary lines only when asked for.
#include "app/run_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "tests/app/run_helpers.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The save is opened while the game is set up; its complaint about a broken
// file must be in the log and on the terminal (it was in neither).
TEST(RunLog, TheFileHoldsEveryLineFromTheSaveFilesWarningOn) {
  ContentCopy content;
  content.WriteText("prefs.json", "{\"COIN\": \"five\"}");
  std::ostringstream terminal;
  {
    RunLog log;
    std::string problem;
    ASSERT_TRUE(log.Open(content.path("run.log"), false, terminal, problem)) << problem;
    RunOptions o = BotRun(content, 0);
    GameSession runner;
    Play(runner, o);
  }
  std::string text = ReadAll(content.path("run.log"));
  EXPECT_EQ(text.rfind("[0 0.000] Prefs: " + content.path("prefs.json") + " has entries it cannot use", 0), 0u)
      << text;
  EXPECT_EQ(terminal.str().rfind("warning: Prefs: ", 0), 0u) << terminal.str();
}

TEST(RunLog, TheTerminalGetsWarningsAlwaysAndOrdinaryLinesWhenVerbose) {
  for (bool verbose : {false, true}) {
    std::ostringstream terminal;
    RunLog log;
    std::string problem;
    ASSERT_TRUE(log.Open("", verbose, terminal, problem));
    eng::Log::Info("SceneryTown-->");
    eng::Log::Warning("Audio: no sound device, playing silently");
    eng::Log::Error("Content: broken");
    std::string expected = std::string(verbose ? "SceneryTown-->\n" : "") +
                           "warning: Audio: no sound device, playing silently\nerror: Content: broken\n";
    EXPECT_EQ(terminal.str(), expected) << "verbose " << verbose;
  }
}

TEST(RunLog, ALogThatCannotBeWrittenIsAProblemNamingItsPath) {
  ContentCopy content;
  for (std::string path : {content.path("no-such-folder/log.txt"), content.dir()}) {
    std::ostringstream terminal;
    RunLog log;
    std::string problem;
    EXPECT_FALSE(log.Open(path, false, terminal, problem)) << path;
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
  }
}

TEST(RunLog, LinesStopReachingItOnceItIsGone) {
  std::ostringstream terminal;
  {
    RunLog log;
    std::string problem;
    ASSERT_TRUE(log.Open("", true, terminal, problem));
  }
  eng::Log::Warning("after");
  EXPECT_EQ(terminal.str(), "");
}

}  // namespace
