// The autoplayer as a persona: the expert is the autoplayer at its best, and
// each skill a persona sets changes how a round goes.
#include <gtest/gtest.h>

#include "app/game_session.h"
#include "tests/app/run_helpers.h"

namespace {

std::string PlayedBy(const ContentCopy& content, const std::string& persona, uint64_t seed = 1) {
  RunOptions o = BotRun(content, 1, seed);
  o.persona = persona;
  GameSession runner;
  return Play(runner, o);
}

TEST(BotPersona, TheExpertPlaysAsTheAutoplayerDoes) {
  ContentCopy content;
  const std::string own = PlayedBy(content, "");
  content.Remove("prefs.json");
  EXPECT_EQ(PlayedBy(content, "expert"), own);
}

struct Skill {
  const char* field;
  nlohmann::json value;
};

void PrintTo(const Skill& s, std::ostream* os) { *os << s.field; }

class BotSkill : public ::testing::TestWithParam<Skill> {};

// The expert with one skill worse plays another round on the same road.
TEST_P(BotSkill, ChangesTheRound) {
  ContentCopy content;
  const std::string expert = PlayedBy(content, "expert");
  content.Remove("prefs.json");
  nlohmann::json personas = content.Read("personas.json");
  personas["personas"].push_back({{"name", "worse"}, {GetParam().field, GetParam().value}});
  content.Write("personas.json", personas);
  const std::string worse = PlayedBy(content, "worse");
  EXPECT_FALSE(worse.empty());
  EXPECT_NE(worse, expert);
}

INSTANTIATE_TEST_SUITE_P(Skills, BotSkill,
                         ::testing::Values(Skill{"reactionTicks", 40}, Skill{"steeringNoise", 1.5},
                                           Skill{"lookAhead", 4}, Skill{"wrongColourRate", 0.5},
                                           Skill{"dragSpeed", 0.1}),
                         [](const auto& info) { return std::string(info.param.field); });

TEST(BotPersona, AnUnknownPersonaStopsStartUpNamingThoseThereAre) {
  ContentCopy content;
  RunOptions o = BotRun(content, 1);
  o.persona = "pro";
  GameSession runner;
  std::vector<std::string> problems;
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "personas.json: a persona named \"pro\" (there are novice, casual, expert)");
}

// A level played by number keeps its save in memory: the save file of the
// options is neither read nor written.
TEST(BotPersona, ALevelChosenByNumberLeavesEverySaveAlone) {
  ContentCopy content;
  content.WriteText("prefs.json", "{\"CUR_LEVEL\": 3}");
  RunOptions o = BotRun(content, 1);
  o.level = 2;
  GameSession runner;
  const std::string out = Play(runner, o);
  EXPECT_EQ(out.rfind("LEVLE 2 ", 0), 0u) << out;
  EXPECT_EQ(content.ReadText("prefs.json"), "{\"CUR_LEVEL\": 3}");
}

}  // namespace
