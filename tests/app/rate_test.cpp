// The rating of levels: its figures, the faults it finds, its command line,
// its worker processes, and a rated round played again from its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/rate_command.h"
#include "app/rate_pool.h"
#include "app/rate_report.h"
#include "app/rate_stats.h"
#include "app/rated_round.h"
#include "app/game_session.h"
#include "tests/app/content_copy.h"

namespace {

// Stands in for a played round, so the figures can be tested without a game. Seconds are 30 in
// each round, and a lost one is marked as beaten by "blue". The defaults suit most calls; to name
// a persona, the place of loss and the level must be given first.
RatedRound Round(uint64_t seed, bool won, int blue, int red, const std::string& lostAt = "", int level = 1,
                 const std::string& persona = "casual") {
  RatedRound r;
  r.level = level;
  r.persona = persona;
  r.seed = seed;
  r.won = won;
  r.blue = blue;
  r.red = red;
  r.seconds = 30;
  r.lostAt = lostAt;
  r.beaten = won ? "" : "blue";
  return r;
}

// ---- Figures --------------------------------------------------------------------------

TEST(RateStats, WilsonIntervalsStayInsideZeroToOne) {
  // Worked by hand for 5 of 10 at 95%, z being 1.96: the centre is 0.5 and the half width 0.2634,
  // which gives 0.2366 to 0.7634. With 0 of 10 the low end is exactly 0 and the high end is 3.84 /
  // 13.84 = 0.2775. No rounds at all must give the whole range from 0 to 1, not a division by
  // zero.
  struct Case {
    int wins, rounds;
    double low, high;
  };
  for (const Case& c : {Case{5, 10, 0.2366, 0.7634}, Case{0, 10, 0.0, 0.2775}, Case{10, 10, 0.7225, 1.0},
                        Case{180, 200, 0.8506, 0.9346}, Case{0, 0, 0.0, 1.0}}) {
    SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.rounds));
    const Interval i = WilsonInterval(c.wins, c.rounds);
    EXPECT_NEAR(i.low, c.low, 5e-4);
    EXPECT_NEAR(i.high, c.high, 5e-4);
  }
}

TEST(RateStats, ALevelAndPersonaAddUpTheirOwnRoundsOnly) {
  // Seeds 7 and 8 differ only in level or persona. Their crowd of 2 would become the closest win
  // if either slipped through. Seed 4 stands before seed 3 with the same crowd of 12, so keeping
  // the first one met would give the wrong seed.
  const std::vector<RatedRound> rounds = {
      Round(1, true, 10, 8),         Round(2, false, 3, 9, "blue fight"), Round(4, true, 5, 7),
      Round(3, true, 6, 6),          Round(5, false, 1, 2, "RoadRails"),  Round(6, false, 2, 2, "blue fight"),
      Round(7, true, 1, 1, "", 2),   Round(8, true, 1, 1, "", 1, "expert"),
  };
  const RatingCell c = Summarise(1, "casual", rounds);
  EXPECT_EQ(c.rounds, 6);
  EXPECT_EQ(c.wins, 3);
  EXPECT_DOUBLE_EQ(c.passRate, 0.5);
  // A crowd is blue plus red at the end, and lost rounds count in the mean too: 61 / 6 here.
  EXPECT_DOUBLE_EQ(c.meanCrowd, (18 + 12 + 12 + 12 + 3 + 4) / 6.0);
  // The smallest crowd that still won; of two as small, the lower seed.
  EXPECT_EQ(c.closestCrowd, 12);
  EXPECT_EQ(c.closestSeed, 3u);
  EXPECT_EQ(c.lostAt.at("blue fight"), 2);
  EXPECT_EQ(c.lostAt.at("RoadRails"), 1);
  // The shares are of the three lost rounds, not of all six: 2 of 3 is 67% and 1 of 3 is 33%. The
  // larger share comes first, although "RoadRails" sorts before "blue fight" by bytes.
  EXPECT_EQ(c.LossText(), "blue fight 67%, RoadRails 33%");
  EXPECT_EQ(Summarise(3, "casual", rounds).closestCrowd, -1) << "no rounds, no closest call";
}

TEST(RatedRounds, ReadBackFromTheirLinesAndRefuseOtherLines) {
  RatedRound lost = Round(77, false, 4, 9, "RoadJump6");
  RatedRound back;
  std::string why;
  ASSERT_TRUE(RatedRound::FromJson(lost.ToJson(), back, why)) << why;
  // Comparing the written text checks in one go all the fields that ToJson writes.
  EXPECT_EQ(back.ToJson(), lost.ToJson());
  // Nothing, an object without the fields, a list, a field of the wrong type and plain text: each
  // must be refused with a reason, since a worker's output may hold any of them.
  for (const char* line : {"", "{}", "[1,2]", "{\"level\": \"one\"}", "not json at all"}) {
    EXPECT_FALSE(RatedRound::FromJson(line, back, why)) << line;
    EXPECT_FALSE(why.empty());
  }
}

// ---- Faults ---------------------------------------------------------------------------

Rating RatingOf(double casualRate, double expertRate, PassBand band) {
  PlayedLevel level;
  level.number = 4;
  level.name = "Level4";
  level.file = "levels/Level4.json";
  level.bands = {band};
  std::vector<RatedRound> rounds;
  // A hundred rounds for each persona, the low seeds won: a rate of 0.6 wins seeds 0 to 59. Crowd
  // and place of loss are the same throughout, so the two personas differ in their wins alone.
  for (int i = 0; i < 100; ++i) {
    rounds.push_back(Round(i, i < casualRate * 100, 9, 9, "blue fight", 4, "casual"));
    rounds.push_back(Round(i, i < expertRate * 100, 9, 9, "blue fight", 4, "expert"));
  }
  return BuildRating({level}, {"casual", "expert"}, rounds);
}

TEST(RateFaults, APassRateOutsideItsBandIsOneEndsIncluded) {
  const PassBand band{"casual", 0.6, 0.8};
  struct Case {
    double rate;
    bool fault;
  };
  // 60 and 80 wins of 100 sit exactly on the ends of the band and must pass. The expert stays at
  // 0.9 and has no band, so it cannot add a fault to the count.
  for (const Case& c : {Case{0.5, true}, Case{0.6, false}, Case{0.7, false}, Case{0.8, false}, Case{0.81, true}}) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(BandFaults(RatingOf(c.rate, 0.9, band)).size(), c.fault ? 1u : 0u);
  }
  const auto faults = BandFaults(RatingOf(0.5, 0.9, band));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].text, "level 4 (levels/Level4.json): casual wins 50.0%, outside its band 60-80%");
  // Casual's 50% would be outside these limits, but the band is for novice, who has no rounds here
  // to hold against it.
  EXPECT_TRUE(BandFaults(RatingOf(0.5, 0.9, PassBand{"novice", 0.6, 0.8})).empty()) << "a band of a persona not rated";
}

TEST(RateFaults, AWeakerPersonaWinningMoreThanAStrongerOneCanIsOne) {
  // A band from 0 to 1 shuts out no rate, which leaves the order of the personas as the one thing
  // to find fault with.
  const PassBand none{"casual", 0, 1};
  EXPECT_TRUE(OrderFaults(RatingOf(0.6, 0.9, none)).empty());
  EXPECT_TRUE(OrderFaults(RatingOf(0.6, 0.55, none)).empty()) << "within the stronger one's interval";
  // The limit is the top of the stronger persona's Wilson interval, not its bare rate. For 60 wins
  // of 100 that top is 69.1%, so casual's 80% is a fault. In the check before, casual's 60% is
  // above the expert's rate but still below the top of its interval.
  const auto faults = OrderFaults(RatingOf(0.8, 0.6, none));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].text, "level 4: casual wins 80.0%, more than expert can (60.0%, at most 69.1%)");
}

// ---- Worker processes -----------------------------------------------------------------

TEST(RatePool, AWorkerThatFailsOrWritesOtherThanRoundsStopsTheRating) {
  struct Case {
    const char* program;
    const char* problem;
  };
  const std::string task = "level 1 as casual, seeds 5-7";
  // Three ways to fail: false exits with 1 and writes nothing, echo exits well but prints its
  // arguments instead of rounds, and the last program does not exist.
  for (const Case& c : {Case{"/bin/false", "stopped after 0 of 3 rounds (exit status 1)"},
                        Case{"/bin/echo", "stopped after 0 of 3 rounds (not a rated round"},
                        Case{"/no/such/program", "could not start a rating worker (/no/such/program)"}}) {
    SCOPED_TRACE(c.program);
    WorkerPool pool(c.program, {"worker"}, 2);
    std::vector<RatedRound> rounds;
    std::string problem;
    // A task is a level, a persona, the first seed and a count, so the first one covers seeds 5 to
    // 7. Both tasks have three rounds, so "0 of 3" fits whichever fails first.
    EXPECT_FALSE(pool.Run({{1, "casual", 5, 3}, {1, "casual", 8, 3}}, rounds, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // A failed rating must hand back no rounds at all, or figures could be made from part of a
    // run.
    EXPECT_TRUE(rounds.empty());
  }
}

// ---- The command ----------------------------------------------------------------------

struct Ran {
  int code;
  std::string out, err;
};

// Calls the command in this process with string streams, so a test can tell the report from the
// complaints. The argument pointers are borrowed and must live until it returns.
Ran RunRate(std::vector<const char*> args, const std::string& content) {
  // As in a real argv, the first entry is the command's own name and the options follow it.
  args.insert(args.begin(), "rate");
  std::ostringstream out, err;
  RateCommandSetup setup{content, TWOTONE_PROGRAM, false};
  const int code = RateCommand(static_cast<int>(args.size()), args.data(), setup, out, err);
  return {code, out.str(), err.str()};
}

TEST(RateCommand, ABadCommandLineSaysWhatAndRatesNothing) {
  struct Case {
    std::vector<const char*> args;
    int code;
    const char* message;
  };
  // Status 2 is for a value that cannot be read as its option asks. A well-formed persona name
  // that the content lacks gives 1, as that shows only against personas.json.
  for (const Case& c : {
           Case{{"--levels", "0"}, 2, "--levels: expected levels from 1 to "},
           Case{{"--levels", "4-2"}, 2, "as N, N-M or a list of those (like 1-5,8), got \"4-2\""},
           Case{{"--levels", "1-9999"}, 2, "got \"1-9999\""},
           Case{{"--seeds", "0"}, 2, "--seeds: expected a whole number from 1 to 100000, got \"0\""},
           Case{{"--jobs", "many"}, 2, "--jobs: expected a whole number from 1 to 256, got \"many\""},
           Case{{"--personas", ","}, 2, "--personas: expected names like novice,casual"},
           Case{{"--personas", "casual,pro"}, 1, "no persona \"pro\" in personas.json (there are novice, casual, expert)"},
       }) {
    SCOPED_TRACE(c.args[0] + std::string(" ") + c.args[1]);
    ContentCopy content;
    // Were a case taken for a good one, it would rate one round, not thousands.
    std::vector<const char*> args = c.args;
    // The case's own option is skipped here, so its bad value is the only one given for it.
    for (auto [option, value] : {std::pair{"--seeds", "1"}, {"--jobs", "1"}, {"--levels", "1"}, {"--personas", "expert"}})
      if (std::string(c.args[0]) != option) args.insert(args.end(), {option, value});
    Ran ran = RunRate(args, content.dir());
    EXPECT_EQ(ran.code, c.code);
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
  }
}

// A level that no expert can win, with the band it states: the rating holds
// it to that band, writes what it found and says so in its exit status.
TEST(RateCommand, ALevelOutsideItsBandFailsTheRating) {
  struct Case {
    nlohmann::json band;
    int code;
  };
  // The same lost rounds are held to two bands: 0% is outside 0.5 to 1.0 and gives status 1, but
  // inside 0.0 to 0.2 and gives 0. That shows the band decides the status, not the losing.
  for (const Case& c : {Case{{0.5, 1.0}, 1}, Case{{0.0, 0.2}, 0}}) {
    SCOPED_TRACE(c.band.dump());
    ContentCopy content;
    content.Patch("levels/Level1.json", "/children/1/components/0/maxCount", 3);
    // The JSON library reads nested braces that start with a string as an object, so this writes
    // {"expert": [0.5, 1.0]} in the first case.
    content.Patch("levels/Level1.json", "/difficulty", {{"expert", c.band}});
    // With maxCount at 3 above, an hp of 500 on these two children keeps both rounds lost. The
    // 0.0% looked for below depends on it.
    for (int boss : {4, 5}) content.Patch("templates/BossPiece1.json", "/children/" + std::to_string(boss) + "/components/0/hp", 500);
    // Kept in a named string because the argument list holds only its c_str() pointer during the
    // run.
    const std::string out = content.path("rating");
    Ran ran = RunRate({"--levels", "1", "--seeds", "2", "--personas", "expert", "--jobs", "2", "--out", out.c_str()},
                      content.dir());
    EXPECT_EQ(ran.code, c.code) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("    1  expert      0.0%"), std::string::npos) << ran.out;
    const bool outside = c.code != 0;
    // Comparing the search result with the flag checks both ways: the fault is printed when
    // outside the band and absent when inside it.
    EXPECT_EQ(ran.err.find("twotone rate: level 1 (levels/Level1.json): expert wins 0.0%, outside its band 50-100%") !=
                  std::string::npos,
              outside)
        << ran.err;
    const nlohmann::json rating = content.Read("rating/rating.json");
    const nlohmann::json& expert = rating["levels"][0]["personas"]["expert"];
    EXPECT_EQ(expert["rounds"], 2);
    EXPECT_EQ(expert["inBand"], !outside);
    EXPECT_EQ(rating["faults"].size(), outside ? 1u : 0u);
#if TWOTONE_HAS_GLES
    std::ifstream png(content.path("rating/difficulty.png"), std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    // A PNG file starts with a byte that is not text and then the letters "PNG", so the check
    // skips the first byte.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
#endif
  }
}

// ---- Replays --------------------------------------------------------------------------

// A rated round is the round `--bot --persona P --level L --seed S` plays,
// the same each time: the persona's luck comes from the seed alone.
TEST(RatedRounds, ReplayExactlyFromTheirSeedAndPersona) {
  ContentCopy content;
  RatedRound first, again;
  std::string problem;
  ASSERT_TRUE(PlayRatedRound(content.dir(), 2, "casual", 11, first, problem)) << problem;
  ASSERT_TRUE(PlayRatedRound(content.dir(), 2, "casual", 11, again, problem)) << problem;
  EXPECT_EQ(again.ToJson(), first.ToJson());

  // The same round once more, now through the session with the options the command line would set,
  // to show that both ways of playing agree.
  RunOptions o;
  o.contentDir = content.dir();
  o.bot = true;
  o.persona = "casual";
  o.level = 2;
  o.seed = 11;
  o.rounds = 1;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream lines;
  runner.Run(lines);
  ASSERT_EQ(runner.Rounds().size(), 1u);
  const RoundResult& replay = runner.Rounds()[0];
  EXPECT_EQ(replay.level, 2);
  EXPECT_EQ(replay.won, first.won);
  EXPECT_EQ(replay.blueAtFinish, first.blue);
  EXPECT_EQ(replay.redAtFinish, first.red);
  // An equal frame count is a stricter test than the same winner: a replay that drifted could
  // still end with the same side ahead.
  EXPECT_EQ(replay.frames, first.frames);
  EXPECT_DOUBLE_EQ(replay.gameSeconds, first.seconds);
}

}  // namespace
