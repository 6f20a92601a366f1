// Broken content gets one message naming the file, the place in it and what
// was expected, and never a half-loaded scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "app/game_session.h"
#include "platform/core/engine.h"
#include "tests/app/content_copy.h"

namespace {

// Compares whole messages, so file, place, wording and found value must all match. A reworded
// message in the checker has to be changed here too.
bool HasProblem(const std::vector<std::string>& problems, const std::string& expected) {
  return std::find(problems.begin(), problems.end(), expected) != problems.end();
}

// Lists the problems one per line for failure output, so a wrong count shows what was really
// reported.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& p : v) s += p + "\n";
  return s;
}

// The ground the other tests stand on: they change a copy of this content and many expect an exact
// number of problems, so a fault in the shipped files makes those fail as well. Look at this test
// first when several fail together.
TEST(ContentCheck, TheShippedContentHasNoProblems) {
  auto problems = CheckContent(TWOTONE_CONTENT_DIR);
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

// One value written into one file of a fresh copy, with the full message it must cause. The
// message may point to another file than the one changed: making the rider's collider solid in
// Rider.json is reported at the collider in Person.json, because the fault lies in the pair.
struct BrokenCase {
  // Also becomes the test's name once its spaces are replaced, so it must be unique in the list
  // and hold nothing but letters, digits, underscores and spaces.
  const char* what;
  const char* file;
  // A JSON pointer, with array places counted from 0: /components/1/type is the type of the second
  // component. Reordering components or children in the shipped files therefore means changing the
  // pointers and messages here.
  const char* pointer;
  nlohmann::json value;
  const char* message;
};

// GoogleTest finds this through the namespace of BrokenCase, so it must stay beside the struct.
// Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

// Holds no state: the test body makes its own copy for each case, so one case's damage cannot
// reach another.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, GivesOneLocatedMessage) {
  const BrokenCase& c = GetParam();
  ContentCopy content;
  content.Patch(c.file, c.pointer, c.value);
  auto problems = CheckContent(content.dir());
  // Exactly one, so a single fault must not set off follow-on complaints in the files that use the
  // broken one. The full list is printed when the count is off.
  EXPECT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_TRUE(HasProblem(problems, c.message)) << Join(problems);
}

// Each case breaks one rule and leaves the rest of the content whole. Some rules span several
// objects: with the attack point moved to z 0 in its piece, its box starts at 289.5 in the level,
// 6 short of the finish at 295.5, so the rider would meet it too early. Enums are accepted by name
// alone: 0 is refused for a colour just as -1 is.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"unknown component type", "templates/Person.json", "/components/1/type", "Animatr",
                   "templates/Person.json: /components/1/type: a known component type (\"Animatr\" is not one)"},
        BrokenCase{"unknown field", "templates/Person.json", "/components/0/radios", 0.3,
                   "templates/Person.json: /components/0/radios: a field of CapsuleCollider (\"radios\" is not one)"},
        BrokenCase{"wrong value type", "templates/Rider.json", "/components/2/moveSpeed", "fast",
                   "templates/Rider.json: /components/2/moveSpeed: a number (found \"fast\")"},
        BrokenCase{"unknown enum member", "templates/RedBoss.json", "/components/0/curColorState", "Green",
                   "templates/RedBoss.json: /components/0/curColorState: one of Red, Blue (found \"Green\")"},
        BrokenCase{"enum as a number outside its members", "templates/RedBoss.json", "/components/0/curColorState", -1,
                   "templates/RedBoss.json: /components/0/curColorState: one of Red, Blue (found -1)"},
        BrokenCase{"enum as a number at all", "templates/Person.json", "/components/2/curColorState", 0,
                   "templates/Person.json: /components/2/curColorState: one of Red, Blue (found 0)"},
        BrokenCase{"road too short", "levels/Level1.json", "/children/1/components/0/maxCount", 2,
                   "levels/Level1.json: /children/1/components/0/maxCount: maxCount of at least 3 (the road starts "
                   "with four pieces) (found 2)"},
        BrokenCase{"road pieces that overlap", "levels/Level1.json", "/children/1/components/0/step", 0.5,
                   "levels/Level1.json: /children/1/components/0/step: a piece length of at least 75, as far as the "
                   "exit of \"RoadPlain\" reaches (found 0.5)"},
        BrokenCase{"attack point short of the finish", "templates/BossPiece1.json", "/children/3/position",
                   nlohmann::json{0, 2, 0},
                   "templates/BossPiece1.json: /children/3: an attack point beyond the finish (it starts at z 289.5, "
                   "the finish at z 295.5)"},
        BrokenCase{"rider and people both solid", "templates/Rider.json", "/components/1/isTrigger", false,
                   "templates/Person.json: /components/0: isTrigger on the person's collider or the rider's (both are "
                   "solid, so they never meet)"},
        BrokenCase{"boss without hit points", "templates/RedBoss.json", "/components/0/hp", 0,
                   "templates/RedBoss.json: /components/0/hp: hp of at least 1 (found 0)"},
        BrokenCase{"ring spacing too large", "templates/BlueBoss.json", "/components/1/dis", 9,
                   "templates/BlueBoss.json: /components/1/dis: a spacing above 0 and below 1.4 x radis (found 9)"},
        BrokenCase{"ring widening past every place", "templates/RedBoss.json", "/components/1/extendRadisAdd", 3e38,
                   "templates/RedBoss.json: /components/1/extendRadisAdd: a ring widening from 0 to 100 (found 3e+38)"},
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
        BrokenCase{"unknown mesh", "templates/Person.json", "/children/0/components/0/mesh", "persn",
                   "templates/Person.json: /children/0/components/0/mesh: one of the meshes cube, sphere, cylinder, "
                   "capsule, disc, plane, quad, person, rider, boss, board, ramp, rail, torus, roof, jumpramp, finisharch, "
                   "roadmarks, arenamarks, splat, none "
                   "(\"persn\" is not one)"},
        BrokenCase{"unknown shader", "assets.json", "/materials/road/shader", "glossy",
                   "assets.json: /materials/road/shader: one of lit, unlit, sky, particle, soft (found \"glossy\")"},
        BrokenCase{"material colour past 1", "assets.json", "/materials/red/color", nlohmann::json{1.5, 0, 0, 1},
                   "assets.json: /materials/red/color: [r, g, b, a] with each channel from 0 to 1 (found "
                   "[1.5,0,0,1])"},
        BrokenCase{"fog colour below 0", "scene.json", "/objects/0/components/5/skyAndFogs/0/fogColor",
                   nlohmann::json{0, 0, -1, 1},
                   "scene.json: /objects/0/components/5/skyAndFogs/0/fogColor: [r, g, b, a] with each channel from 0 "
                   "to 1 (found [0,0,-1,1])"},
        BrokenCase{"empty level list", "scene.json", "/objects/0/components/6/levels", nlohmann::json::array(),
                   "scene.json: /objects/0/components/6/levels: at least one level template (found none)"},
        BrokenCase{"empty sky list", "scene.json", "/objects/0/components/5/skyAndFogs", nlohmann::json::array(),
                   "scene.json: /objects/0/components/5/skyAndFogs: at least one sky (found none)"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // Test names may not contain spaces. Other punctuation is left as it is, so it must not
      // appear in the descriptions of this list.
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// A piece that no round can do without, taken out of a copy of the shipped
// content: the checker must refuse the copy and say where the piece belongs.
struct MissingCase {
  // Becomes the test's name after each character other than a letter or digit is turned into an
  // underscore. Two descriptions that differ in punctuation alone would collide.
  const char* what;
  const char* file;
  const char* pointer;  // deleted from the file
  // Where the checker places the complaint, which need not be where the deletion was made. Without
  // its colour the boss in RedBoss.json counts as blue, so the message lands in BossPiece3.json,
  // at what is now a second blue boss.
  const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class MissingPiece : public ::testing::TestWithParam<MissingCase> {};

// Asks for the expected message but not for a count of one, unlike the test of broken values:
// taking out a whole component or object may leave further rules unmet, and those may be reported
// too.
TEST_P(MissingPiece, IsRefusedWhereItBelongs) {
  const MissingCase& c = GetParam();
  ContentCopy content;
  content.Delete(c.file, c.pointer);
  auto problems = CheckContent(content.dir());
  EXPECT_TRUE(HasProblem(problems, c.message)) << Join(problems);
}

// Deleting a field instead of an object shows the default that takes its place. The rider's speed
// falls to 0 and its isMove to false, and both are refused. An exit without a size shrinks to a
// box one unit wide, x -0.5 to 0.5 and y 2.5 to 3.5, which the rider, moving across x -5 to 5 at a
// height of 0.1 to 1.5, would miss. A change to such a default changes the messages here.
INSTANTIATE_TEST_SUITE_P(
    Deletions, MissingPiece,
    ::testing::Values(
        MissingCase{"the game manager", "scene.json", "/objects/0/components/7",
                    "scene.json: /objects: a GameManager, which loads the saved level and answers each round's end "
                    "(found none)"},
        MissingCase{"the level manager", "scene.json", "/objects/0/components/6",
                    "scene.json: /objects: a LevelManager, which places each level (found none)"},
        MissingCase{"the level root", "scene.json", "/objects/0/components/6/readLevel",
                    "scene.json: /objects/0/components/6/readLevel: the object each level is placed under (none given)"},
        MissingCase{"the UI manager", "scene.json", "/objects/4/components/1",
                    "scene.json: /objects: a UIManager, the HUD whose pages start and end each round (found none)"},
        MissingCase{"the canvas", "scene.json", "/objects/4/components/0",
                    "scene.json: /objects/4/components: a Canvas beside UIManager, for the pointer test of its pages "
                    "(found none)"},
        MissingCase{"what the start tap hits", "scene.json", "/objects/4/children/1/components/1",
                    "scene.json: /objects/4/children/1: the guide page with an element the tap hits: a UIRect with an "
                    "Image or Text whose raycastTarget is on (found none)"},
        MissingCase{"the win page's button", "scene.json", "/objects/4/children/7/children/6",
                    "scene.json: /objects/4/children/7/children: a child named \"Button\" with a Button, the page's "
                    "NEXT (found none)"},
        MissingCase{"the lose page's button's picture", "scene.json", "/objects/4/children/8/children/1/components/1",
                    "scene.json: /objects/4/children/8/children/1: a RETRY button the pointer can press: a UIRect with "
                    "an Image or Text whose raycastTarget is on (found none)"},
        MissingCase{"the jump board's effect", "scene.json", "/objects/0/components/1/UpEffect",
                    "scene.json: /objects/0/components/1/UpEffect: the template cloned by a jump board (none given)"},
        MissingCase{"the road manager", "levels/Level1.json", "/children/1/components/0",
                    "levels/Level1.json: /: a RoadManager, which builds the road (found none)"},
        MissingCase{"the chase camera", "levels/Level2.json", "/children/4/components/1",
                    "levels/Level2.json: /: a main camera: an object with Camera and CameraFollow (found none)"},
        MissingCase{"the rider's crowd roster", "templates/Rider.json", "/components/3",
                    "templates/Rider.json: /components: a Player beside RotateSkids, the rider's crowds (found none)"},
        MissingCase{"the rider's body", "templates/Rider.json", "/components/0",
                    "templates/Rider.json: /components: a Rigidbody on the rider, without which nothing it meets is "
                    "reported (found none)"},
        MissingCase{"the rider's collider", "templates/Rider.json", "/components/1",
                    "templates/Rider.json: /components: a collider on the rider's root, which meets the people, the "
                    "finish and the road's exits (found none)"},
        MissingCase{"the rider's speed", "templates/Rider.json", "/components/2/moveSpeed",
                    "templates/Rider.json: /components/2/moveSpeed: a forward speed above 0 (found 0)"},
        MissingCase{"the rider's start switch", "templates/Rider.json", "/components/2/isMove",
                    "templates/Rider.json: /components/2/isMove: true, as nothing else starts the rider (found false)"},
        MissingCase{"the rider's turn assembly", "templates/Rider.json", "/children/0",
                    "templates/Rider.json: /children: a child named \"Rotate\", which turns the board (found none)"},
        MissingCase{"the level's rider", "levels/Level3.json", "/children/2/instance",
                    "levels/Level3.json: /children/2/components: a Player beside RotateSkids, the rider's crowds (found "
                    "none)"},
        MissingCase{"a road piece's exit", "templates/RoadPlain.json", "/children/1",
                    "templates/RoadPlain.json: /: an exit: a ColliderEvent on a switched-on object below the piece's "
                    "root (found none)"},
        MissingCase{"a road piece's Road", "templates/RoadJump.json", "/components/0",
                    "templates/RoadJump.json: /components: a Road on the piece's root, which tells the road that the "
                    "rider has left it (found none)"},
        MissingCase{"the size of an exit", "templates/RoadWide.json", "/children/1/components/0/size",
                    "templates/RoadWide.json: /children/1/components/0: a trigger the rider cannot pass beside: across "
                    "x -5 to 5 and the rider's height, y 0.1 to 1.5 (this one covers x -0.5 to 0.5, y 2.5 to 3.5)"},
        MissingCase{"a boss", "templates/BossPiece1.json", "/children/4",
                    "templates/BossPiece1.json: /: a red boss in the boss piece or its level (found none)"},
        MissingCase{"a boss's colour", "templates/RedBoss.json", "/components/0/curColorState",
                    "templates/BossPiece3.json: /children/5: one blue boss (this is a second one)"},
        MissingCase{"the attack point", "templates/BossPiece1.json", "/children/3",
                    "templates/BossPiece1.json: /: an AttackPoint, where the rider stops and the fights start, in the "
                    "boss piece or its level (found none)"},
        MissingCase{"the size of the attack point", "templates/BossPiece2.json", "/children/3/components/0/size",
                    "templates/BossPiece2.json: /children/3/components/0: a trigger the rider cannot pass beside: "
                    "across x -5 to 5 and the rider's height, y 0.1 to 1.5 (this one covers x -0.5 to 0.5, y 1.5 to "
                    "2.5)"},
        MissingCase{"the finish's tag", "templates/BossPiece1.json", "/children/2/tag",
                    "templates/BossPiece1.json: /: a finish: an object tagged \"Finish\" with a collider, in the boss "
                    "piece or its level (found none)"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Where triggers may stand: the rider's reach counts on each of its sides
// (its collider is moved half a unit to its right here, so it reaches 0.2
// left of where it stands and 1.2 right), and an attack point may start
// inside the finish's box, as long as the finish comes first.
TEST(ContentCheck, TriggersAreJudgedByTheRidersReachOnEachSideAndTheFinishsStart) {
  struct Patch {
    const char* file;
    const char* pointer;
    // A list of numbers in braces becomes a JSON array here, so {0.5, 0.8, 0} is written to the
    // file as [0.5,0.8,0].
    nlohmann::json value;
  };
  struct Case {
    const char* what;
    // Applied in order to one copy, so a case can combine changes to several files.
    std::vector<Patch> patches;
    const char* problem;  // the one problem, or "" for none
  };
  // Shared by the two finish cases. The uneven reach tells a check of each side apart from one
  // that takes the rider as centred: with 0.7 on both sides, the first finish below would be
  // refused.
  const Patch offCentre{"templates/Rider.json", "/components/1/center", {0.5, 0.8, 0}};
  // The finish is 8.9 wide. Centred at x 0.45 it covers -4 to 4.9: a rider at -5 reaches right to
  // -3.8 and one at 5 reaches left to 4.8, so both touch it. Centred at -0.45 it covers -4.9 to 4,
  // and the rider at 5, reaching no further than 4.8, passes it. The attack point at z 6.5 starts
  // at 296 in the level, half a unit after the finish begins at 295.5, which is enough.
  const Case cases[] = {
      {"a finish the rider meets at either limit", {offCentre, {"templates/BossPiece1.json", "/children/2/position", {0.45, 2, 6}},
        {"templates/BossPiece1.json", "/children/2/components/0/size", {8.9, 4, 1}}}, ""},
      {"a finish the rider passes at its right limit", {offCentre, {"templates/BossPiece1.json", "/children/2/position", {-0.45, 2, 6}},
        {"templates/BossPiece1.json", "/children/2/components/0/size", {8.9, 4, 1}}},
       "templates/BossPiece1.json: /children/2/components/0: a trigger the rider cannot pass beside: across x -5 to 5 "
       "and the rider's height, y 0.1 to 1.5 (this one covers x -4.9 to 4, y 0 to 4)"},
      {"an attack point starting inside the finish's box", {{"templates/BossPiece1.json", "/children/3/position", {0, 2, 6.5}}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case. A copy shared by the loop would carry the first case's collider and
    // finish into the later ones.
    ContentCopy content;
    for (const Patch& p : c.patches) content.Patch(p.file, p.pointer, p.value);
    auto problems = CheckContent(content.dir());
    if (*c.problem) {
      // Stops before problems[0] is read from an empty list. It also ends the whole test, so later
      // cases do not run after a wrong count.
      ASSERT_EQ(problems.size(), 1u) << Join(problems);
      EXPECT_EQ(problems[0], c.problem);
    } else {
      EXPECT_TRUE(problems.empty()) << Join(problems);
    }
  }
}

TEST(ContentCheck, AnEmptyLevelIsRefused) {
  ContentCopy content;
  // Valid JSON with a name and nothing else, so the complaints come from the rules for a level and
  // not from parsing. Two of the missing parts are looked for, and others may be listed beside
  // them.
  content.WriteText("levels/Level4.json", R"({"name": "Level4"})");
  auto problems = CheckContent(content.dir());
  EXPECT_TRUE(HasProblem(problems, "levels/Level4.json: /: a rider: an object with RotateSkids and Player (found none)"))
      << Join(problems);
  EXPECT_TRUE(HasProblem(problems, "levels/Level4.json: /: a RoadManager, which builds the road (found none)"))
      << Join(problems);
}

TEST(ContentCheck, AFolderWithoutItsSceneFileIsRefused) {
  ContentCopy content;
  content.Remove("scene.json");
  auto problems = CheckContent(content.dir());
  // One message alone: without a scene there are no managers or pages either, but their absence
  // must not be reported on top of the missing file.
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_EQ(problems[0], "scene.json: expected a readable file (there is none)");
}

TEST(ContentCheck, AKeyWrittenTwiceInOneObjectIsRefused) {
  ContentCopy content;
  // The change is made in the text because a JSON value in memory holds a key once and could not
  // carry the duplicate.
  std::string rider = content.Read("templates/Rider.json").dump();
  // Relies on dump() writing no space after the colon and on the shipped speed beginning with 10.
  // The assertion below catches a changed speed before replace is given a position that was not
  // found.
  const std::string speed = "\"moveSpeed\":10";
  ASSERT_NE(rider.find(speed), std::string::npos);
  // The second value is 0, which would draw the complaint about a forward speed above 0 if it were
  // taken over the first. The single message expected below shows that the repeated key itself is
  // what gets refused.
  rider.replace(rider.find(speed), speed.size(), speed + ",\"moveSpeed\":0");
  content.WriteText("templates/Rider.json", rider);
  auto problems = CheckContent(content.dir());
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_EQ(problems[0],
            "templates/Rider.json: /components/2/moveSpeed: each key once in its object (\"moveSpeed\" is written "
            "again here)");
}

TEST(ContentCheck, ATemplateThatIsNotJsonIsNamedOnceHoweverManyUseIt) {
  ContentCopy content;
  std::string person = content.Read("templates/Person.json").dump();
  // Half of the text leaves the outer object unclosed, so it cannot parse wherever the cut falls.
  content.WriteText("templates/Person.json", person.substr(0, person.size() / 2));
  auto problems = CheckContent(content.dir());
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  // rfind with position 0 tests whether the message starts with this text. The line is known,
  // since dump() without an indent writes a single line, but the column depends on the length of
  // the template and is left open.
  EXPECT_EQ(problems[0].rfind("templates/Person.json: /: valid JSON (at line 1, column ", 0), 0u) << problems[0];
}

TEST(ContentCheck, ATemplateInsideItselfNamesTheChain) {
  ContentCopy content;
  nlohmann::json person = content.Read("templates/Person.json");
  // Troop3 already contains Person, so this link closes the circle. The doubled braces make an
  // object with the key "instance"; single ones would make an array of two strings.
  person["children"].push_back({{"instance", "Troop3"}});
  content.Write("templates/Person.json", person);
  auto problems = CheckContent(content.dir());
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  // The place given is the link that leads back to the start of the chain: entered from Person,
  // that is the child of Troop3, not the one added here.
  EXPECT_EQ(problems[0],
            "templates/Troop3.json: /children/0/instance: a template that does not contain itself (Person -> Troop3 "
            "-> Person)");
}

TEST(ContentCheck, AFileThatIsNotJsonIsNamed) {
  ContentCopy content;
  content.WriteText("templates/Troop3.json", "{ \"name\": \"Troop3\", ");
  auto problems = CheckContent(content.dir());
  // Guards the access to problems[0]. The count is left open, and what matters is that the broken
  // file is named first.
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].rfind("templates/Troop3.json: /: valid JSON", 0), 0u) << Join(problems);
}

TEST(ContentCheck, AMissingFolderIsNamedPlainly) {
  auto problems = CheckContent("no-such-content-folder");
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  // The path is repeated as it was passed in, and the folder is reported once as a whole, not once
  // for each file it lacks.
  EXPECT_EQ(problems[0],
            "no-such-content-folder: expected a content folder (assets.json, templates/, levels/, scene.json)");
}

TEST(ContentCheck, EveryProblemIsListedNotOnlyTheFirst) {
  ContentCopy content;
  content.Patch("templates/RedBoss.json", "/components/0/hp", 0);
  // Both 0 and a negative value break the rule of at least 1 hit point. With the faults in
  // separate templates, the count of two shows that checking goes on after the first and that
  // neither is listed twice.
  content.Patch("templates/BlueBoss.json", "/components/0/hp", -3);
  auto problems = CheckContent(content.dir());
  EXPECT_EQ(problems.size(), 2u) << Join(problems);
}

TEST(ContentCheck, BrokenContentNeverStartsTheGame) {
  ContentCopy content;
  content.Patch("levels/Level1.json", "/children/1/components/0/maxCount", 1);
  GameSession runner;
  RunOptions o;
  o.contentDir = content.dir();
  // The prefs file lies inside the copy, so the session is not pointed at a player's own saved
  // progress.
  o.prefsFile = content.path("prefs.json");
  std::vector<std::string> problems;
  // Setup reports failure twice over, by returning false and by filling the list, and a caller
  // needs the list to tell the user why.
  EXPECT_FALSE(runner.Setup(o, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(runner.engine().scene().Roots().empty());  // nothing reached the running scene
}

}  // namespace
