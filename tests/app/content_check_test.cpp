// Broken content gets one message naming the file, the place in it and what
// was expected, and never a half-loaded scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/runner.h"
#include "tests/app/content_copy.h"

namespace {

bool HasProblem(const std::vector<std::string>& problems, const std::string& expected) {
  return std::find(problems.begin(), problems.end(), expected) != problems.end();
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& p : v) s += p + "\n";
  return s;
}

TEST(ContentCheck, TheShippedContentHasNoProblems) {
  auto problems = CheckContent(TWOTONE_CONTENT_DIR);
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

struct BrokenCase {
  const char* what;
  const char* file;
  const char* pointer;
  nlohmann::json value;
  const char* message;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, GivesOneLocatedMessage) {
  const BrokenCase& c = GetParam();
  ContentCopy content;
  content.Patch(c.file, c.pointer, c.value);
  auto problems = CheckContent(content.dir());
  EXPECT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_TRUE(HasProblem(problems, c.message)) << Join(problems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"unknown component type", "templates/Person.json", "/components/1/type", "Animatr",
                   "templates/Person.json: /components/1/type: a known component type (\"Animatr\" is not one)"},
        BrokenCase{"unknown field", "templates/Person.json", "/components/0/radios", 0.3,
                   "templates/Person.json: /components/0/radios: a field of CapsuleCollider (\"radios\" is not one)"},
        BrokenCase{"wrong value type", "templates/Rider.json", "/components/2/moveSpeed", "fast",
                   "templates/Rider.json: /components/2/moveSpeed: a number"},
        BrokenCase{"unknown enum member", "templates/RedBoss.json", "/components/1/curColorState", "Green",
                   "templates/RedBoss.json: /components/1/curColorState: one of Red, Blue"},
        BrokenCase{"road too short", "levels/Level1.json", "/children/1/components/0/maxCount", 2,
                   "levels/Level1.json: /children/1/components/0/maxCount: maxCount of at least 3 (the road starts "
                   "with four pieces)"},
        BrokenCase{"boss without hit points", "templates/RedBoss.json", "/components/1/hp", 0,
                   "templates/RedBoss.json: /components/1/hp: hp of at least 1"},
        BrokenCase{"ring spacing too large", "templates/BlueBoss.json", "/components/2/dis", 9,
                   "templates/BlueBoss.json: /components/2/dis: a spacing above 0 and below 1.4 x radis"},
        BrokenCase{"reference that leads nowhere", "templates/Rider.json", "/components/3/followBlue",
                   nlohmann::json{{"ref", "FollowGreen"}},
                   "templates/Rider.json: /components/3/followBlue: a path to an object of this file "
                   "(\"FollowGreen\" leads nowhere)"},
        BrokenCase{"reference to a missing template", "scene.json", "/objects/0/components/1/dieEffect",
                   nlohmann::json{{"template", "DeathEffect"}},
                   "scene.json: /objects/0/components/1/dieEffect: the name of a template in templates/ or levels/ "
                   "(\"DeathEffect\" is not one)"},
        BrokenCase{"unknown asset", "templates/Person.json", "/components/2/materials/1", "humangreen",
                   "templates/Person.json: /components/2/materials/1: an asset named in assets.json (\"humangreen\" "
                   "is not)"},
        BrokenCase{"empty level list", "scene.json", "/objects/0/components/6/levels", nlohmann::json::array(),
                   "scene.json: /objects/0/components/6/levels: at least one level template"},
        BrokenCase{"empty sky list", "scene.json", "/objects/0/components/5/skyAndFogs", nlohmann::json::array(),
                   "scene.json: /objects/0/components/5/skyAndFogs: at least one sky"}),
    [](const auto& info) {
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(ContentCheck, AFileThatIsNotJsonIsNamed) {
  ContentCopy content;
  content.WriteText("templates/Troop3.json", "{ \"name\": \"Troop3\", ");
  auto problems = CheckContent(content.dir());
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].rfind("templates/Troop3.json: /: valid JSON", 0), 0u) << Join(problems);
}

TEST(ContentCheck, AMissingFolderIsNamedPlainly) {
  auto problems = CheckContent("no-such-content-folder");
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_EQ(problems[0],
            "no-such-content-folder: expected a content folder (assets.json, templates/, levels/, scene.json)");
}

TEST(ContentCheck, EveryProblemIsListedNotOnlyTheFirst) {
  ContentCopy content;
  content.Patch("templates/RedBoss.json", "/components/1/hp", 0);
  content.Patch("templates/BlueBoss.json", "/components/1/hp", -3);
  auto problems = CheckContent(content.dir());
  EXPECT_EQ(problems.size(), 2u) << Join(problems);
}

TEST(ContentCheck, BrokenContentNeverStartsTheGame) {
  ContentCopy content;
  content.Patch("levels/Level1.json", "/children/1/components/0/maxCount", 1);
  HeadlessRunner runner;
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  std::vector<std::string> problems;
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(runner.engine().scene().Roots().empty());  // nothing reached the running scene
}

}  // namespace
