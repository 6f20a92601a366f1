/*
 * Drives a GuardBar through its trigger callbacks and checks the whole ride: the pull-in to the
 * rail's line, the carry along it and the push-off. The fixture builds one rail with two markers
 * and one tagged rider. Tests call OnTriggerEnter or OnTriggerExit by hand, let game time run,
 * then read the rider's position, _isOnWall and transportObject. Both sideways moves take time, so
 * 0.31 seconds must pass before their end position can be read.
 */
#include "game/rider/guard_bar.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// A rail standing at x = 4 (or -4 on the left), whose start marker is half a
// unit further out and whose end marker lies 10 units down the road.
class GuardBarTest : public ::testing::Test {
 protected:
  void Build(bool right) {
    float side = right ? 1.f : -1.f;
    eng::Scene& scene = engine->scene();
    eng::SceneObject* rail = scene.CreateObject("Rail");
    // Inactive until the markers and isRight are in place, so the bar finds them complete when the
    // rail is switched on.
    rail->SetActive(false);
    rail->SetPosition({4 * side, 0, 0});
    // In world space the start marker is at 4 + 0.5 = 4.5 on the right and at -4.5 on the left,
    // the x a pulled-in rider must reach.
    scene.CreateObject("pStart", rail)->SetLocalPosition({0.5f * side, 0, 0});
    scene.CreateObject("pEnd", rail)->SetLocalPosition({0.5f * side, 0, 10});
    bar = rail->AddBehaviour<GuardBar>();
    bar->isRight = right;
    rail->SetActive(true);

    rider = MakePlayer("Rider");
  }
  eng::SceneObject* MakePlayer(const char* name) {
    eng::SceneObject* o = engine->scene().CreateObject(name);
    o->SetTag("Player");
    auto* body = o->AddBehaviour<eng::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    o->AddBehaviour<eng::BoxCollider>();
    return o;
  }
  eng::Collider& Shape(eng::SceneObject* o) { return *o->GetBehaviour<eng::BoxCollider>(); }
  void Seconds(float s) { engine->RunForGameSeconds(s); }

  // A new scene for the next case of a table.
  void Fresh() {
    // Plain assignment would construct the new engine while the old one still lives. After this,
    // bar and rider dangle until Build is called again.
    engine.reset();
    engine = std::make_unique<eng::Engine>();
  }

  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  GuardBar* bar = nullptr;
  eng::SceneObject* rider = nullptr;
};

TEST_F(GuardBarTest, TheRailPullsTheRiderOnCarriesItAndPushesItOffAtTheExit) {
  struct Case {
    bool right;
    float railStartX;
    float pushedOffX;
  };
  for (const Case& c : {Case{true, 4.5f, 3}, Case{false, -4.5f, -3}}) {
    SCOPED_TRACE(c.right ? "right rail" : "left rail");
    Fresh();
    Build(c.right);
    EXPECT_EQ(bar->mDir, eng::Vec3(0, 0, 10));

    bar->OnTriggerEnter(Shape(rider));
    EXPECT_FALSE(bar->_isOnWall);
    Seconds(0.31f);
    EXPECT_FLOAT_EQ(rider->position().x, c.railStartX);
    EXPECT_TRUE(bar->_isOnWall);
    EXPECT_TRUE(bar->transportObject.Get() == rider);

    float z = rider->position().z;
    Seconds(0.5f);
    // Half a second covers 5 units, so the speed is 10 a second, the length of mDir. The tolerance
    // leaves room for one frame at 60 a second, 10 / 60 = 0.17.
    EXPECT_NEAR(rider->position().z - z, 5, 0.2f) << "carried along at the rail's own speed";

    // This puts a right rider at 0.9, yet it must end at 4 - 1 = 3: the target is measured from
    // the rail, not from the rider.
    rider->SetPosition({c.railStartX * 0.2f, 0, rider->position().z});  // wherever it is, it goes to rail x -/+ 1
    bar->OnTriggerExit(Shape(rider));
    EXPECT_FALSE(bar->_isOnWall);
    Seconds(0.31f);
    EXPECT_FLOAT_EQ(rider->position().x, c.pushedOffX);
    EXPECT_FALSE(bar->transportObject);
  }
}

TEST_F(GuardBarTest, AnEntryOfTheHeldRiderIsIgnored) {
  Build(true);
  bar->OnTriggerEnter(Shape(rider));
  Seconds(0.31f);
  // A second pull-in would bring the rider back from 4.2 to 4.5.
  rider->SetPosition({4.2f, 0, rider->position().z});
  bar->OnTriggerEnter(Shape(rider));
  EXPECT_TRUE(bar->_isOnWall);
  Seconds(0.31f);
  EXPECT_FLOAT_EQ(rider->position().x, 4.2f) << "no second pull-in";
}

TEST_F(GuardBarTest, OnlyPlayersArePulledAndOnlyTheHeldOneIsPushedOff) {
  Build(true);
  eng::SceneObject* crate = engine->scene().CreateObject("Crate");
  crate->AddBehaviour<eng::BoxCollider>();
  bar->OnTriggerEnter(Shape(crate));
  Seconds(0.31f);
  EXPECT_FALSE(bar->transportObject);
  EXPECT_FLOAT_EQ(crate->position().x, 0);

  bar->OnTriggerEnter(Shape(rider));
  Seconds(0.31f);
  eng::SceneObject* other = MakePlayer("Other");
  bar->OnTriggerExit(Shape(other));
  EXPECT_TRUE(bar->_isOnWall);
}

TEST_F(GuardBarTest, APushOffDuringThePullInIsDroppedAndTheVelocityTestPushesOffLater) {
  Build(true);
  bar->OnTriggerEnter(Shape(rider));
  Seconds(0.1f);
  bar->OnTriggerExit(Shape(rider));
  Seconds(0.25f);
  EXPECT_TRUE(bar->_isOnWall) << "held even though it has left the rail's volume";
  float z = rider->position().z;
  Seconds(0.2f);
  EXPECT_GT(rider->position().z, z);

  rider->GetBehaviour<eng::Rigidbody>()->velocity.x = -0.5f;  // steering away from a right rail
  engine->RunFrames(1);
  EXPECT_FALSE(bar->_isOnWall);
  Seconds(0.31f);
  EXPECT_FLOAT_EQ(rider->position().x, 3);
}

TEST_F(GuardBarTest, TheVelocityTestPushesOffOnlyWhenMovingAwayFromTheRail) {
  struct Case {
    bool right;
    float vx;
    bool pushed;
  };
  // Away from the rail is negative x on the right and positive x on the left. The small values
  // bracket the limit: 0.005 away is tolerated, while 0.02 on the right and 0.01 on the left push
  // off.
  const Case cases[] = {{true, -0.02f, true}, {true, -0.005f, false}, {true, 1, false},
                        {false, 0.01f, true}, {false, 0.005f, false}, {false, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "right " << c.right << " vx " << c.vx);
    Fresh();
    Build(c.right);
    bar->OnTriggerEnter(Shape(rider));
    Seconds(0.31f);
    rider->GetBehaviour<eng::Rigidbody>()->velocity.x = c.vx;
    engine->RunFrames(1);
    EXPECT_EQ(!bar->_isOnWall, c.pushed);
  }
}

TEST_F(GuardBarTest, ASecondRiderPulledInReplacesTheHeldOne) {
  Build(true);
  bar->OnTriggerEnter(Shape(rider));
  Seconds(0.31f);
  eng::SceneObject* second = MakePlayer("Second");
  bar->OnTriggerEnter(Shape(second));
  EXPECT_FALSE(bar->_isOnWall);
  bar->MoveOutWall();  // nothing is held while the newcomer is pulled in
  Seconds(0.31f);
  EXPECT_FLOAT_EQ(rider->position().x, 4.5f) << "the first rider was not pushed off";
  EXPECT_TRUE(bar->transportObject.Get() == second);
  EXPECT_FLOAT_EQ(second->position().x, 4.5f);
}

}  // namespace
