// How the fight is framed, as the player sees it on screens of every shape:
// the two bosses stay whole on the screen, they and both crowds fill most of
// its height down to near its bottom, most people stand on it, and the
// people are large enough that a punch reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/people.h"
#include "platform/core/log.h"
#include "tests/app/run_helpers.h"
#include "tests/app/screen_box.h"

namespace {

struct Shape {
  const char* name;
  int width, height;
};
const Shape SHAPES[] = {{"portrait 450 x 800", 450, 800},
                        {"phone 390 x 844", 390, 844},
                        {"landscape 1280 x 720", 1280, 720},
                        {"wide landscape 2340 x 1080", 2340, 1080}};

// Shares of the screen's height: the median person stands at least this
// tall on it, so a punch reads (one stood under 4.9 % tall in a fight that
// spanned 42 % of the screen and left its lowest quarter empty); at the
// first blow the bosses and the people together span at least this much of
// it and reach down to this far from its bottom.
constexpr float MIN_PERSON_HEIGHT = 0.055f;
constexpr float MIN_SPAN = 0.435f;
constexpr float MAX_EMPTY_BELOW = 0.2f;
// Of the people standing, at least this share is wholly on the screen (the
// outermost of a big crowd may stand past the edges).
constexpr float MIN_PEOPLE_ON_SCREEN = 0.6f;
// Clear of the screen's edges, as a share of its shorter side.
constexpr float MARGIN = 0.01f;

struct Framing {
  ScreenBox all;            // the bosses and the people standing, together
  ScreenBox bosses[2];
  float personHeight = 0;   // the median person's height on the screen, pixels
  int people = 0, onScreen = 0;
};

Framing Measure(const eng::Camera& camera, const Shape& shape, MeshVertices& vertices) {
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  const ScreenProjection project(camera, w, h);
  PeopleManager* battle = PeopleManager::Instance();
  Framing f;
  std::vector<eng::Vec3> points;
  std::vector<float> heights;
  for (const PeopleManager::PeopleStack* stack : {&battle->redPeoples, &battle->bluePeoples})
    for (const eng::Ref<People>& p : *stack) {
      const People* person = p.Get();
      if (!person || !person->object().activeInHierarchy()) continue;
      PosedPoints(person->object(), vertices, points);
      const ScreenBox box = BoxOf(points, project);
      heights.push_back(box.Height());
      f.all.Add(box.min);
      f.all.Add(box.max);
      f.onScreen += box.Inside(w, h, 0);
    }
  int i = 0;
  for (const Boss* b : {battle->redBoss.Get(), battle->blueBoss.Get()}) {
    PosedPoints(b->object(), vertices, points);
    f.bosses[i] = BoxOf(points, project);
    f.all.Add(f.bosses[i].min);
    f.all.Add(f.bosses[i].max);
    ++i;
  }
  f.people = static_cast<int>(heights.size());
  if (!heights.empty()) {
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    f.personHeight = heights[heights.size() / 2];
  }
  return f;
}

// Every tenth of a second from the first blow until a fight is decided.
// Seed 7: a dozen people or more on each side. The fight's view depends on
// the screen's shape, so each shape plays its own round.
void WatchTheFight(const ContentCopy& content, const Shape& shape, int& looks) {
  RunOptions o = ScriptRun(content, "0 screen " + std::to_string(shape.width) + " " + std::to_string(shape.height) + "\n");
  o.bot = true;
  o.seed = 7;
  o.frames = 2700;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  MeshVertices vertices;
  int sinceBlow = -1;
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  while (!runner.Finished()) {
    runner.StepFrame(o.frameTime, out);
    PeopleManager* battle = PeopleManager::Instance();
    const Boss* red = battle->redBoss.Get();
    const Boss* blue = battle->blueBoss.Get();
    if (!red || !blue) continue;
    if (sinceBlow < 0 && (red->isHit || blue->isHit)) sinceBlow = 0;
    if (sinceBlow < 0 || sinceBlow++ % 6) continue;
    if (red->IsDie() || blue->IsDie() || !runner.Rounds().empty()) return;
    SCOPED_TRACE(testing::Message() << "frame " << runner.FramesRun());
    const Framing f = Measure(*eng::Camera::main(), shape, vertices);
    for (const ScreenBox& boss : f.bosses)
      ASSERT_TRUE(boss.Inside(w, h, MARGIN * std::min(w, h))) << "a boss at " << boss << " leaves the screen";
    ASSERT_GE(f.personHeight, MIN_PERSON_HEIGHT * h) << "the median person of " << f.people;
    if (looks == 0) {
      ASSERT_GE(f.all.Height(), MIN_SPAN * h) << "the fight spans " << f.all;
      ASSERT_LE(f.all.min.y, MAX_EMPTY_BELOW * h) << "the fight at " << f.all << " leaves the bottom of the screen empty";
    }
    ASSERT_GE(f.onScreen, MIN_PEOPLE_ON_SCREEN * f.people) << f.onScreen << " of " << f.people << " people on the screen";
    ++looks;
  }
}

TEST(FightFraming, TheBossesAndTheCrowdsFillTheScreenAndThePeopleAreLargeEnoughToRead) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    int looks = 0;
    WatchTheFight(content, shape, looks);
    if (HasFatalFailure()) return;
    EXPECT_GT(looks, 5) << "the fight was watched";
  }
}

}  // namespace
