// What the rating reads besides the game: personas.json and the bands a level
// states for its pass rates. Every mistake in them is a located content
// problem, as the loader's are, and the game plays on without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/persona.h"
#include "app/game_session.h"
#include "tests/app/content_copy.h"

namespace {

// Puts each problem on its own line with a newline after the last, and gives an empty string for
// none. It serves as failure text and, in the last test, as the exact value compared.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& p : v) s += p + "\n";
  return s;
}

TEST(Personas, TheShippedOnesAreNoviceCasualAndExpertWeakestFirst) {
  PersonaList list;
  std::vector<eng::ContentProblem> problems;
  // Starts as the opposite of what is expected, so the check below passes only if the loader sets
  // it.
  bool present = false;
  ASSERT_TRUE(LoadPersonas(TWOTONE_CONTENT_DIR, list, problems, &present));
  EXPECT_TRUE(present);
  EXPECT_EQ(list.Names(), "novice, casual, expert");
  // The expert is the autoplayer at its best: every value its own.
  const Persona* expert = list.Find("expert");
  // Stops the test here if there is no expert, since the lines below read through the pointer.
  ASSERT_NE(expert, nullptr);
  // A default Persona carries the autoplayer's own values. They are compared exactly: if a default
  // changes, the expert in personas.json has to change with it, or this fails.
  Persona own;
  EXPECT_EQ(expert->reactionTicks, own.reactionTicks);
  EXPECT_EQ(expert->steeringNoise, own.steeringNoise);
  EXPECT_EQ(expert->lookAhead, own.lookAhead);
  EXPECT_EQ(expert->wrongColourRate, own.wrongColourRate);
  EXPECT_EQ(expert->dragSpeed, own.dragSpeed);
}

// Without the file there are no personas, which is no problem in itself; a
// level's band for one is.
TEST(Personas, AFolderWithoutAFileHasNone) {
  ContentCopy content;
  content.Remove("personas.json");
  PersonaList list;
  std::vector<eng::ContentProblem> problems;
  // True beforehand, so a loader that left the flag alone for a missing file would be caught.
  bool present = true;
  EXPECT_TRUE(LoadPersonas(content.dir(), list, problems, &present));
  EXPECT_FALSE(present);
  EXPECT_TRUE(list.personas.empty());
  // No count is expected, as that depends on how many levels state a band. Whatever is reported
  // must be about casual's band, so a complaint about the missing file itself would fail here.
  for (const std::string& p : CheckContent(content.dir()))
    EXPECT_NE(p.find(": /difficulty/casual: a persona of personas.json (\"casual\" is not one)"), std::string::npos) << p;
}

TEST(Personas, FieldsLeftOutKeepTheAutoplayersOwn) {
  ContentCopy content;
  content.WriteText("personas.json", R"({"personas": [{"name": "slow", "reactionTicks": 30}]})");
  PersonaList list;
  std::vector<eng::ContentProblem> problems;
  ASSERT_TRUE(LoadPersonas(content.dir(), list, problems));
  ASSERT_EQ(list.personas.size(), 1u);
  EXPECT_EQ(list.personas[0].reactionTicks, 30);
  // Compared with a fresh Persona rather than a number, so the test holds when the default is
  // tuned.
  EXPECT_EQ(list.personas[0].lookAhead, Persona{}.lookAhead);
}

// One broken personas.json and the single problem it must give. The text is a std::string because
// some cases are built at run time, while the message is the complete line expected.
struct BadFile {
  const char* what;
  std::string text;  // personas.json
  const char* message;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as BadFile.
// Without it a failure would print the raw bytes of the struct instead of the case's short name.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class BadPersonas : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPersonas, AreOneLocatedContentProblem) {
  ContentCopy content;
  content.WriteText("personas.json", GetParam().text);
  auto problems = CheckContent(content.dir());
  // One mistake must give one line. Bands in the levels that name a persona missing from the
  // broken list must not add problems of their own.
  EXPECT_EQ(problems.size(), 1u) << Join(problems);
  // This looks for an equal string, not a part of one, so the file, the path inside it, the rule
  // and the value found must all match.
  EXPECT_NE(std::find(problems.begin(), problems.end(), GetParam().message), problems.end()) << Join(problems);
}

// Wraps the entries in the outer object, so that a case shows only the part that is wrong. Commas
// between entries are the caller's to write.
std::string Personas(const std::string& list) { return "{\"personas\": [" + list + "]}"; }

// Each case breaks one rule and keeps the rest. Several go just past a limit: 121 ticks where 120
// is the most, 33 personas where 32 are. The last is 70 * 1024 = 71680 spaces, which is not valid
// JSON either, so its message shows that the size is judged before the text is parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPersonas,
    ::testing::Values(
        BadFile{"not json", "{\"personas\": [", "personas.json: /: valid JSON (at line 1, column 15: syntax error while parsing value - unexpected end of "
                "input; expected '[', '{', or a literal)"},
        BadFile{"a list at the top", "[]", "personas.json: /: {\"personas\": [...]} (found [])"},
        BadFile{"no personas", "{}", "personas.json: /: {\"personas\": [...]} (found no \"personas\")"},
        BadFile{"another key", R"({"personas": [], "people": 1})",
                "personas.json: /people: \"personas\" alone (\"people\" is not it)"},
        BadFile{"a key written twice", Personas(R"({"name": "a", "lookAhead": 5, "lookAhead": 6})"),
                "personas.json: /personas/0/lookAhead: each key once in its object (\"lookAhead\" is written again "
                "here)"},
        BadFile{"no name", Personas(R"({"lookAhead": 5})"),
                "personas.json: /personas/0: a name of 1 to 32 lower-case letters, digits, '-' or '_' (found "
                "{\"lookAhead\":5})"},
        BadFile{"a name with a space", Personas(R"({"name": "Sunday driver"})"),
                "personas.json: /personas/0/name: a name of 1 to 32 lower-case letters, digits, '-' or '_' (found "
                "\"Sunday driver\")"},
        BadFile{"a name twice", Personas(R"({"name": "a"}, {"name": "a"})"),
                "personas.json: /personas/1/name: each persona name once (\"a\" is there already)"},
        BadFile{"an unknown field", Personas(R"({"name": "a", "reaction": 5})"),
                "personas.json: /personas/0/reaction: a persona field: name, reactionTicks, steeringNoise, lookAhead, "
                "wrongColourRate or dragSpeed (\"reaction\" is not one)"},
        BadFile{"a reaction past its range", Personas(R"({"name": "a", "reactionTicks": 121})"),
                "personas.json: /personas/0/reactionTicks: a whole number from 0 to 120 (found 121)"},
        BadFile{"a reaction in part ticks", Personas(R"({"name": "a", "reactionTicks": 2.5})"),
                "personas.json: /personas/0/reactionTicks: a whole number from 0 to 120 (found 2.5)"},
        BadFile{"a rate above 1", Personas(R"({"name": "a", "wrongColourRate": 1.5})"),
                "personas.json: /personas/0/wrongColourRate: a number from 0 to 1 (found 1.5)"},
        BadFile{"a thumb that never moves", Personas(R"({"name": "a", "dragSpeed": 0})"),
                "personas.json: /personas/0/dragSpeed: a number from 0.05 to 10 (found 0)"},
        BadFile{"a look-ahead as text", Personas(R"({"name": "a", "lookAhead": "far"})"),
                "personas.json: /personas/0/lookAhead: a number from 2 to 100 (found \"far\")"},
        BadFile{"too many", Personas([] {
                  std::string list;
                  // The comma goes before each entry but the first. Names run from p0 to p32, all
                  // different, so the count is the only mistake and no repeated name is reported.
                  for (int i = 0; i < 33; ++i) list += (i ? "," : "") + std::string("{\"name\": \"p") + std::to_string(i) + "\"}";
                  return list;
                }()),
                "personas.json: /personas: at most 32 personas (found 33)"},
        BadFile{"too big", std::string(70 * 1024, ' '), "personas.json: /: a file of at most 65536 bytes (this one has 71680 bytes)"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "a look-ahead as text"
      // becomes "a_look_ahead_as_text". Two cases must not end up with the same name.
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      std::replace(n.begin(), n.end(), '-', '_');
      return n;
    });

// ---- Bands -------------------------------------------------------------------------------

struct BadBand {
  // One wrong value for a level's "difficulty" and the problem expected. It is JSON rather than
  // text, since it is put into a level file that is otherwise whole.
  const char* what;
  nlohmann::json difficulty;
  const char* message;
};

// Needed again for this type, for the same readable failures.
void PrintTo(const BadBand& c, std::ostream* os) { *os << c.what; }

class BadBands : public ::testing::TestWithParam<BadBand> {};

TEST_P(BadBands, AreOneLocatedContentProblem) {
  ContentCopy content;
  // Replaces the level's whole "difficulty", so a band it already states cannot mix with the case.
  // The personas are left as shipped, which is why the last case's message can list them.
  content.Patch("levels/Level2.json", "/difficulty", GetParam().difficulty);
  auto problems = CheckContent(content.dir());
  EXPECT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_NE(std::find(problems.begin(), problems.end(), GetParam().message), problems.end()) << Join(problems);
}

// The cases go from the outside in: the value's kind, the number of ends, their range, their
// order, then the persona's name. "percent" fails because 60 and 80 are above 1; "upside down" has
// both ends in range and fails on order alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBands,
    ::testing::Values(
        BadBand{"a number", 0.7,
                "levels/Level2.json: /difficulty: pass rates by persona, as {\"casual\": [0.6, 0.8]} (found 0.7)"},
        BadBand{"one end", nlohmann::json{{"casual", {0.6}}},
                "levels/Level2.json: /difficulty/casual: [low, high]: the share of rounds this persona wins, each "
                "from 0 to 1 (found [0.6])"},
        BadBand{"percent", nlohmann::json{{"casual", {60, 80}}},
                "levels/Level2.json: /difficulty/casual: [low, high]: the share of rounds this persona wins, each "
                "from 0 to 1 (found [60,80])"},
        BadBand{"upside down", nlohmann::json{{"casual", {0.8, 0.6}}},
                "levels/Level2.json: /difficulty/casual: a low end no higher than the high end (found [0.8,0.6])"},
        BadBand{"nobody", nlohmann::json{{"pro", {0.1, 0.2}}},
                "levels/Level2.json: /difficulty/pro: a persona of personas.json (\"pro\" is not one; there are "
                "novice, casual, expert)"}),
    [](const auto& info) {
      // Spaces are the only characters to replace here, as none of these case names has a hyphen.
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(Bands, AreALevelFilesOwnKeyNotAnyObjects) {
  ContentCopy content;
  // The band itself is well formed in both places, so only where it stands can be wrong: at the
  // top of a template here, and on an object inside a level next.
  content.Patch("templates/RoadPlain.json", "/difficulty", nlohmann::json{{"casual", {0.6, 0.8}}});
  content.Patch("levels/Level1.json", "/children/0/difficulty", nlohmann::json{{"casual", {0.6, 0.8}}});
  auto problems = CheckContent(content.dir());
  // Comparing the joined text fixes the number of problems and their order as well as their words:
  // the level's comes before the template's, though the template was changed first.
  EXPECT_EQ(Join(problems),
            "levels/Level1.json: /children/0/difficulty: an object key (\"difficulty\" is not one)\n"
            "templates/RoadPlain.json: /difficulty: an object key (\"difficulty\" is not one)\n");
}

}  // namespace
