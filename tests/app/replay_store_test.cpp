// The replays a window keeps beside the save: the last round's under one
// name, the ones before it numbered, twenty in all.
#include "app/replay_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/app/content_copy.h"

namespace {

namespace fs = std::filesystem;

// The seed is the replay's only mark: the tests read it back to tell which stored round ended up
// under which name.
Replay OfSeed(uint64_t seed) {
  Replay r;
  r.build = "0.1.0";
  r.seed = seed;
  r.ticks = 1;
  r.SetInputs({});
  return r;
}

uint64_t SeedOf(const fs::path& file) {
  Replay r;
  std::string problem;
  EXPECT_TRUE(ReadReplayFile(file.string(), r, problem)) << problem;
  return r.seed;
}

TEST(ReplayStore, TheLastRoundIsKeptUnderItsNameAndTheNineteenBeforeItByNumber) {
  ContentCopy scratch;
  const std::string dir = ReplayFolderBeside(scratch.path("prefs.json"));
  EXPECT_EQ(fs::path(dir), fs::path(scratch.dir()) / "replays");
  // Each store gives the last round's name to the new replay and a number to the one it replaces.
  // After 25 stores seed 25 is the last, seeds 6 to 24 are the nineteen numbered ones, and 1 to 5
  // have been dropped.
  for (uint64_t seed = 1; seed <= 25; ++seed) {
    std::string problem;
    ASSERT_TRUE(StoreLastReplay(dir, OfSeed(seed), problem)) << problem;
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  std::set<std::string> expected{"last.twotone-replay"};
  for (int n = 6; n <= 24; ++n) expected.insert("round-" + std::to_string(n) + ".twotone-replay");
  // Comparing whole sets also catches a file left over beyond the twenty.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(SeedOf(fs::path(dir) / "last.twotone-replay"), 25u);
  EXPECT_EQ(SeedOf(fs::path(dir) / "round-24.twotone-replay"), 24u);
  EXPECT_EQ(SeedOf(fs::path(dir) / "round-6.twotone-replay"), 6u);
}

TEST(ReplayStore, AFolderThatCannotBeMadeIsAProblemNamingIt) {
  ContentCopy scratch;
  // The temporary stream closes at the end of this statement, so a plain file already holds the
  // folder's name when the store is tried.
  std::ofstream(scratch.path("replays")) << "a file where the folder should be";
  std::string problem;
  EXPECT_FALSE(StoreLastReplay(scratch.path("replays"), OfSeed(1), problem));
  EXPECT_EQ(problem.rfind("cannot make " + scratch.path("replays"), 0), 0u) << problem;
}

}  // namespace
