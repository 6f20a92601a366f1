// The animated content (models and controllers) is checked with the rest:
// each broken file gets one message naming the place and what was expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/game_session.h"
#include "tests/app/content_copy.h"

namespace {

// Each test breaks one thing in its own copy of the content and compares what CheckContent returns
// with the expected text. The table cases patch a JSON value found by file and pointer; the later
// tests rewrite a .glb model as raw text, either wrecking it or renaming its nodes. Where exactly
// one problem is asked for, a fault reported twice, or also blamed on the files that refer to it,
// fails the test, and Join prints the whole list.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& p : v) s += p + "\n";
  return s;
}

// The pointer says where the value is written, which need not be the place the message names:
// emptying /layers/0/transitions/0/when is reported at /layers/0/transitions/0.
struct AnimCase {
  const char* what;
  const char* file;
  const char* pointer;
  nlohmann::json value;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnimCase; a failing case is then shown by its description.
void PrintTo(const AnimCase& c, std::ostream* os) { *os << c.what; }

class BrokenAnimation : public ::testing::TestWithParam<AnimCase> {};

TEST_P(BrokenAnimation, GivesOneLocatedMessage) {
  const AnimCase& c = GetParam();
  ContentCopy content;
  content.Patch(c.file, c.pointer, c.value);
  auto problems = CheckContent(content.dir());
  // Stops the test here, because the next line reads the first problem and an empty list has none.
  ASSERT_EQ(problems.size(), 1u) << Join(problems);
  EXPECT_EQ(problems[0], c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAnimation,
    ::testing::Values(
        AnimCase{"clip the model lacks", "animators/Person.json", "/layers/0/states/1/clip", "Sprint",
                 "animators/Person.json: /layers/0/states/1/clip: a clip of model \"person\" (\"Sprint\" is not one)"},
        AnimCase{"joint the model lacks", "animators/Boss.json", "/layers/1/mask/0", "Spline",
                 "animators/Boss.json: /layers/1/mask/0: a joint of model \"boss\" (\"Spline\" is not one)"},
        AnimCase{"parameter never declared", "animators/Person.json", "/layers/0/transitions/1/when/0/param", "IsRun",
                 "animators/Person.json: /layers/0/transitions/1/when/0/param: a parameter declared in "
                 "\"parameters\" (\"IsRun\" is not one)"},
        AnimCase{"transition with neither condition nor exit time", "animators/Rider.json",
                 "/layers/0/transitions/0/when", nlohmann::json::array(),
                 "animators/Rider.json: /layers/0/transitions/0: a transition with a condition or an exit time (this "
                 "one would fire every frame)"},
        AnimCase{"state nothing leads to", "animators/Person.json", "/layers/0/states/4",
                 nlohmann::json{{"name", "Dance"}, {"clip", "Idle"}},
                 "animators/Person.json: /layers/0/states/4: a state some transition leads to (\"Dance\" cannot be "
                 "reached from \"Idle\")"},
        AnimCase{"event calling nothing the game offers", "animators/Boss.json", "/layers/0/states/1/events/0/call",
                 "Boss.Roar",
                 "animators/Boss.json: /layers/0/states/1/events/0/call: the name of a call the game offers "
                 "(\"Boss.Roar\" is not one)"},
        AnimCase{"animator naming a missing controller", "templates/Person.json", "/components/1/controller", "Persn",
                 "templates/Person.json: /components/1/controller: a controller in animators/ that loads (\"Persn\" "
                 "is not one; there are Boss, Person, Rider)"},
        AnimCase{"skinned renderer naming a missing model mesh", "templates/Person.json",
                 "/children/0/components/0/mesh", "person/Bdy",
                 "templates/Person.json: /children/0/components/0/mesh: a mesh of a model in models/, as "
                 "\"model/mesh\" (\"person/Bdy\" is not one)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and wants them
      // unique, so each description must differ and hold nothing but letters, digits and spaces:
      // "joint the model lacks" becomes joint_the_model_lacks.
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(AnimationContent, AMissingOrBrokenModelIsNamed) {
  {
    ContentCopy content;
    content.Patch("animators/Person.json", "/model", "persn");
    auto problems = CheckContent(content.dir());
    // Further problems may follow the first one here, so the count is left open; the missing model
    // must still be reported first.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "animators/Person.json: /model: a model in models/ that loads (\"persn\" is not one)")
        << Join(problems);
  }
  // A broken model is named once, at the model: the controller and the
  // renderers that name it are not blamed too.
  struct Broken {
    const char* what;
    std::function<std::string(const std::string&)> damage;  // the file as it is -> as it is written
  };
  const Broken cases[] = {
      {"not a model at all", [](const std::string&) { return std::string("not a model at all"); }},
      {"cut off halfway", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    ContentCopy content;
    content.WriteText("models/person.glb", c.damage(content.ReadText("models/person.glb")));
    auto problems = CheckContent(content.dir());
    ASSERT_EQ(problems.size(), 1u) << Join(problems);
    // With a start of 0, rfind can match only at the beginning: it gives 0 when the message starts
    // with this prefix and npos otherwise. The rest of the text is left open for both kinds of
    // damage.
    EXPECT_EQ(problems[0].rfind("models/person.glb: /", 0), 0u) << Join(problems);
  }
}

// Every joint the game finds by name is checked in each character's model,
// and a model lacking some is named once, with all it lacks.
TEST(AnimationContent, AModelWithoutAJointTheGameNamesIsRefused) {
  struct Case {
    const char* model;
    std::vector<std::pair<const char*, const char*>> renames;  // node names, kept the same length
    const char* message;
  };
  const Case cases[] = {
      {"person", {{"Head", "Haed"}},
       "models/person.glb: /nodes: the joints the game finds by name (\"Head\" is not among the nodes)"},
      {"boss", {{"Spine", "Spina"}},
       "models/boss.glb: /nodes: the joints the game finds by name (\"Spine\" is not among the nodes)"},
      {"rider", {{"Deck", "Dekc"}, {"Foot_R", "Foot_X"}},
       "models/rider.glb: /nodes: the joints the game finds by name (\"Foot_R\", \"Deck\" are not among the "
       "nodes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ContentCopy content;
    const std::string file = std::string("models/") + c.model + ".glb";
    std::string glb = content.ReadText(file);
    for (auto& [from, to] : c.renames) {
      // The key and both quotes are part of the pattern, so only a whole node name matches; it
      // also relies on the model's JSON having no space around the colon.
      const std::string name = std::string("\"name\":\"") + from + "\"";
      ASSERT_NE(glb.find(name), std::string::npos) << name;
      // Only the first match is renamed. A .glb stores the byte lengths of the file and of its
      // chunks, so a name of another length would break the container and test a different fault;
      // "Deck" to "Dekc" keeps them true.
      glb.replace(glb.find(name), name.size(), std::string("\"name\":\"") + to + "\"");
    }
    content.WriteText(file, glb);
    auto problems = CheckContent(content.dir());
    ASSERT_EQ(problems.size(), 1u) << Join(problems);
    // The order of the names within the message counts too: the rider case renames Deck first, yet
    // expects "Foot_R" before "Deck".
    EXPECT_EQ(problems[0], c.message);
  }
}

}  // namespace
