// The preference store's file against what a command line can hand it (a
// folder, a device, a pipe, somebody's README, a read-only save), against
// two games saving at once, and against being killed at any moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "tests/platform/host/save_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;
using save_dir::ReadAll;
using save_dir::WriteAll;

using SaveFileTest = save_dir::SaveDirTest;

// How a path is left: its kind, bytes and permissions.
struct Snapshot {
  // The kind of the path itself: a symbolic link counts as a link, whatever it points to.
  fs::file_type type;
  std::string bytes;  // regular files only
  fs::perms perms;
  bool operator==(const Snapshot&) const = default;
};

// Used before and after a call to show that the path was not touched. symlink_status does not
// follow links, and only regular files are read, because reading a pipe would wait for a writer
// and reading /dev/zero would never end.
Snapshot Take(const std::string& path) {
  auto st = fs::symlink_status(path);
  Snapshot s{st.type(), "", st.permissions()};
  if (st.type() == fs::file_type::regular) s.bytes = ReadAll(path);
  return s;
}

struct NotASaveCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // gives the path to hand the store
  const char* says;                                     // what the problem says about it
  bool rootReadsIt = false;                             // root reads past the permissions
};

std::string Regular(const fs::path& dir, const std::string& text, fs::perms perms = fs::perms::owner_read |
                                                                                     fs::perms::owner_write) {
  fs::path p = dir / "given";
  WriteAll(p, text);
  // Permissions are set after the text is written, since a read-only file could not be filled.
  fs::permissions(p, perms);
  return p.string();
}

TEST_F(SaveFileTest, APathThatIsNotASaveIsASetupProblemAndLeftAlone) {
  const NotASaveCase cases[] = {
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "given"); return (d / "given").string(); },
       "is a folder, not a save file"},
      {"a named pipe",  // opening it would wait for a writer forever
       [](const fs::path& d) { mkfifo((d / "given").c_str(), 0600); return (d / "given").string(); },
       "is a named pipe, not a save file"},
      {"a character device", [](const fs::path&) { return std::string("/dev/null"); },
       "is a character device, not a save file"},
      {"a link to a device",
       [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "given"); return (d / "given").string(); },
       "is a character device, not a save file"},
      {"a README", [](const fs::path& d) { return Regular(d, "# Twotone\n\nSteer the rider.\n"); },
       "does not hold a save"},
      {"binary", [](const fs::path& d) { return Regular(d, std::string("\x89PNG\r\n\x1a\n\0\0", 10)); },
       "does not hold a save"},
      {"a JSON list", [](const fs::path& d) { return Regular(d, "[1, 2, 3]"); }, "does not hold a save"},
      {"a read-only save",
       [](const fs::path& d) {
         return Regular(d, R"({"CUR_LEVEL": 4})", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "is read-only"},
      {"a save nobody may read", [](const fs::path& d) { return Regular(d, R"({"CUR_LEVEL": 4})", fs::perms::none); },
       "cannot be read (Permission denied)", true},
      {"far too big", [](const fs::path& d) { return Regular(d, "{" + std::string(2 << 20, ' ') + "}"); },
       "too big to be a save file"},
      {"a link that leads to no file",  // a file made there would land wherever the link points
       [](const fs::path& d) { fs::create_symlink(d / "nowhere.json", d / "given"); return (d / "given").string(); },
       "is a link that leads to no file"},
  };
  for (const auto& c : cases) {
    const std::string given = c.make(dir);
    const Snapshot before = Take(given);
    const auto inDir = [&] {
      std::vector<std::string> names;
      for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
      return names;
    };
    const std::vector<std::string> namesBefore = inDir();
    eng::LogCapture log;
    std::string problem;

    EXPECT_FALSE(Prefs::Open(given, &problem)) << c.name;
    EXPECT_EQ(problem.rfind("Prefs: " + given + " ", 0), 0u) << c.name << ": " << problem;
    if (!(c.rootReadsIt && geteuid() == 0)) {
      EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
    }
    EXPECT_TRUE(log.Lines().empty()) << c.name << ": the caller reports it";
    EXPECT_EQ(Prefs::Path(), "") << c.name << ": values are kept in memory only";
    Prefs::SetInt("COIN", 5);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(Take(given), before) << c.name << ": untouched";
    EXPECT_EQ(inDir(), namesBefore) << c.name << ": nothing set aside, nothing written beside it";

    Prefs::OpenInMemory();
    std::error_code ec;
    fs::permissions(given, fs::perms::owner_all, ec);
    if (given.rfind(dir.string(), 0) == 0) fs::remove_all(given);
  }
}

TEST_F(SaveFileTest, WithoutAPlaceForTheProblemItIsLoggedAsAnError) {
  fs::create_directory(dir / "folder");
  eng::LogCapture log;
  // No second argument is passed, so the problem text goes to the log, worded just as a caller
  // would have received it.
  EXPECT_FALSE(Prefs::Open((dir / "folder").string()));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Prefs: " + (dir / "folder").string() + " is a folder, not a save file");
}

TEST_F(SaveFileTest, ABlankFileIsAnEmptySave) {
  for (const char* text : {"", "  \n\t\r\n"}) {
    WriteAll(path, text);
    eng::LogCapture log;
    EXPECT_TRUE(Prefs::Open(path));
    EXPECT_TRUE(log.Lines().empty());
    Prefs::SetInt("COIN", 2);
    // Opening again writes the 2 first, so the blank file has become a real save by the time it is
    // read.
    Prefs::Open(path);
    EXPECT_EQ(Prefs::GetInt("COIN"), 2);
  }
}

TEST_F(SaveFileTest, ALinkToASaveStaysALinkAndItsTargetIsSaved) {
  fs::create_directory(dir / "real");
  const fs::path target = dir / "real" / "save.json";
  WriteAll(target, R"({"COIN": 1})");
  fs::create_symlink(target, path);
  ASSERT_TRUE(Prefs::Open(path));
  EXPECT_EQ(Prefs::GetInt("COIN"), 1);
  // A rename onto the link's own path would replace the link with a plain file. The store has to
  // write at the target for both checks below to hold.
  Prefs::SetInt("COIN", 2);
  ASSERT_TRUE(Prefs::Flush());
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(nlohmann::json::parse(ReadAll(target))["COIN"], 2);
}

// A file named on the command line is taken as a save only when it is one:
// empty, {} or an object of the game's keys. Anything else may be somebody's
// file that merely starts with a brace, and is refused untouched.
TEST_F(SaveFileTest, ANamedFileIsTakenAsASaveOnlyWhenItLooksLikeOne) {
  for (const char* key : {"CUR_LEVEL", "COIN", "SoundOn", "VibratorEnable"}) Prefs::DeclareKey(key);
  struct Case {
    const char* name;
    std::string text;
    bool isASave;
    const char* says = "";  // for one that is not
  };
  const Case cases[] = {
      {"a JSON config", "{\"editor\": \"vim\", \"tabs\": 2}\n", false, "has none of them"},
      {"a JSON-lines log", "{\"t\": 1, \"msg\": \"start\"}\n{\"t\": 2, \"msg\": \"stop\"}\n", false, "this is not JSON"},
      {"a CSS file", "{ margin: 0 }\nbody { color: red }\n", false, "this is not JSON"},
      {"an RTF letter", "{\\rtf1\\ansi Dear Sam,\\par}", false, "this is not JSON"},
      {"all zero bytes", std::string(64, '\0'), false, "this is not JSON"},
      {"null", "null", false, "this is not a JSON object"},
      {"a list", "[1, 2, 3]", false, "this is not a JSON object"},
      {"empty", "", true},
      {"an empty object", "{}", true},
      {"a save", "{\"CUR_LEVEL\": 2, \"COIN\": 40}", true},
      {"a save with one of the keys", "{\"SoundOn\": 0, \"Extra\": 5}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(path, c.text);
    const Snapshot before = Take(path);
    eng::LogCapture log;
    std::string problem;
    EXPECT_EQ(Prefs::Open(path, &problem), c.isASave) << problem;
    if (c.isASave) {
      EXPECT_EQ(Prefs::Path(), path);
      EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    } else {
      EXPECT_EQ(problem.rfind("Prefs: " + path + " does not hold a save (", 0), 0u) << problem;
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
      Prefs::SetInt("COIN", 5);
      EXPECT_TRUE(Prefs::Flush());
      EXPECT_EQ(Take(path), before) << "untouched";
      EXPECT_TRUE(SetAside().empty());
    }
    Prefs::OpenInMemory();
  }
}

// The game's own save (at its default place) that is damaged, as a phone's
// storage leaves a file after a crash, is kept aside and play starts from
// the defaults: refusing it would stop every launch for good.
TEST_F(SaveFileTest, TheGamesOwnDamagedSaveIsKeptAsideAndPlayStartsFromTheDefaults) {
  for (const char* key : {"CUR_LEVEL", "COIN", "SoundOn", "VibratorEnable"}) Prefs::DeclareKey(key);
  const std::string texts[] = {std::string(4096, '\0'), "\x01\x02 garbage \xff", "null", "[1,2,3]",
                               "{\"editor\": \"vim\"}"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 16)));
    for (auto& p : SetAside()) fs::remove(p);
    WriteAll(path, text);
    eng::LogCapture log;
    std::string problem;
    ASSERT_TRUE(Prefs::Open(path, &problem, eng::SaveOwner::Game)) << problem;
    EXPECT_EQ(Prefs::GetInt("CUR_LEVEL", 0), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
    const auto aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), text) << "the damaged file, as it was";
    EXPECT_TRUE(nlohmann::json::parse(ReadAll(path)).is_object()) << "a save again";
    Prefs::OpenInMemory();
  }
}

// A link found at start-up is followed then; one put in the save's place
// later may lead anywhere (somebody's document, a system file), so the
// writer refuses it and says so, and writes nothing through it.
TEST_F(SaveFileTest, ASaveReplacedByALinkDuringARunIsNotWrittenThrough) {
  const fs::path victim = dir / "somebodys-document.txt";
  WriteAll(victim, "my letter");
  WriteAll(path, R"({"COIN": 1})");
  ASSERT_TRUE(Prefs::Open(path));
  fs::remove(path);
  fs::create_symlink(victim, path);
  eng::LogCapture log;
  Prefs::SetInt("COIN", 2);
  EXPECT_FALSE(Prefs::Flush());
  EXPECT_EQ(ReadAll(victim), "my letter");
  EXPECT_TRUE(fs::is_symlink(path)) << "the link is left as it is";
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(path + " has become a link since the game started"), std::string::npos)
      << log.Lines()[0];
  EXPECT_TRUE(Prefs::HasUnsavedChanges());

  // A link found at start-up keeps leading to the file it led to then.
  const fs::path real = dir / "real.json";
  WriteAll(real, R"({"COIN": 3})");
  fs::remove(path);
  fs::create_symlink(real, path);
  ASSERT_TRUE(Prefs::Open(path));
  fs::remove(path);
  fs::create_symlink(victim, path);  // turned elsewhere during the run
  Prefs::SetInt("COIN", 4);
  EXPECT_TRUE(Prefs::Flush());
  EXPECT_EQ(nlohmann::json::parse(ReadAll(real))["COIN"], 4);
  EXPECT_EQ(ReadAll(victim), "my letter");
}

TEST_F(SaveFileTest, TemporaryFilesLeftByAnOldCrashAreRemovedAndFreshOnesKept) {
  // The store's temporary names end in six characters after the dash. "notours" has seven, so that
  // file stays however old it is.
  const fs::path old = dir / "prefs.json.tmp-abc123";
  const fs::path fresh = dir / "prefs.json.tmp-def456";
  const fs::path other = dir / "prefs.json.tmp-notours";
  for (const auto& p : {old, fresh, other}) WriteAll(p, "{");
  // Age is judged by the modification time, so two of the files are moved an hour back and the
  // third keeps the present time.
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(1));
  Prefs::Open(path);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(fresh)) << "another game may be writing it right now";
  EXPECT_TRUE(fs::exists(other)) << "not a name the store makes";
}

// ---- Other processes ---------------------------------------------------------------

// Runs `body` in a child process; the child's exit code is body's result.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    eng::Log::SetEcho(false);
    // _Exit runs no destructors or exit handlers, so the child cannot carry out the parent's test
    // teardown and delete the shared folder.
    std::_Exit(body());
  }
  return pid;
}

// What a reader finds in the save: a JSON object, or why not.
bool ReadsWhole(const std::string& path, nlohmann::json& j, std::string& why) {
  const std::string text = ReadAll(path);
  // With exceptions turned off, a parse error comes back as a discarded value, which lets the
  // caller report the text that was found.
  j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_discarded() && j.is_object()) return true;
  why = "read " + std::to_string(text.size()) + " bytes: \"" + text.substr(0, 40) + "\"";
  return false;
}

TEST_F(SaveFileTest, TwoGamesSavingToOneFileNeverLeaveItHalfWritten) {
  // The save exists with a COUNT before either game starts, so even the earliest read must find
  // one.
  WriteAll(path, R"({"COUNT": 0})");
  constexpr int WRITES = 150;
  std::vector<pid_t> games;
  for (int who = 1; who <= 2; ++who)
    games.push_back(Spawn([&, who] {
      // The exit codes tell the failures apart: 2 when the save could not be opened, 3 when a
      // write failed.
      if (!Prefs::Open(path)) return 2;
      for (int i = 1; i <= WRITES; ++i) {
        // COUNT differs on every pass, so each Flush has something to write.
        Prefs::SetInt("COUNT", i);
        Prefs::SetInt("WHO", who);
        if (!Prefs::Flush()) return 3;
      }
      return 0;
    }));
  // A third game starting up meanwhile must always find a whole save.
  std::vector<int> codes(games.size(), -1);
  // Collects finished children without waiting and says whether any is still running. A code of -1
  // means not collected yet; a collected child is skipped because it cannot be waited for twice.
  // 100 marks one that was ended by a signal.
  auto running = [&] {
    bool any = false;
    for (size_t g = 0; g < games.size(); ++g) {
      int status = 0;
      if (codes[g] != -1) continue;
      if (waitpid(games[g], &status, WNOHANG) == 0) any = true;
      else codes[g] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    return any;
  };
  int reads = 0;
  std::string firstBad;
  // Reads as fast as it can while the games write, and stops at the first bad text so that it can
  // be reported.
  while (running() && firstBad.empty()) {
    nlohmann::json j;
    std::string why;
    if (!ReadsWhole(path, j, why)) firstBad = why;
    else if (!j.contains("COUNT")) firstBad = "no COUNT in " + j.dump();
    ++reads;
  }
  // Children are left over only when a bad read ended the loop early. They are killed and
  // collected here, or they would go on writing into a folder about to be deleted.
  for (size_t g = 0; g < games.size(); ++g)
    if (codes[g] == -1) {
      kill(games[g], SIGKILL);
      waitpid(games[g], nullptr, 0);
    }
  EXPECT_EQ(codes, std::vector<int>(games.size(), 0)) << "each game saved every time";
  EXPECT_EQ(firstBad, "") << "after " << reads << " reads";
  // Every finished write renamed its temporary file into place, so none may remain.
  EXPECT_TRUE(Temporaries().empty());
}

// A game whose every frame changes two values that must stay in step, saving
// through the frame loop as the real game does.
class Counter : public eng::BehaviourOf<Counter> {
 public:
  int frame = 0;
  void Update() override {
    ++frame;
    // The two values are set by separate calls, so a write between them would leave TWICE behind
    // FRAME.
    Prefs::SetInt("FRAME", frame);
    Prefs::SetInt("TWICE", 2 * frame);
  }
};

TEST_F(SaveFileTest, KilledAtAnyMomentTheSaveHoldsTheLastOrThePreviousWholeState) {
  // The fixed seed repeats the same waits on every run of the test; where exactly the kill lands
  // still depends on scheduling.
  std::mt19937 random(7);
  int lastSeen = 0;
  for (int run = 0; run < 25; ++run) {
    // Where the last run stopped, the next one goes on.
    pid_t game = Spawn([&] {
      if (!Prefs::Open(path)) return 2;
      eng::Engine engine;
      engine.AddModule<eng::PrefsModule>();
      // Counting goes on from the saved frame, which is what allows lastSeen to be compared across
      // runs.
      engine.scene().CreateObject("counter")->AddBehaviour<Counter>()->frame = Prefs::GetInt("FRAME");
      // Never returns, so a child that opened its save can end only by the signal.
      for (;;) engine.Step(1.f / 60);
    });
    // Waits from 2 ms to just under 22 ms, so a kill may land during startup, between writes or
    // inside one.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    // A child that exited by itself, for instance with code 2 because Open refused the save, was
    // not killed and fails here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run;

    if (!fs::exists(path)) continue;  // killed before its first frame ended
    nlohmann::json j;
    std::string why;
    ASSERT_TRUE(ReadsWhole(path, j, why)) << "run " << run << ": " << why;
    const int frame = j.value("FRAME", 0);
    EXPECT_EQ(j.value("TWICE", 0), 2 * frame) << "run " << run << ": both values from one frame";
    // Equal is allowed, since a run may be killed before it saves a new frame.
    EXPECT_GE(frame, lastSeen) << "run " << run << ": a saved frame is never lost";
    lastSeen = frame;
  }
  eng::LogCapture log;
  EXPECT_TRUE(Prefs::Open(path));
  // gtest evaluates the streamed text only when the check fails, so Lines()[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
  EXPECT_TRUE(SetAside().empty());
  // Runs that left no file skip the checks above, so this makes sure that at least one run really
  // saved.
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
