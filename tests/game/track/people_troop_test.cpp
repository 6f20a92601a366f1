/*
 * Checks that a PeopleTroop gives its active members one randomly drawn colour and leaves
 * switched-off members as they were. The fixture puts a MaterialSource in the scene, then builds
 * road, troop and people as one template tree; adding that tree to the scene makes the draw. Each
 * test sets the seed first, so that a run can be repeated.
 */
#include "game/track/people_troop.h"

#include <gtest/gtest.h>

#include "game/crowd/people_item.h"
#include "game/presentation/material_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {

// A road piece carrying a troop of people, one of them switched off and one
// standing a level deeper.
struct Troop : ::testing::Test {
  Troop() {
    auto* source = scene.CreateObject("Materials")->AddBehaviour<MaterialSource>();
    auto red = std::make_shared<eng::Material>();
    red->name = "red";
    auto blue = std::make_shared<eng::Material>();
    blue->name = "blue";
    source->materialItems = {{"red", red}, {"blue", blue}};
  }

  struct Made {
    std::vector<PeopleItem*> active;
    PeopleItem* inactive;
  };

  PeopleItem* Person(eng::SceneObject* parent, ColorState state) {
    eng::SceneObject* o = scene.CreateTemplate("Person", parent);
    scene.CreateTemplate("Body", o)->AddBehaviour<eng::SkinnedMeshRenderer>();
    auto* person = o->AddBehaviour<PeopleItem>();
    person->curColorState = state;
    return person;
  }

  Made MakeTroop() {
    eng::SceneObject* road = scene.CreateTemplate("Road");
    road->AddBehaviour<Road>();
    eng::SceneObject* group = scene.CreateTemplate("Troop", road);
    group->AddBehaviour<PeopleTroop>();
    Made made;
    // The active members start with mixed colours, so whichever colour is drawn, at least one of
    // them has to change.
    made.active.push_back(Person(group, ColorState::Red));
    made.active.push_back(Person(group, ColorState::Blue));
    made.active.push_back(Person(scene.CreateTemplate("Row", group), ColorState::Red));
    made.inactive = Person(group, ColorState::Red);
    // Switched off before the tree enters the scene, since the troop colours its members then.
    made.inactive->object().SetActive(false);
    scene.AddToScene(road);
    return made;
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

TEST_F(Troop, ActivePeopleShareOneDrawnColourAndSwitchedOffOnesKeepTheirs) {
  eng::Random::Seed(11);
  int blue = 0;
  const int troops = 200;
  for (int i = 0; i < troops; ++i) {
    Made made = MakeTroop();
    ColorState drawn = made.active[0]->GetCurColorState();
    for (PeopleItem* p : made.active) EXPECT_EQ(p->GetCurColorState(), drawn);
    // The member starts red, so the troops that draw blue are the ones that show it was left
    // alone.
    EXPECT_EQ(made.inactive->GetCurColorState(), ColorState::Red);
    if (drawn == ColorState::Blue) ++blue;
  }
  // Of 200 troops, 71 to 129 must be blue, a wide band around one half.
  EXPECT_GT(blue, troops * 35 / 100);
  EXPECT_LT(blue, troops * 65 / 100);
}

TEST_F(Troop, TheDrawIsLoggedAndDecidesTheColour) {
  eng::LogCapture log;
  eng::Random::Seed(3);
  Made made = MakeTroop();
  // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(log.Lines().empty());
  float r = std::stof(log.Lines().back());
  // A draw of exactly 50 counts as red.
  EXPECT_EQ(made.active[0]->GetCurColorState(), r > 50 ? ColorState::Blue : ColorState::Red);
  EXPECT_EQ(made.active[0]->skinnedMeshRenderer->sharedMaterial()->name, r > 50 ? "blue" : "red");
}

}  // namespace
