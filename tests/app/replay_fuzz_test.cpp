// The replay reader against files changed at random, keeping their
// structure so the changes reach past the file's checksum: whatever the
// bytes, reading returns a replay or a reason, never a crash, and what it
// reads decodes to every tick it claims and writes back to the same
// replay. Runs for TWOTONE_FUZZ_SECONDS (default 3) and prints how many files it tried.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/replay.h"
#include "tests/app/replay_mutator.h"

namespace {

double FuzzSeconds() {
  const char* text = std::getenv("TWOTONE_FUZZ_SECONDS");
  const double s = text ? std::atof(text) : 3.0;
  return s > 0 ? s : 3.0;
}

TEST(ReplayFuzz, ChangedFilesAreReadOrRefusedAndNeverCrashTheReader) {
  ReplayMutator mutator(20270102);
  std::vector<std::vector<uint8_t>> pool;
  for (int i = 0; i < 8; ++i) pool.push_back(WriteReplay(mutator.Start()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
  long tried = 0, read = 0;
  std::mt19937 pick(7);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<uint8_t>& from = pool[pick() % pool.size()];
    const std::vector<uint8_t> bytes = mutator.Mutate(from);
    ++tried;
    Replay r;
    std::string problem;
    if (!ReadReplay(bytes, r, problem)) {
      ASSERT_FALSE(problem.empty());
      continue;
    }
    ++read;
    ASSERT_EQ(r.DecodeInputs().size(), static_cast<size_t>(r.ticks));
    Replay again;
    ASSERT_TRUE(ReadReplay(WriteReplay(r), again, problem)) << problem;
    ASSERT_EQ(again.inputBits, r.inputBits);
    ASSERT_EQ(again.checksums, r.checksums);
    if (pick() % 4 == 0) from = bytes;  // wander further from sound files
  }
  std::printf("replay fuzz: %ld files tried, %ld read as replays, in %.1f s\n", tried, read, FuzzSeconds());
  EXPECT_GT(tried, 100);
  EXPECT_GT(read, tried / 20) << "the changes keep enough files sound to test what is behind the checksum";
}

// The coder against random input: whatever a run's ticks held, the stream
// gives them back bit for bit.
TEST(ReplayFuzz, RandomInputIsCodedBackBitForBit) {
  ReplayMutator mutator(99);
  for (int round = 0; round < 300; ++round) {
    Replay r;
    r.ticks = 1 + round * 7;
    const std::vector<InputChange> changes = mutator.RandomChanges(r.ticks);
    r.SetInputs(changes);
    const std::vector<TickInput> ticks = r.DecodeInputs();
    ASSERT_EQ(ticks.size(), static_cast<size_t>(r.ticks)) << "round " << round;
    TickInput now;
    size_t next = 0;
    for (int64_t t = 1; t <= r.ticks; ++t) {
      while (next < changes.size() && changes[next].tick == t) now = changes[next++].input;
      ASSERT_TRUE(ticks[static_cast<size_t>(t - 1)] == now) << "round " << round << ", tick " << t;
    }
  }
}

}  // namespace
