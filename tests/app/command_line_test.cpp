// The command line read without running a game: values are checked, never
// clamped or guessed, and a run nobody can press is refused with directions.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/version.h"
#include "tests/app/content_copy.h"

namespace {

// What one parse leaves behind: the return value, the exit code, the filled options and both
// streams as text. exitCode starts at -1, which matches neither 0 (version, help) nor 2 (refusal),
// so a parse that returns false without setting it fails the checks.
struct Parsed {
  bool run = false;
  int exitCode = -1;
  CommandLine cl;
  std::string out, err;
};

Parsed Parse(std::vector<std::string> args) {
  // The program name takes argv[0], so the words a test passes start at index 1 as in a real
  // launch.
  args.insert(args.begin(), "twotone");
  std::vector<const char*> argv;
  // The pointers lead into the strings of args, so they are taken after the insert, which may move
  // those strings, and args must stay untouched until the parse is done. Unlike the argv of main,
  // this one has no null pointer after its last entry: the count is the one end mark.
  for (auto& a : args) argv.push_back(a.c_str());
  Parsed p;
  std::ostringstream out, err;
  p.run = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.cl, p.exitCode, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, BadValuesAreRefusedNamingTheOption) {
  // The copy supplies files and a folder that exist. With a readable scene.json behind --replay, a
  // refusal has to come from the option beside it; content.dir() exists too, but a folder is not
  // an input script or a replay.
  ContentCopy content;
  struct Case {
    std::vector<std::string> args;
    // The option the message must name. Where two options clash it is the one refused: "--quiet
    // --verbose" has to complain of --verbose. Number cases sit just past a limit or in a foreign
    // notation: 18446744073709551616 is 2^64, one more than a 64-bit seed can hold.
    const char* option;
  } cases[] = {
      {{"--frames", "99999999999999999999"}, "--frames"},
      {{"--frames", "-5"}, "--frames"},
      {{"--frames", ""}, "--frames"},
      {{"--frames", "1e3"}, "--frames"},
      {{"--frames", "0x10"}, "--frames"},
      {{"--rounds", "-1"}, "--rounds"},
      {{"--rounds", "99999999999"}, "--rounds"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--frame-time", "nan"}, "--frame-time"},
      {{"--frame-time", "inf"}, "--frame-time"},
      {{"--frame-time", "0"}, "--frame-time"},
      {{"--frame-time", "0.6"}, "--frame-time"},
      {{"--frame-time", "1/60"}, "--frame-time"},
      {{"--size", "0x800"}, "--size"},
      {{"--size", "450x0"}, "--size"},
      {{"--size", "450"}, "--size"},
      {{"--size", "450x800x2"}, "--size"},
      {{"--size", "-450x800"}, "--size"},
      {{"--check-content", ""}, "--check-content"},
      {{"--content", ""}, "--content"},
      {{"--prefs", ""}, "--prefs"},
      {{"--log", ""}, "--log"},
      {{"--screenshot", ""}, "--screenshot"},
      {{"--input", ""}, "--input"},
      {{"--input", content.dir()}, "--input"},
      {{"--input", content.path("no-such-script.txt")}, "--input"},
      {{"--headless", "--bot", "--size", "450x800"}, "--size"},
      {{"--quiet", "--verbose"}, "--verbose"},
      {{"--no-such-option"}, "--no-such-option"},
      {{"--headless", "--persona", "casual"}, "--persona"},
      {{"--headless", "--bot", "--persona", ""}, "--persona"},
      {{"--headless", "--bot", "--level", "0"}, "--level"},
      {{"--headless", "--bot", "--level", "-2"}, "--level"},
      {{"--headless", "--bot", "--level", "3", "--prefs", "save.json"}, "--level"},
      {{"--record", ""}, "--record"},
      {{"--replay", ""}, "--replay"},
      {{"--replay", content.dir()}, "--replay"},
      {{"--replay", content.path("no-such.twotone-replay")}, "--replay"},
      {{"--replay", content.path("scene.json"), "--bot"}, "--bot"},
      {{"--replay", content.path("scene.json"), "--input", content.path("scene.json")}, "--input"},
      {{"--replay", content.path("scene.json"), "--seed", "3"}, "--seed"},
      {{"--replay", content.path("scene.json"), "--prefs", "save.json"}, "--prefs"},
      {{"--replay", content.path("scene.json"), "--record", "again.twotone-replay"}, "--record"},
      {{"--replay", content.path("scene.json"), "--level", "3"}, "--level"},
      {{"--headless", "--bot", "--verify"}, "--verify"},
      {{"--speed", "4"}, "--speed"},
      {{"--replay", content.path("scene.json"), "--speed", "0"}, "--speed"},
      {{"--replay", content.path("scene.json"), "--speed", "17"}, "--speed"},
      {{"--replay", content.path("scene.json"), "--speed", "fast"}, "--speed"},
      {{"--replay", content.path("scene.json"), "--verify", "--speed", "4"}, "--speed"},
  };
  for (auto& c : cases) {
    std::string shown;
    // Brackets keep an empty value visible in the trace: "--frames" with nothing after it shows as
    // [--frames][].
    for (auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.run);
    EXPECT_EQ(p.exitCode, 2);
    // The name may stand anywhere in the error text, so the wording can change as long as the
    // option is still mentioned.
    EXPECT_NE(p.err.find(c.option), std::string::npos) << p.err;
  }
}

TEST(CommandLine, GoodValuesAreReadExactly) {
  // Frames and seed are the largest values their types hold, so a detour through a double or a
  // narrower integer would show. Zero rounds is accepted, while -1 is refused above.
  Parsed p = Parse({"--headless", "--bot", "--frames", "9223372036854775807", "--rounds", "0", "--seed",
                    "18446744073709551615", "--frame-time", "0.02", "--prefs", "save.json", "--log", "run.log"});
  ASSERT_TRUE(p.run) << p.err;
  EXPECT_EQ(p.cl.run.frames, INT64_MAX);
  EXPECT_EQ(p.cl.run.rounds, 0);
  EXPECT_EQ(p.cl.run.seed, UINT64_MAX);
  EXPECT_FLOAT_EQ(p.cl.run.frameTime, 0.02f);
  EXPECT_EQ(p.cl.run.prefsFile, "save.json");
  EXPECT_EQ(p.cl.run.logFile, "run.log");
  EXPECT_TRUE(p.cl.seedGiven);

  Parsed rated = Parse({"--headless", "--bot", "--persona", "novice", "--level", "12"});
  ASSERT_TRUE(rated.run) << rated.err;
  EXPECT_EQ(rated.cl.run.persona, "novice");
  EXPECT_EQ(rated.cl.run.level, 12);

  Parsed w = Parse({"--size", "720x1280", "--stats", "--verbose"});
  ASSERT_TRUE(w.run) << w.err;
  EXPECT_EQ(w.cl.windowWidth, 720);
  EXPECT_EQ(w.cl.windowHeight, 1280);
  EXPECT_TRUE(w.cl.stats);
  EXPECT_TRUE(w.cl.verbose);
  EXPECT_FALSE(w.cl.seedGiven);
  // -1 stands for no limit on rounds. It cannot be asked for by hand, as "--rounds -1" is refused.
  EXPECT_EQ(w.cl.run.rounds, -1) << "a window plays for as long as the player likes";
}

TEST(CommandLine, ReplayOptionsAreReadAndAVerifiedReplayPlaysHeadless) {
  ContentCopy content;
  const std::string file = content.path("scene.json");  // any file: what it holds is read later
  Parsed shown = Parse({"--replay", file, "--speed", "4"});
  ASSERT_TRUE(shown.run) << shown.err;
  EXPECT_EQ(shown.cl.replayFile, file);
  EXPECT_DOUBLE_EQ(shown.cl.replaySpeed, 4);
  EXPECT_FALSE(shown.cl.headless) << "with a display a replay is shown in a window";
  Parsed checked = Parse({"--replay", file, "--verify"});
  ASSERT_TRUE(checked.run) << checked.err;
  EXPECT_TRUE(checked.cl.run.verify);
  // --verify switches headless on by itself: --headless is not among the arguments here.
  EXPECT_TRUE(checked.cl.headless);
  Parsed headless = Parse({"--headless", "--replay", file});
  EXPECT_TRUE(headless.run) << "a replay presses for itself: " << headless.err;
  Parsed recorded = Parse({"--headless", "--bot", "--record", "round.twotone-replay"});
  ASSERT_TRUE(recorded.run) << recorded.err;
  EXPECT_EQ(recorded.cl.recordFile, "round.twotone-replay");
}

TEST(CommandLine, ContentChecksNeedAFolderAndPlayNothing) {
  Parsed p = Parse({"--check-content", "content"});
  ASSERT_TRUE(p.run);
  EXPECT_TRUE(p.cl.checkContent);
  EXPECT_EQ(p.cl.checkContentDir, "content");
}

TEST(CommandLine, AHeadlessRunNobodyPressesIsRefusedWithWaysToPlay) {
  Parsed p = Parse({"--headless"});
  EXPECT_FALSE(p.run);
  EXPECT_EQ(p.exitCode, 2);
  // Each phrase is looked for by itself, so the message may order and wrap them freely, but it has
  // to give the reason and all the ways out.
  for (const char* way : {"nothing would press", "--bot", "--input FILE", "leave out --headless", "--frames N"})
    EXPECT_NE(p.err.find(way), std::string::npos) << way << " in:\n" << p.err;

  // A round count does not bound a run in which no round begins, so it is refused, whereas
  // "--frames 10" in the next test ends by itself.
  Parsed rounds = Parse({"--headless", "--rounds", "3"});  // rounds nobody can start
  EXPECT_FALSE(rounds.run);
}

TEST(CommandLine, AHeadlessRunOfSomeFramesWithNobodyPressingSaysSoAndRuns) {
  Parsed p = Parse({"--headless", "--frames", "10"});
  ASSERT_TRUE(p.run);
  EXPECT_NE(p.err.find("nothing presses in this run"), std::string::npos) << p.err;
  Parsed quiet = Parse({"--headless", "--frames", "10", "--quiet"});
  ASSERT_TRUE(quiet.run);
  // The warning goes to the error stream although the run is accepted, and --quiet removes it
  // completely.
  EXPECT_EQ(quiet.err, "");
}

// The headless default plays one round; an explicit count or frame bound wins.
TEST(CommandLine, TheAutoplayerAloneHeadlessPlaysOneRound) {
  struct Case {
    std::vector<std::string> args;
    // Expected rounds after the defaults are applied. The default of 1 gives way to a frame bound
    // as well: with "--frames 100" the count stays at -1, so the frames alone end the run.
    int rounds;
  } cases[] = {
      {{"--headless", "--bot"}, 1},
      {{"--headless", "--bot", "--rounds", "3"}, 3},
      {{"--headless", "--bot", "--frames", "100"}, -1},
      {{"--bot"}, -1},  // in a window: until the window closes
  };
  for (auto& c : cases) {
    Parsed p = Parse(c.args);
    ASSERT_TRUE(p.run) << p.err;
    EXPECT_EQ(p.cl.run.rounds, c.rounds) << c.args.size();
  }
}

TEST(CommandLine, VersionAndHelpPrintAndExitCleanly) {
  Parsed v = Parse({"--version"});
  EXPECT_FALSE(v.run);
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, std::string("twotone ") + TwotoneVersion() + "\n");
  Parsed h = Parse({"--help"});
  EXPECT_FALSE(h.run);
  EXPECT_EQ(h.exitCode, 0);
  for (const char* option : {"--headless", "--rounds", "--quiet", "--verbose", "--size", "--stats", "--version"})
    EXPECT_NE(h.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, AWindowDrawsAFreshSeedPerLaunchUnlessOneIsGiven) {
  Parsed given = Parse({"--seed", "7"});
  EXPECT_EQ(WindowSeed(given.cl), 7u);
  Parsed fresh = Parse({});
  // Both calls get the same command line, so the seed is drawn per call and not stored: a caller
  // that needs it again must keep the result.
  EXPECT_NE(WindowSeed(fresh.cl), WindowSeed(fresh.cl));
  EXPECT_EQ(fresh.cl.run.seed, 1u) << "headless runs keep the fixed default";
}

}  // namespace
