// Replays of whole runs: a run recorded plays back to the same rounds and
// the same state, tick for tick, whoever played it and at whatever frame
// rate; a replay whose game goes another way is stopped at the first tick
// that differs; one of other content is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/replay.h"
#include "app/game_session.h"
#include "app/state_checksum.h"
#include "tests/app/run_helpers.h"

namespace {

struct Replayed {
  std::vector<std::string> problems;
  std::vector<std::string> rounds;
  StopReason stop = StopReason::None;
  bool stoppedShort = false;
  Desync desync;
  uint32_t checksum = 0;
};

// The replay through its file's bytes, as a person's copy of it would be.
std::shared_ptr<const Replay> ThroughAFile(const Replay& recorded) {
  auto read = std::make_shared<Replay>();
  std::string problem;
  EXPECT_TRUE(ReadReplay(WriteReplay(recorded), *read, problem)) << problem;
  return read;
}

Replayed PlayReplay(const ContentCopy& content, const Replay& replay, bool verify = true) {
  RunOptions o = OptionsFor(content);
  o.replay = ThroughAFile(replay);
  o.verify = verify;
  GameSession runner;
  Replayed r;
  if (!runner.Setup(o, r.problems)) return r;
  std::ostringstream out;
  runner.Run(out);
  for (const RoundResult& round : runner.Rounds()) r.rounds.push_back(round.Line());
  r.stop = runner.Stopped();
  r.stoppedShort = runner.StoppedShort();
  r.desync = runner.desync();
  r.checksum = StateChecksum(runner.engine());
  return r;
}

struct Recorded {
  Replay replay;
  std::vector<std::string> rounds;
};

Recorded RecordBotRound(const ContentCopy& content, uint64_t seed) {
  RunOptions o = BotRun(content, 1, seed);
  o.record = true;
  GameSession runner;
  Play(runner, o);
  Recorded r{runner.Recording(), {}};
  for (const RoundResult& round : runner.Rounds()) r.rounds.push_back(round.Line());
  return r;
}

TEST(ReplayRun, TheAutoplayersRoundReplaysToTheSameRoundAndStateInUnderTwoKilobytes) {
  for (uint64_t seed : {5, 6}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ContentCopy content;
    const Recorded recorded = RecordBotRound(content, seed);
    ASSERT_EQ(recorded.rounds.size(), 1u);
    EXPECT_LT(WriteReplay(recorded.replay).size(), 2048u);
    EXPECT_EQ(recorded.replay.checksums.size(), static_cast<size_t>(recorded.replay.ticks / 60));
    const Replayed replayed = PlayReplay(content, recorded.replay);
    ASSERT_TRUE(replayed.problems.empty()) << replayed.problems[0];
    EXPECT_EQ(replayed.stop, StopReason::ReplayEnded);
    EXPECT_FALSE(replayed.stoppedShort);
    EXPECT_EQ(replayed.rounds, recorded.rounds);
    EXPECT_EQ(replayed.checksum, recorded.replay.finalChecksum);
  }
}

// A rated round (a persona on a level chosen by number) recorded: the
// replay, with no autoplayer and no persona, carries the chosen level in its
// save and plays the same round to the same state.
TEST(ReplayRun, APersonasRoundOnAChosenLevelReplaysToTheSameRound) {
  ContentCopy content;
  RunOptions o = BotRun(content, 1, 11);
  o.prefsFile.clear();
  o.persona = "casual";
  o.level = 2;
  o.record = true;
  GameSession runner;
  Play(runner, o);
  ASSERT_EQ(runner.Rounds().size(), 1u);
  EXPECT_EQ(runner.Rounds()[0].level, 2);
  const Replay recorded = runner.Recording();
  const Replayed replayed = PlayReplay(content, recorded);
  ASSERT_TRUE(replayed.problems.empty()) << replayed.problems[0];
  EXPECT_EQ(replayed.stop, StopReason::ReplayEnded);
  ASSERT_EQ(replayed.rounds.size(), 1u);
  EXPECT_EQ(replayed.rounds[0], runner.Rounds()[0].Line());
  EXPECT_EQ(replayed.checksum, recorded.finalChecksum);
}

// The replay a window or the page keeps of a round ends at the tick the
// round was decided: the same file however long the host's frames were.
TEST(ReplayRun, ARoundsReplayEndsAtItsDecisionWhateverTheFrames) {
  std::vector<uint8_t> files[2];
  const float frameTimes[2] = {1.f / 60.f, 0.5f};
  ContentCopy content;
  for (int i = 0; i < 2; ++i) {
    RunOptions o = BotRun(content, 1, 5);
    o.frameTime = frameTimes[i];
    o.record = true;
    std::filesystem::remove(content.path("prefs.json"));
    GameSession runner;
    Play(runner, o);
    ASSERT_EQ(runner.Rounds().size(), 1u);
    const Replay round = runner.RoundRecording();
    EXPECT_LT(round.ticks, runner.TicksRun()) << "the run went on to the next guide page";
    files[i] = WriteReplay(round);
    if (i == 0) {
      const Replayed replayed = PlayReplay(content, round);
      EXPECT_EQ(replayed.stop, StopReason::ReplayEnded);
      ASSERT_EQ(replayed.rounds.size(), 1u);
      EXPECT_EQ(replayed.rounds[0], runner.Rounds()[0].Line()) << "the replay ends with the round decided";
    }
  }
  EXPECT_EQ(files[0], files[1]);
}

// A window's round: a finger sampled at 30 frames a second, its path spread
// over the ticks; the replay, a tick at a time, plays the same game.
TEST(ReplayRun, ARoundPlayedAtThirtyFramesASecondReplaysTickForTick) {
  ContentCopy content;
  RunOptions o = OptionsFor(content);
  o.record = true;
  o.maxTicksPerFrame = eng::MAX_TICKS_PER_DRAWN_FRAME;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  eng::FrameInput& input = runner.frameInput();
  for (int k = 1; runner.Rounds().empty() && k < 30 * 90; ++k) {
    const double t = k / 30.0;
    if (k == 15) input.PointerDown(0, 375, 667);
    if (k == 17) input.PointerUp(0, 375, 667);
    if (k == 30) input.PointerDown(0, 375, 400);
    if (k > 30 && k < 900) input.PointerMove(std::round(375 + 120 * static_cast<float>(std::sin(t * 3))), 400);
    if (k == 900) input.PointerUp(0, 375, 400);
    runner.StepFrame(1.0 / 30, out);
  }
  ASSERT_EQ(runner.Rounds().size(), 1u);
  const Replay recorded = runner.Recording();
  const Replayed replayed = PlayReplay(content, recorded);
  EXPECT_EQ(replayed.stop, StopReason::ReplayEnded);
  ASSERT_EQ(replayed.rounds.size(), 1u);
  EXPECT_EQ(replayed.rounds[0], runner.Rounds()[0].Line());
  EXPECT_EQ(replayed.checksum, StateChecksum(runner.engine()));
}

TEST(ReplayRun, AReplayWhoseGameGoesAnotherWayStopsAtTheFirstTickThatDiffers) {
  ContentCopy content;
  const Recorded recorded = RecordBotRound(content, 5);
  ASSERT_GT(recorded.replay.checksums.size(), 10u);

  Replay wrongChecksum = recorded.replay;
  wrongChecksum.checksums[3] ^= 1;
  Replayed r = PlayReplay(content, wrongChecksum);
  EXPECT_EQ(r.stop, StopReason::Desync);
  EXPECT_TRUE(r.stoppedShort) << "a desync is a failure";
  EXPECT_EQ(r.desync.tick, 240);
  EXPECT_EQ(r.desync.agreedUntil, 180);
  EXPECT_EQ(r.desync.recorded, wrongChecksum.checksums[3]);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "desync at tick 240: the state checksum is %08x, the replay recorded %08x (it agreed at tick 180)",
                r.desync.played, r.desync.recorded);
  EXPECT_EQ(r.desync.Line(), expected);

  // One tick's finger moved a little during a drag: the rider goes
  // elsewhere, and the next checksum finds it.
  std::vector<TickInput> ticks = recorded.replay.DecodeInputs();
  int64_t nudged = 0;
  for (size_t i = 600; i < ticks.size() && !nudged; ++i)
    if ((ticks[i].buttons & 1) && ticks[i].x != ticks[i - 1].x) nudged = static_cast<int64_t>(i) + 1;
  ASSERT_GT(nudged, 0) << "the autoplayer drags after its first ten seconds";
  std::vector<InputChange> changes;
  for (size_t i = 0; i < ticks.size(); ++i) {
    TickInput in = ticks[i];
    if (static_cast<int64_t>(i) + 1 == nudged) in.x += 40;
    changes.push_back({static_cast<int64_t>(i) + 1, in});
  }
  Replay wrongInput = recorded.replay;
  wrongInput.SetInputs(changes);
  r = PlayReplay(content, wrongInput);
  EXPECT_EQ(r.stop, StopReason::Desync);
  EXPECT_EQ(r.desync.tick, (nudged / 60 + 1) * 60) << "the first checksum after tick " << nudged;

  r = PlayReplay(content, wrongChecksum, false);
  EXPECT_EQ(r.stop, StopReason::ReplayEnded) << "without verifying it plays to its end";
  EXPECT_EQ(r.rounds, recorded.rounds);
}

TEST(ReplayRun, AReplayOfOtherContentOrAnOddSaveIsRefusedAndTheSaveIsLeftAlone) {
  ContentCopy content;
  const Recorded recorded = RecordBotRound(content, 5);
  const std::string save = content.path("prefs.json");
  std::filesystem::remove(save);
  const Replayed same = PlayReplay(content, recorded.replay, false);
  EXPECT_TRUE(same.problems.empty());
  EXPECT_FALSE(std::filesystem::exists(save)) << "a replay keeps its save in memory";

  // A save the game could never have written: refused before anything plays.
  for (const auto& [key, value] : std::vector<std::pair<std::string, int32_t>>{{"COIN", -5}, {"CUR_LEVEL", -1},
                                                                               {"CHEAT", 1}}) {
    Replay odd = recorded.replay;
    odd.saved = {{key, value}};
    const Replayed refused = PlayReplay(content, odd);
    ASSERT_EQ(refused.problems.size(), 1u) << key;
    EXPECT_EQ(refused.problems[0], "the replay: its save holds " + key + " = " + std::to_string(value) +
                                       ", which the game never saves");
  }

  content.Patch("templates/Rider.json", "/components/0/moveSpeed", 11);
  const Replayed other = PlayReplay(content, recorded.replay);
  ASSERT_EQ(other.problems.size(), 1u);
  const std::string hash = HashText(recorded.replay.contentHash);
  EXPECT_EQ(other.problems[0].rfind("the replay: recorded with content " + hash + "; this game's content is ", 0), 0u)
      << other.problems[0];
  EXPECT_EQ(other.problems[0].size(), std::string("the replay: recorded with content ").size() + 16 +
                                          std::string("; this game's content is ").size() + 16);
}

}  // namespace
