// Controllers as hostile input: values that ran a state's clock past every
// float, conditions read as something else, and sizes that cost a frame
// tens of milliseconds are each one located problem.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/controller.h"
#include "tests/platform/anim/anim_fixture.h"

namespace {

using eng::ControllerLimits;
using nlohmann::json;

// Takes a small controller document that reads cleanly, changes one thing in it per case, and
// expects either a clean read or one problem with a given JSON pointer and text. Every case starts
// from a fresh Base and an empty problem list, so changes and problems never carry over. The two
// table-driven tests pass dumped text through the fixture, with Grow lengthening lists to a limit
// or one past it. The last test calls the parser directly, because it must hand over its own check
// of event arguments.
json Base() {
  // The tests address entries by position, so order matters here: state 0 is Hold, state 1 is
  // Swing with the one event, transition 0 tests the bool and transition 1 the trigger.
  return json::parse(R"({
    "model": "rig",
    "parameters": { "Go": "bool", "Hit": "trigger" },
    "layers": [ { "name": "Base",
      "states": [ { "name": "Hold", "clip": "Hold" },
                  { "name": "Swing", "clip": "Swing", "events": [ { "time": 0.5, "call": "Test.Ping" } ] } ],
      "transitions": [ { "from": "Hold", "to": "Swing", "when": [ { "param": "Go", "is": true } ] },
                       { "from": "any", "to": "Hold", "when": [ { "param": "Hit" } ] } ] } ] })");
}

// `count` copies of the list's first entry, renamed where names must differ.
void Grow(json& list, size_t count, const char* nameKey = nullptr) {
  // Taken by value, because push_back below may move the list's storage and a reference into it
  // would dangle.
  const json first = list.is_array() ? list[0] : json();
  // Only ever adds: the two states of Base grown to 129 gain 127 copies, and a list already long
  // enough stays as it is.
  while (list.size() < count) {
    json next = first;
    // The size rises with each copy, so the names differ: the first state added to Base is
    // "name2", the next "name3".
    if (nameKey) next[nameKey] = std::string(nameKey) + std::to_string(list.size());
    list.push_back(next);
  }
}

// One way to break Base. The pointer must match in full, the text only at its start.
struct LimitCase {
  const char* what;
  std::function<void(json&)> change;
  const char* pointer;
  const char* expected;  // the start of what the problem says
};

TEST(ControllerLimits, EachBrokenRuleIsOneLocatedProblem) {
  const LimitCase cases[] = {
      {"a state speed of 1e37", [](json& c) { c["layers"][0]["states"][0]["speed"] = 1e37; },
       "/layers/0/states/0/speed", "a speed from -100 to 100"},
      {"a state speed just past the bound", [](json& c) { c["layers"][0]["states"][0]["speed"] = -100.5; },
       "/layers/0/states/0/speed", "a speed from -100 to 100"},
      {"a trigger tested false",
       [](json& c) { c["layers"][0]["transitions"][1]["when"][0]["is"] = false; },
       "/layers/0/transitions/1/when/0/is", "only \"param\" for the trigger \"Hit\""},
      {"a trigger tested above a number",
       [](json& c) { c["layers"][0]["transitions"][1]["when"][0]["above"] = 0; },
       "/layers/0/transitions/1/when/0/above", "only \"param\" for the trigger \"Hit\""},
      {"too many parameters",
       [](json& c) {
         // The size decides when to stop, not i: Base has two parameters, so P0 to P62 are added
         // and the loop ends at 65, one past the limit of 64.
         for (size_t i = 0; c["parameters"].size() <= ControllerLimits::MAX_PARAMETERS; ++i)
           c["parameters"]["P" + std::to_string(i)] = "bool";
       },
       "/parameters", "at most 64 parameters (65 found)"},
      {"too many layers", [](json& c) { Grow(c["layers"], ControllerLimits::MAX_LAYERS + 1); }, "/layers",
       "at most 16 layers (17 found)"},
      {"too many states",
       [](json& c) {
         json& states = c["layers"][0]["states"];
         // No transition leads to the copies, which is a problem of its own elsewhere in this
         // test; here the count alone must be reported, or the case would see more than one
         // problem.
         Grow(states, ControllerLimits::MAX_STATES + 1, "name");
       },
       "/layers/0/states", "at most 128 states a layer (129 found)"},
      {"too many transitions",
       [](json& c) { Grow(c["layers"][0]["transitions"], ControllerLimits::MAX_TRANSITIONS + 1); },
       "/layers/0/transitions", "at most 512 transitions a layer (513 found)"},
      {"too many conditions",
       [](json& c) { Grow(c["layers"][0]["transitions"][0]["when"], ControllerLimits::MAX_CONDITIONS + 1); },
       "/layers/0/transitions/0/when", "at most 16 conditions a transition (17 found)"},
      {"too many events",
       [](json& c) { Grow(c["layers"][0]["states"][1]["events"], ControllerLimits::MAX_EVENTS + 1); },
       "/layers/0/states/1/events", "at most 32 events a state (33 found)"},
  };
  auto rig = animtest::TwoJointRig();
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    json j = Base();
    c.change(j);
    std::vector<eng::ControllerProblem> problems;
    EXPECT_FALSE(animtest::Controller(j.dump(), rig, "Rig", &problems));
    if (problems.size() != 1) {
      // Guards the indexing below when the list is empty, and goes on to the next case instead of
      // ending the test.
      ADD_FAILURE() << problems.size() << " problems, not one"
                    << (problems.size() > 1 ? "; the second: " + problems[1].pointer + ": " + problems[1].expected : "");
      continue;
    }
    EXPECT_EQ(problems[0].pointer, c.pointer);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; the problem may go on to say what was found.
    EXPECT_EQ(problems[0].expected.rfind(c.expected, 0), 0u) << problems[0].expected;
  }
  // At each limit the controller still reads.
  json full = Base();
  // States and transitions are filled before the layers, since Grow copies layer 0 whole: this way
  // all 16 layers carry full lists.
  Grow(full["layers"][0]["states"], ControllerLimits::MAX_STATES, "name");
  Grow(full["layers"][0]["transitions"], ControllerLimits::MAX_TRANSITIONS);
  Grow(full["layers"], ControllerLimits::MAX_LAYERS);
  // The bound itself is allowed. Were it refused, the count below would be one too high.
  full["layers"][0]["states"][0]["speed"] = -100;
  std::vector<eng::ControllerProblem> problems;
  animtest::Controller(full.dump(), rig, "Rig", &problems);
  for (auto& p : problems) EXPECT_EQ(p.expected.find("at most"), std::string::npos) << p.pointer << ": " << p.expected;
  // Each layer keeps Hold and Swing, which transitions reach, and has 126 copies that none
  // reaches: 16 * 126 = 2016 problems.
  EXPECT_EQ(problems.size(), static_cast<size_t>(ControllerLimits::MAX_LAYERS * (ControllerLimits::MAX_STATES - 2)))
      << "only the copied states nothing leads to";
}

// Each row is the first condition of the first transition (a bool Go, a
// trigger Hit, a float Pace): read, or refused with one located problem
// saying what the parameter's kind takes. "" for a pointer: read.
TEST(ControllerLimits, AConditionReadsTheOperandItsParametersKindTakes) {
  struct Row {
    const char* condition;
    const char* pointer;  // after /layers/0/transitions/0/when/0
    const char* expected;
  };
  const char* BOOL = "true or false for the bool \"Go\"";
  const char* TRIGGER = "only \"param\" for the trigger \"Hit\" (a trigger is set, then taken)";
  // A float takes either of two keys, so the rows expect this problem at the condition itself and
  // not at one key.
  const char* FLOAT = "\"above\" or \"below\" a number for the float \"Pace\"";
  // One usable number is enough for a float, even beside a bad one; 1e39 is a valid double but
  // past the largest float, about 3.4e38. A trigger with two wrong keys still gives one problem,
  // at "above".
  const Row rows[] = {
      {R"({ "param": "Go", "is": true })", "", ""},
      {R"({ "param": "Go", "is": false, "above": "other kinds' keys are not read" })", "", ""},
      {R"({ "param": "Go" })", "/is", BOOL},
      {R"({ "param": "Go", "is": 1 })", "/is", BOOL},
      {R"({ "param": "Go", "above": 1 })", "/is", BOOL},
      {R"({ "param": "Hit" })", "", ""},
      {R"({ "param": "Hit", "is": true })", "/is", TRIGGER},
      {R"({ "param": "Hit", "below": 1, "above": 0 })", "/above", TRIGGER},
      {R"({ "param": "Hit", "below": 1 })", "/below", TRIGGER},
      {R"({ "param": "Pace", "above": 0.5 })", "", ""},
      {R"({ "param": "Pace", "below": -2 })", "", ""},
      {R"({ "param": "Pace", "above": "high", "below": 1 })", "", ""},
      {R"({ "param": "Pace" })", "", FLOAT},
      {R"({ "param": "Pace", "is": true })", "", FLOAT},
      {R"({ "param": "Pace", "above": "high" })", "", FLOAT},
      {R"({ "param": "Pace", "below": 1e39 })", "", FLOAT},
      {R"({ "param": "Fast", "is": true })", "/param", "a parameter declared in \"parameters\" (\"Fast\" is not one)"},
      {R"({ "param": 3 })", "/param", "a condition naming a parameter"},
      {R"("Go")", "/param", "a condition naming a parameter"},
  };
  auto rig = animtest::TwoJointRig();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.condition);
    json j = Base();
    j["parameters"]["Pace"] = "float";
    // Replaces the whole condition, so a row can also put something there that is no object, such
    // as the bare string "Go".
    j["layers"][0]["transitions"][0]["when"][0] = json::parse(r.condition);
    std::vector<eng::ControllerProblem> problems;
    const bool read = animtest::Controller(j.dump(), rig, "Rig", &problems) != nullptr;
    // The text and not the pointer marks a row that must read, because the float rows that are
    // refused have an empty pointer too.
    if (!*r.expected) {
      EXPECT_TRUE(read);
      for (auto& p : problems) ADD_FAILURE() << p.pointer << ": " << p.expected;
      continue;
    }
    EXPECT_FALSE(read);
    // Ends the whole test when it fails, which keeps problems[0] from being read out of an empty
    // list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer, std::string("/layers/0/transitions/0/when/0") + r.pointer);
    EXPECT_EQ(problems[0].expected, r.expected);
  }
}

// A call may say which arguments it takes; a controller giving it another is refused.
TEST(ControllerLimits, AnEventArgumentTheCallCannotTakeIsRefused) {
  auto rig = animtest::TwoJointRig();
  // An empty string accepts the argument, any other says what is wanted. 2.5 becomes 2 and
  // differs; -3 and 1e9 come back unchanged, 1e9 being exact as a float and within an int's range.
  const eng::CallArgumentCheck wholeNumbers = [](const std::string&, float a) {
    return a == static_cast<float>(static_cast<int>(a)) ? "" : std::string("a whole number");
  };
  for (const json& argument : {json(2.5), json(1e9), json(-3)}) {
    json j = Base();
    j["layers"][0]["states"][1]["events"][0]["argument"] = argument;
    std::vector<eng::ControllerProblem> problems;
    // Both lambdas give the same answer for any name, so the argument is the only thing left to
    // refuse.
    auto controller = eng::ParseController(
        j, "Rig", [&](const std::string&) { return rig; }, [](const std::string&) { return true; }, problems,
        wholeNumbers);
    if (argument.get<double>() == 2.5) {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].pointer, "/layers/0/states/1/events/0/argument");
      // The parser joins the check's own words with the call's name and the value found.
      EXPECT_EQ(problems[0].expected, "a whole number for \"Test.Ping\" (found 2.5)");
    } else {
      EXPECT_TRUE(problems.empty()) << argument;
    }
  }
}

}  // namespace
