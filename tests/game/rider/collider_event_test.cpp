#include "game/rider/collider_event.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/physics.h"

namespace {

struct Relay : ::testing::Test {
  Relay() {
    eng::SceneObject* o = scene.CreateObject("Relay");
    o->AddBehaviour<eng::BoxCollider>()->isTrigger = true;
    relay = o->AddBehaviour<ColliderEvent>();
    relay->enterDo.AddListener([this] { ++entries; });
    relay->exitDo.AddListener([this] { ++exits; });
  }

  eng::BoxCollider* Shape(const char* tag) {
    eng::SceneObject* o = scene.CreateObject(tag);
    o->SetTag(tag);
    o->SetPosition({0, 0, -10});
    return o->AddBehaviour<eng::BoxCollider>();
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  ColliderEvent* relay;
  int entries = 0;
  int exits = 0;
};

TEST_F(Relay, ThePlayerPassingThroughRunsEachListOnceForTheRelaysLifetime) {
  eng::BoxCollider* rider = Shape("Player");
  rider->object().AddBehaviour<eng::Rigidbody>()->isKinematic = true;
  for (int pass = 0; pass < 2; ++pass) {
    rider->object().SetPosition({0, 0, 0});
    engine.RunFrames(2);
    rider->object().SetPosition({0, 0, 10});
    engine.RunFrames(2);
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(Relay, OnlyObjectsWithItsTagCountAndAnyOfThemUsesTheListUp) {
  eng::BoxCollider* player = Shape("Player");
  eng::BoxCollider* otherPlayer = Shape("Player");
  eng::BoxCollider* person = Shape("People");
  struct Step {
    eng::BoxCollider* who;
    bool enter;
    int entries;
    int exits;
  };
  const Step steps[] = {
      {person, true, 0, 0}, {person, false, 0, 0},     {player, true, 1, 0},
      {otherPlayer, true, 1, 0}, {otherPlayer, false, 1, 1}, {player, false, 1, 1},
  };
  for (const Step& s : steps) {
    if (s.enter) relay->OnTriggerEnter(*s.who);
    else relay->OnTriggerExit(*s.who);
    EXPECT_EQ(entries, s.entries);
    EXPECT_EQ(exits, s.exits);
  }
}

TEST_F(Relay, SetCompTagChangesWhichObjectsCount) {
  relay->SetCompTag("People");
  relay->OnTriggerEnter(*Shape("Player"));
  EXPECT_EQ(entries, 0);
  relay->OnTriggerEnter(*Shape("People"));
  EXPECT_EQ(entries, 1);
}

}  // namespace
