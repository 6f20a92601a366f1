// The preference store on disk, and the log lines tests capture.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/prefs.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test gets its own folder; the store goes back to memory afterwards.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("twotone-prefs-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.json").string();
    eng::Log::SetEcho(false);
  }
  void TearDown() override {
    Prefs::OpenInMemory();
    eng::Log::SetEcho(true);
    fs::remove_all(dir);
  }
  // Files set aside next to the store.
  std::vector<fs::path> SetAside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir;
  std::string path;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
  const std::pair<const char*, int32_t> values[] = {
      {"CUR_LEVEL", 3}, {"COIN", 0}, {"LOW", INT32_MIN}, {"HIGH", INT32_MAX}, {"NEG", -1}, {"声音", 1},
  };
  Prefs::Open(path);
  for (auto& [k, v] : values) Prefs::SetInt(k, v);
  Prefs::SetInt("GONE", 5);
  Prefs::DeleteKey("GONE");

  Prefs::OpenInMemory();
  EXPECT_EQ(Prefs::GetInt("CUR_LEVEL"), 0) << "memory-only store starts empty";
  Prefs::Open(path);
  for (auto& [k, v] : values) EXPECT_EQ(Prefs::GetInt(k, 99), v) << k;
  EXPECT_FALSE(Prefs::HasKey("GONE"));
  EXPECT_EQ(Prefs::GetInt("VIB", 1), 1) << "a missing key reads as the caller's default";
}

TEST_F(PrefsTest, FirstWriteCreatesMissingFolders) {
  const std::string nested = (dir / "a" / "b" / "prefs.json").string();
  Prefs::Open(nested);
  EXPECT_FALSE(fs::exists(nested)) << "opening alone writes nothing";
  Prefs::SetInt("COIN", 12);
  Prefs::Open(nested);
  EXPECT_EQ(Prefs::GetInt("COIN"), 12);
}

TEST_F(PrefsTest, WriteCutShortBeforeTheRenameKeepsTheOldFile) {
  Prefs::Open(path);
  Prefs::SetInt("COIN", 5);
  Prefs::SetInt("CUR_LEVEL", 2);
  Prefs::FailNextWriteBeforeRenameForTest();
  Prefs::SetInt("COIN", 7);
  EXPECT_EQ(Prefs::GetInt("COIN"), 7) << "the running game keeps its value";

  Prefs::Open(path);  // the restart after the crash
  EXPECT_EQ(Prefs::GetInt("COIN"), 5);
  EXPECT_EQ(Prefs::GetInt("CUR_LEVEL"), 2);
  EXPECT_TRUE(SetAside().empty());

  Prefs::SetInt("COIN", 9);  // later writes go through again
  Prefs::Open(path);
  EXPECT_EQ(Prefs::GetInt("COIN"), 9);
}

struct CorruptCase {
  const char* name;
  std::string text;
};

TEST_F(PrefsTest, UnreadableFileIsSetAsideAndDefaultsAreUsed) {
  static const char kGarbage[] = "\x01\x02\xff not json at all";
  const CorruptCase cases[] = {
      {"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
      {"cut off", R"({"COIN": 5, "CUR_)"},
      {"not an object", "[1, 2, 3]"},
      {"text value", R"({"COIN": 5, "CUR_LEVEL": "three"})"},
      {"fraction", R"({"COIN": 1.5})"},
      {"beyond 32 bits", R"({"COIN": 4294967296})"},
  };
  size_t asideBefore = 0;
  for (const auto& c : cases) {
    WriteAll(path, c.text);
    eng::LogCapture log;
    Prefs::Open(path);

    EXPECT_EQ(Prefs::GetInt("COIN", 42), 42) << c.name;
    EXPECT_FALSE(Prefs::HasKey("CUR_LEVEL")) << c.name << ": nothing of a bad file is half-used";
    EXPECT_FALSE(fs::exists(path)) << c.name;
    auto aside = SetAside();
    ASSERT_EQ(aside.size(), asideBefore + 1) << c.name << ": each bad file gets a name of its own";
    asideBefore = aside.size();
    bool kept = false;
    for (auto& p : aside) kept = kept || ReadAll(p) == c.text;
    EXPECT_TRUE(kept) << c.name << ": the bad file's bytes are kept for a person to look at";
    ASSERT_EQ(log.Lines().size(), 1u) << c.name;
    EXPECT_EQ(log.Lines()[0].rfind("Prefs: " + path + " is unreadable (", 0), 0u) << log.Lines()[0];

    Prefs::SetInt("COIN", 3);
    Prefs::Open(path);
    EXPECT_EQ(Prefs::GetInt("COIN"), 3) << c.name << ": the next write made a good file";
    EXPECT_EQ(log.Lines().size(), 1u) << c.name;
  }
}

TEST(LogCaptureTest, CapturesExactLinesOfEveryLevelWhileItLives) {
  eng::Log::SetEcho(false);
  eng::Log::Info("before");
  {
    eng::LogCapture log;
    eng::LogCapture other;
    eng::Log::Info("到达目标");
    eng::Log::Warning("激活次数3");
    eng::Log::Error("Kill boss");
    eng::Log::Info("到达目标");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"到达目标", "激活次数3", "Kill boss", "到达目标"}));
    EXPECT_EQ(log.Count("到达目标"), 2);
    EXPECT_TRUE(log.Contains("Kill boss"));
    EXPECT_FALSE(log.Contains("Kill")) << "whole lines only";
    EXPECT_FALSE(log.Contains("before"));
    EXPECT_EQ(other.Lines().size(), 4u);
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
  }
  eng::LogCapture later;
  eng::Log::Info("主角死亡");
  EXPECT_EQ(later.Lines(), std::vector<std::string>{"主角死亡"});
  eng::Log::SetEcho(true);
}

}  // namespace
