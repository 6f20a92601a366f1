// The game's saved progress as a launch finds it: its own save at the
// default place, damaged as a phone's storage leaves a file after a crash,
// and saved values the game cannot show (a negative level or balance).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "game/flow/data.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "tests/app/run_helpers.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game's own data folder, moved into a scratch folder for the test.
class OwnSave : public ::testing::Test {
 protected:
  ContentCopy content;
  fs::path data = fs::path(content.dir()) / "data";
  std::string before;
  bool hadBefore = false;

  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) before = old, hadBefore = true;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override {
    eng::Prefs::OpenInMemory();
    if (hadBefore) setenv("XDG_DATA_HOME", before.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  fs::path Save() const { return data / "twotone" / "prefs.json"; }
};

TEST_F(OwnSave, ADamagedSaveAtTheGamesOwnPlaceIsSetAsideAndPlayStartsFromTheBeginning) {
  const std::string damaged[] = {std::string(512, '\0'), "\x13\x88garbage\xff", "null", "[1,2,3]"};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 12)));
    fs::remove_all(data);
    fs::create_directories(Save().parent_path());
    std::ofstream(Save(), std::ios::binary) << text;
    for (int launch = 1; launch <= 2; ++launch) {
      RunOptions o = BotRun(content, 1);
      o.prefsFile.clear();  // the game's own place
      GameSession runner;
      std::vector<std::string> problems;
      ASSERT_TRUE(runner.Setup(o, problems)) << "launch " << launch << ": " << problems[0];
      EXPECT_EQ(eng::Prefs::Path(), Save().string());
      std::ostringstream out;
      runner.Run(out);
      // The first launch plays from the beginning; the second goes on from what it saved.
      EXPECT_EQ(out.str().rfind(launch == 1 ? "LEVLE 1 " : "LEVLE ", 0), 0u) << out.str();
    }
    int asides = 0;
    for (auto& e : fs::directory_iterator(Save().parent_path()))
      if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
        ++asides;
        EXPECT_EQ(ReadAll(e.path()), text) << "kept as it was";
      }
    EXPECT_EQ(asides, 1) << "set aside once, on the first launch";
  }
}

// A level or a balance below zero cannot be shown ("LEVLE -2", "-50"): each
// is dropped with the warning every bad entry gets.
TEST(SavedProgress, ANegativeLevelOrBalanceIsDroppedWithAWarning) {
  ContentCopy content;
  content.WriteText("prefs.json", R"({"CUR_LEVEL": -3, "COIN": -50, "SoundOn": 0})");
  eng::LogCapture log;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(OptionsFor(content), problems)) << problems[0];
  std::ostringstream out;
  runner.StepFrame(1.f / 60, out);
  EXPECT_EQ(UIManager::Instance()->levelTxt->text, "LEVLE 1");
  EXPECT_EQ(UIManager::Instance()->coinTxt->text, "0");
  EXPECT_EQ(eng::Prefs::GetInt("SoundOn", 1), 0) << "the good entry is kept";
  bool warned = false;
  for (const std::string& line : log.Lines())
    warned = warned || (line.find("has entries it cannot use") != std::string::npos &&
                        line.find("\"CUR_LEVEL\" (-3 is outside 0 to 2147483647)") != std::string::npos &&
                        line.find("\"COIN\" (-50 is outside 0 to 2147483647)") != std::string::npos);
  EXPECT_TRUE(warned) << (log.Lines().empty() ? "no warning" : log.Lines()[0]);
}

}  // namespace
