// Nothing touches the rider before the round starts: no level's first road
// pieces put a person where the rider stands, and the checker refuses
// content that would.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "game/crowd/people_item.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/app/content_copy.h"

namespace {

// Guards the rule that the rider starts each level with nobody touching it, from two sides. One
// test loads the levels headless, lets them idle on the guide page and looks for people already
// picked or dead. The parameterised test breaks a scratch copy of the content on purpose and
// compares what CheckContent reports with the exact messages expected. Both work on a ContentCopy,
// so the edits and the save stay in that copy.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& p : v) s += p + "\n";
  return s;
}

// The first road piece is drawn at random, so each level is loaded with
// several seeds, and nobody taps.
TEST(RiderStart, NoPersonIsTouchedWhileTheGuidePageWaitsInAnyLevel) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (int level = 0; level < 5; ++level) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      // CUR_LEVEL counts from zero, so level 0 here is reported as "level 1" below. The save is
      // rewritten before each Setup, so no run inherits progress from the one before.
      content.WriteText("prefs.json", "{\"CUR_LEVEL\": " + std::to_string(level) + "}");
      RunOptions o;
      o.contentDir = content.dir();
      o.prefsFile = content.path("prefs.json");
      o.seed = seed;
      // With no bot and no input file, only the frame limit is set here to end the run.
      o.frames = 30;  // nobody taps
      GameSession runner;
      std::vector<std::string> problems;
      ASSERT_TRUE(runner.Setup(o, problems)) << Join(problems);
      std::ostringstream out;
      runner.Run(out);
      std::vector<PeopleItem*> people;
      for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(people, true);
      const auto touched = std::count_if(people.begin(), people.end(), [](PeopleItem* p) { return p->IsPick() || p->_isDie; });
      EXPECT_EQ(touched, 0) << "level " << level + 1 << ", seed " << seed;
    }
  }
}

struct StartCase {
  const char* what;
  // A plain function pointer, so the lambdas given for it can't capture anything; an edit reaches
  // the content only through its argument.
  void (*edit)(const ContentCopy&);
  std::vector<std::string> messages;  // one for each level the fault reaches
};

// gtest finds this overload by its name and prints the case's description instead of its raw
// bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class TroopOnTheStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(TroopOnTheStart, IsNamedWithWhereItStands) {
  const StartCase& c = GetParam();
  ContentCopy content;
  c.edit(content);
  // Compares whole vectors: an extra message, a missing one or another order fails the case.
  EXPECT_EQ(CheckContent(content.dir()), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TroopOnTheStart,
    ::testing::Values(
        StartCase{"a rider started on a troop of a first road piece",
                  [](const ContentCopy& c) { c.Patch("levels/Level1.json", "/children/2/position", {0, 0, 10}); },
                  {"levels/Level1.json: /: nothing on the rider where it starts at x 0.00 z 10.00 (RoadMixed as road "
                   "piece 1 puts Troop6_20/Person2 at x -0.40 z 10.00)"}},
        StartCase{"a troop of the level itself on the start",
                  [](const ContentCopy& c) {
                    nlohmann::json level = c.Read("levels/Level2.json");
                    // Appended last, so the indices of the level's other children don't shift. The
                    // message names the troop "Welcome", not by its template Troop3.
                    level["children"].push_back({{"instance", "Troop3"}, {"name", "Welcome"}, {"position", {0, 0, 0}}});
                    c.Write("levels/Level2.json", level);
                  },
                  {"levels/Level2.json: /: nothing on the rider where it starts at x 0.00 z 0.00 (the level itself "
                   "puts Welcome/Person1 at x -0.80 z 0.00)"}},
        StartCase{"a road piece whose troop sits where the rider starts",
                  [](const ContentCopy& c) {
                    // One edit to a shared template yields two messages, as both Level4 and Level5
                    // can draw RoadWide first.
                    c.Patch("templates/RoadWide.json", "/children/2/position", {-2, 0, 10});
                  },
                  {"levels/Level4.json: /: nothing on the rider where it starts at x 0.00 z 0.00 (RoadWide as road "
                   "piece 1 puts Troop8_14/Person4 at x -0.80 z 0.00)",
                   "levels/Level5.json: /: nothing on the rider where it starts at x 0.00 z 0.00 (RoadWide as road "
                   "piece 1 puts Troop8_14/Person4 at x -0.80 z 0.00)"}}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in a case name, and no duplicates. Each
      // description must therefore be unique and hold nothing but those and spaces.
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

}  // namespace
