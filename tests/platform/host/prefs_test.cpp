// The preference store on disk, and the log lines tests capture.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "tests/platform/host/save_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;
using save_dir::Inode;
using save_dir::ReadAll;
using save_dir::WriteAll;

using PrefsTest = save_dir::SaveDirTest;

TEST_F(PrefsTest, ValuesSurviveARestart) {
  // Covers both ends of the 32-bit range, zero, a negative number and a key outside ASCII.
  const std::pair<const char*, int32_t> values[] = {
      {"CUR_LEVEL", 3}, {"COIN", 0}, {"LOW", INT32_MIN}, {"HIGH", INT32_MAX}, {"NEG", -1}, {"声音", 1},
  };
  Prefs::Open(path);
  for (auto& [k, v] : values) Prefs::SetInt(k, v);
  // Written and then deleted, so the deletion too has to survive the reopening.
  Prefs::SetInt("GONE", 5);
  Prefs::DeleteKey("GONE");

  // Leaves the file for an empty store in memory, so that the values read back after the next Open
  // come from disk.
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
  // Opening again saves the pending change first, which makes the folders, and then reads it back.
  Prefs::Open(nested);
  EXPECT_EQ(Prefs::GetInt("COIN"), 12);
}

TEST_F(PrefsTest, WriteCutShortBeforeTheRenameKeepsTheOldFile) {
  Prefs::Open(path);
  Prefs::SetInt("COIN", 5);
  Prefs::SetInt("CUR_LEVEL", 2);
  // Puts a whole file with 5 and 2 on disk, the state that the cut-short write below must not
  // disturb.
  ASSERT_TRUE(Prefs::Flush());
  Prefs::FailNextWriteBeforeRenameForTest();
  Prefs::SetInt("COIN", 7);
  EXPECT_FALSE(Prefs::Flush());
  EXPECT_EQ(Prefs::GetInt("COIN"), 7) << "the running game keeps its value";
  EXPECT_EQ(Temporaries().size(), 1u) << "the cut-short write left its temporary file";

  Prefs::Open(path);  // the restart after the crash
  // Both values are those of the last complete write; the 7 did not reach the save.
  EXPECT_EQ(Prefs::GetInt("COIN"), 5);
  EXPECT_EQ(Prefs::GetInt("CUR_LEVEL"), 2);
  EXPECT_TRUE(SetAside().empty());

  Prefs::SetInt("COIN", 9);  // later writes go through again
  Prefs::Open(path);
  EXPECT_EQ(Prefs::GetInt("COIN"), 9);
}

// A behaviour that changes saved values many times in one frame, as a frame
// in which the crowd gains several people does.
class Saver : public eng::BehaviourOf<Saver> {
 public:
  int changesPerFrame = 0;
  int next = 0;
  void Update() override {
    // Counts up so that every call is a real change; setting a value it already has would not be
    // one.
    for (int i = 0; i < changesPerFrame; ++i) Prefs::SetInt("COIN", ++next);
  }
};

TEST_F(PrefsTest, ChangesReachTheFileOncePerFrameAsTheFrameLeftThem) {
  Prefs::Open(path);
  eng::Engine engine;
  engine.AddModule<eng::PrefsModule>();
  auto* saver = engine.scene().CreateObject("saver")->AddBehaviour<Saver>();

  struct Case {
    int changes;
    int64_t writes;
  };
  // Fifty changes make one write, and a frame without changes makes none, also directly after a
  // frame that wrote. COIN in the file goes 50, 50, 51, 51.
  for (Case c : {Case{50, 1}, Case{0, 0}, Case{1, 1}, Case{0, 0}}) {
    saver->changesPerFrame = c.changes;
    const int64_t before = Prefs::WriteCount();
    engine.Step(1.f / 60);
    Prefs::WaitForWrites();  // the frame only handed the values over
    EXPECT_EQ(Prefs::WriteCount() - before, c.writes) << c.changes << " changes";
    EXPECT_FALSE(Prefs::HasUnsavedChanges());
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path))["COIN"], saver->next) << "the values at the end of the frame";
  }
  Prefs::SetInt("COIN", saver->next);  // the same value again is no change
  EXPECT_FALSE(Prefs::HasUnsavedChanges());
}

TEST_F(PrefsTest, OpeningAnotherSaveFirstWritesWhatTheLastOneWasTold) {
  Prefs::Open(path);
  Prefs::SetInt("COIN", 4);
  // Nothing has been flushed yet: the set, the deletion and the second key all reach the file
  // through the next Open.
  Prefs::DeleteKey("COIN");
  Prefs::SetInt("CUR_LEVEL", 6);
  const std::string other = (dir / "other.json").string();
  Prefs::Open(other);
  EXPECT_FALSE(Prefs::HasKey("CUR_LEVEL"));
  Prefs::Open(path);
  EXPECT_EQ(Prefs::GetInt("CUR_LEVEL"), 6);
  EXPECT_FALSE(Prefs::HasKey("COIN"));
}

// Ways a save's folder can refuse every write.
struct UnwritableCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // the save's path
};

// True when this user can still create files in a folder without write
// permission (root can), so the permission case says nothing.
bool PermissionsDoNotHold(const fs::path& dir) {
  fs::path probe = dir / "probe";
  fs::create_directories(probe);
  fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
  // The stream is true when the file could be opened, which means the permission did not stop it.
  bool wrote = static_cast<bool>(std::ofstream(probe / "x"));
  fs::permissions(probe, fs::perms::owner_all);
  fs::remove_all(probe);
  return wrote;
}

TEST_F(PrefsTest, ASaveThatCannotBeWrittenWarnsOnceAndKeepsItsValuesUnsaved) {
  // The second case is a matter of length: file names commonly end at 255 bytes, so 250 fit but a
  // longer temporary name does not.
  const UnwritableCase cases[] = {
      {"folder without write permission",
       [](const fs::path& d) {
         fs::create_directories(d / "locked");
         fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "locked" / "prefs.json").string();
       }},
      // Room for the name, none for a temporary name beside it: refused even for root.
      {"no room for a temporary name", [](const fs::path& d) { return (d / std::string(250, 's')).string(); }},
  };
  for (const auto& c : cases) {
    // The permission case is left out for a user whom permissions do not stop; the length case
    // runs for everyone.
    if (std::string(c.name) == cases[0].name && PermissionsDoNotHold(dir)) continue;
    const std::string save = c.make(dir);
    // Opening succeeds although nothing can be written, since a missing file is an empty save.
    ASSERT_TRUE(Prefs::Open(save)) << c.name;
    eng::LogCapture log;
    for (int i = 1; i <= 30; ++i) {
      Prefs::SetInt("COIN", i);
      EXPECT_FALSE(Prefs::Flush()) << c.name;
    }
    ASSERT_EQ(log.Lines().size(), 1u) << c.name;
    // A search from the end limited to position 0 can match at the start alone, so this tests for
    // a prefix; what follows the bracket is left open.
    EXPECT_EQ(log.Lines()[0].rfind("Prefs: cannot save to " + save + " (", 0), 0u) << log.Lines()[0];
    EXPECT_EQ(Prefs::GetInt("COIN"), 30) << c.name << ": the game plays on with its values";
    EXPECT_TRUE(Prefs::HasUnsavedChanges()) << c.name << ": still to be saved";
    EXPECT_FALSE(Prefs::Flush()) << c.name << ": tried again without a new change";
    EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    EXPECT_FALSE(fs::exists(save)) << c.name;
    Prefs::OpenInMemory();
  }
}

// A save whose folder is in the way for a while: a file stands where the
// folder should be, which stops even root. The last change of a round must
// still reach the save once the way is clear, with no further change to
// carry it.
class BlockedSaveTest : public save_dir::SaveDirTest {
 protected:
  fs::path folder;
  std::string save;
  eng::LogCapture log;
  // Held by pointer so that a test can end the engine while the log capture and the folder are
  // still there.
  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();

  void SetUp() override {
    SaveDirTest::SetUp();
    folder = dir / "saves";
    save = (folder / "prefs.json").string();
    // Opened while the folder is merely missing; the plain file put in its place afterwards then
    // stops the folder from being created at the first write.
    ASSERT_TRUE(Prefs::Open(save));
    WriteAll(folder.string(), "in the way");
    engine->AddModule<eng::PrefsModule>();
  }
  void TearDown() override {
    // The engine goes before the base teardown, because its end may still write to the save.
    engine.reset();
    SaveDirTest::TearDown();
  }
  // A frame, and the time a real one gives the writer to finish.
  void Frame() {
    engine->Step(1.f / 60);
    Prefs::WaitForWrites();
  }
  int32_t Saved(const char* key) const { return nlohmann::json::parse(ReadAll(save))[key]; }
};

TEST_F(BlockedSaveTest, AWriteThatFailedReachesTheSaveOnceItCanWithoutAnotherChange) {
  Prefs::SetInt("CUR_LEVEL", 4);
  Frame();
  EXPECT_TRUE(Prefs::HasUnsavedChanges());
  EXPECT_EQ(log.Lines().size(), 1u);

  fs::remove(folder);
  // The way is clear now, but the retry waits a while, so this next frame must still leave the
  // value unsaved.
  Frame();
  EXPECT_TRUE(Prefs::HasUnsavedChanges()) << "a failing save is not tried again every frame";
  // Stops as soon as the save has gone through, and after 60 frames, one second, at the latest.
  for (int i = 0; i < 60 && Prefs::HasUnsavedChanges(); ++i) Frame();
  EXPECT_FALSE(Prefs::HasUnsavedChanges()) << "tried again within about a second";
  ASSERT_TRUE(fs::exists(save));
  EXPECT_EQ(Saved("CUR_LEVEL"), 4);
}

TEST_F(BlockedSaveTest, WhatIsStillUnsavedIsWrittenWhenTheEngineGoes) {
  Prefs::SetInt("COIN", 30);
  Frame();
  fs::remove(folder);
  // No frame runs after the way is cleared, so the write can come from the engine's end alone, and
  // it has to be finished when reset returns: nothing waits for the writer here.
  engine.reset();
  ASSERT_TRUE(fs::exists(save));
  EXPECT_EQ(Saved("COIN"), 30);
}

struct DamagedCase {
  const char* name;
  std::string text;
};

TEST_F(PrefsTest, ASaveThatDoesNotParseIsKeptAsideAndDefaultsAreUsed) {
  const DamagedCase cases[] = {
      {"cut off", R"({"COIN": 5, "CUR_)"},
      {"garbage after the brace", std::string("{\x01\x02\xff not json")},
      {"two objects", R"({"COIN": 5}{"COIN": 6})"},
  };
  // Files set aside by earlier cases stay in the folder, so the count must grow by one from case
  // to case.
  size_t asideBefore = 0;
  for (const auto& c : cases) {
    WriteAll(path, c.text);
    eng::LogCapture log;
    EXPECT_TRUE(Prefs::Open(path, nullptr, eng::SaveOwner::Game)) << c.name;

    // The first and last texts contain COIN 5, yet the default is returned: nothing is salvaged
    // from a file that does not parse.
    EXPECT_EQ(Prefs::GetInt("COIN", 42), 42) << c.name;
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path)), nlohmann::json::object()) << c.name << ": an empty save now";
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

struct EntriesCase {
  const char* name;
  std::string text;
  std::map<std::string, int32_t> kept;
  std::vector<std::string> dropped;
};

TEST_F(PrefsTest, EntriesThatAreNotIntegersAreDroppedAndNamedOnceTheRestIsKept) {
  // A careless conversion would hide the large numbers: 4294967296 is 2^32 and would wrap to 0,
  // 18446744073709551615 is 2^64 - 1 and would wrap to -1, and 1e400 is past the largest double,
  // about 1.8e308.
  const EntriesCase cases[] = {
      {"a name", R"({"CUR_LEVEL": 3, "COIN": 50, "name": "x"})", {{"CUR_LEVEL", 3}, {"COIN", 50}}, {"name"}},
      {"a fraction", R"({"COIN": 1.5, "VIB": 0})", {{"VIB", 0}}, {"COIN"}},
      {"beyond 32 bits", R"({"COIN": 4294967296, "LOW": -2147483648})", {{"LOW", INT32_MIN}}, {"COIN"}},
      {"past every integer", R"({"Level": 18446744073709551615, "SoundOn": 1})", {{"SoundOn", 1}}, {"Level"}},
      {"several kinds", R"({"a": null, "b": true, "c": [1], "d": {"e": 1}, "COIN": 7})", {{"COIN", 7}},
       {"a", "b", "c", "d"}},
      {"nothing left", R"({"CUR_LEVEL": "three"})", {}, {"CUR_LEVEL"}},
      {"past every double", R"({"x": 1e400, "COIN": 7, "y": -2e999})", {{"COIN", 7}}, {"x", "y"}},
  };
  for (const auto& c : cases) {
    // Clears away the copy from the case before, so that exactly one is expected further down.
    for (auto& p : SetAside()) fs::remove(p);
    WriteAll(path, c.text);
    eng::LogCapture log;
    EXPECT_TRUE(Prefs::Open(path)) << c.name;

    for (auto& [k, v] : c.kept) EXPECT_EQ(Prefs::GetInt(k, 99), v) << c.name << ": " << k;
    for (auto& k : c.dropped) EXPECT_FALSE(Prefs::HasKey(k)) << c.name << ": " << k;
    ASSERT_EQ(log.Lines().size(), 1u) << c.name << ": one warning for the whole file";
    const std::string& line = log.Lines()[0];
    EXPECT_EQ(line.rfind("Prefs: " + path + " has entries it cannot use: ", 0), 0u) << line;
    // A dropped key appears in quotes with a reason in brackets after it; the quotes keep a short
    // key such as a from matching inside other words.
    for (auto& k : c.dropped) EXPECT_NE(line.find("\"" + k + "\" ("), std::string::npos) << line;
    for (auto& [k, v] : c.kept) EXPECT_EQ(line.find("\"" + k + "\""), std::string::npos) << line;

    auto aside = SetAside();
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_EQ(ReadAll(aside[0]), c.text) << c.name << ": the file as it was";
    EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
    // The save was rewritten at once with what was kept, so the next start is clean.
    nlohmann::json now = nlohmann::json::parse(ReadAll(path));
    // Together with the values read back below, an equal size means that the kept entries are
    // there and nothing else.
    EXPECT_EQ(now.size(), c.kept.size()) << c.name;
    Prefs::Open(path);
    EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    for (auto& [k, v] : c.kept) EXPECT_EQ(Prefs::GetInt(k, 99), v) << c.name << " after a restart: " << k;
  }
}

// The game says which values its keys may hold: a level index or a coin
// balance below zero is a bad entry like any other.
TEST_F(PrefsTest, AnEntryOutsideItsKeysRangeIsDroppedAndNamed) {
  // Declared before the file is opened, because the ranges are applied while it is read. With a
  // lower bound alone, the upper one is 2147483647, as the warning shows; VIB is given no bound
  // and may be -1.
  Prefs::DeclareKey("CUR_LEVEL", 0);
  Prefs::DeclareKey("COIN", 0);
  Prefs::DeclareKey("VIB");
  WriteAll(path, R"({"CUR_LEVEL": -3, "COIN": -50, "VIB": -1})");
  eng::LogCapture log;
  ASSERT_TRUE(Prefs::Open(path));
  EXPECT_FALSE(Prefs::HasKey("CUR_LEVEL"));
  EXPECT_FALSE(Prefs::HasKey("COIN"));
  EXPECT_EQ(Prefs::GetInt("VIB"), -1) << "any int the key's range holds";
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0];
  EXPECT_EQ(line.rfind("Prefs: " + path + " has entries it cannot use: ", 0), 0u) << line;
  EXPECT_NE(line.find("\"CUR_LEVEL\" (-3 is outside 0 to 2147483647)"), std::string::npos) << line;
  EXPECT_NE(line.find("\"COIN\" (-50 is outside 0 to 2147483647)"), std::string::npos) << line;
  EXPECT_EQ(SetAside().size(), 1u);
  Prefs::Open(path);
  EXPECT_EQ(log.Lines().size(), 1u) << "the save was mended at once";
}

// As an editor on another system may save it.
TEST_F(PrefsTest, ASaveStartingWithAByteOrderMarkReadsAsASave) {
  const std::string BOM = "\xEF\xBB\xBF";
  // The mark is three bytes. The first text holds a save; the second is the mark and a newline, 4
  // bytes in all, and has to read as an empty save without a warning.
  for (const std::string& text : {BOM + "{\"COIN\": 5}", BOM + "\n"}) {
    WriteAll(path, text);
    eng::LogCapture log;
    ASSERT_TRUE(Prefs::Open(path)) << text;
    EXPECT_EQ(Prefs::GetInt("COIN"), text.size() > 4 ? 5 : 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(SetAside().empty());
    Prefs::OpenInMemory();
  }
}

TEST_F(PrefsTest, ABadSaveThatCannotBeKeptAsideIsLeftAsItIs) {
  // Room for the save's name, none for the copy's longer one (refused even for root).
  const std::string save = (dir / std::string(240, 'p')).string();
  const DamagedCase cases[] = {
      {"does not parse", R"({"COIN": 5, "CUR_)"},
      {"has a bad entry", R"({"COIN": 5, "name": "x"})"},
  };
  for (const auto& c : cases) {
    WriteAll(save, c.text);
    // A save replaced by renaming a new file over it would get another inode, so the same inode
    // together with the same bytes shows that the file was left alone.
    const ino_t before = Inode(save);
    eng::LogCapture log;
    EXPECT_TRUE(Prefs::Open(save, nullptr, eng::SaveOwner::Game)) << c.name;
    ASSERT_EQ(log.Lines().size(), 1u) << c.name;
    const std::string& line = log.Lines()[0];
    EXPECT_EQ(line.find("moved to"), std::string::npos) << line;
    EXPECT_NE(line.find("no copy of it could be kept aside"), std::string::npos) << line;
    EXPECT_NE(line.find(save), std::string::npos) << line;

    Prefs::SetInt("COIN", 9);
    // Even a direct flush may not write here, as the bad file is the one copy of its content.
    Prefs::Flush();
    EXPECT_EQ(ReadAll(save), c.text) << c.name << ": not replaced";
    EXPECT_EQ(Inode(save), before) << c.name;
    EXPECT_EQ(Prefs::GetInt("COIN"), 9) << c.name << ": the game plays on in memory";
    Prefs::OpenInMemory();
  }
}

TEST(LogCaptureTest, CapturesExactLinesOfEveryLevelWhileItLives) {
  eng::Log::SetEcho(false);
  eng::Log::Info("before");
  {
    eng::LogCapture log;
    // Two captures live side by side, and neither takes lines away from the other.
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
  // Made after the first two are gone, it starts without their lines.
  eng::LogCapture later;
  eng::Log::Info("主角死亡");
  EXPECT_EQ(later.Lines(), std::vector<std::string>{"主角死亡"});
  eng::Log::SetEcho(true);
}

TEST(PrefsEdge, AStoredNumberPastEveryIntegerIsSetAsideNotWrapped) {
  eng::Log::SetEcho(false);
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("twotone-edge-prefs-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json", std::ios::binary) << R"({"Level": 18446744073709551615})";
  eng::Prefs::Open((dir / "prefs.json").string());
  // The missing key gives the default 3; wrapped, the number would read as -1.
  EXPECT_EQ(eng::Prefs::GetInt("Level", 3), 3);
  eng::Prefs::OpenInMemory();
  eng::Log::SetEcho(true);
  fs::remove_all(dir);
}

}  // namespace
