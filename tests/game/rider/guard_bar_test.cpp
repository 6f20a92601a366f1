#include "game/rider/guard_bar.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {

// Moves its object as the rider's controller does: by its position, each
// frame, its body kinematic.
class Mover : public eng::BehaviourOf<Mover> {
 public:
  eng::Vec3 speed{0, 0, 2};
  void Update() override { object().SetPosition(object().position() + speed * eng::Time::deltaTime()); }
};

// A rail standing at x = 4 (or -4 on the left), whose start marker is half a
// unit further out and whose end marker lies 10 units down the road.
class GuardBarTest : public ::testing::Test {
 protected:
  void Build(bool right) {
    float side = right ? 1.f : -1.f;
    eng::Scene& scene = engine->scene();
    eng::SceneObject* rail = scene.CreateObject("Rail");
    rail->SetActive(false);
    rail->SetPosition({4 * side, 0, 0});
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
    o->AddBehaviour<Mover>();
    return o;
  }
  Mover& MoverOf(eng::SceneObject* o) { return *o->GetBehaviour<Mover>(); }
  // A body physics moves by its velocity, instead of a controller.
  void MovedByPhysics(eng::SceneObject* o, eng::Vec3 velocity) {
    MoverOf(o).speed = eng::Vec3(0);
    auto* body = o->GetBehaviour<eng::Rigidbody>();
    body->isKinematic = false;
    body->velocity = velocity;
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
    EXPECT_NEAR(rider->position().z - z, 5 + 1, 0.2f) << "carried along at the rail's speed on top of its own";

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
  rider->SetPosition({4.7f, 0, rider->position().z});
  bar->OnTriggerEnter(Shape(rider));
  EXPECT_TRUE(bar->_isOnWall);
  Seconds(0.31f);
  EXPECT_FLOAT_EQ(rider->position().x, 4.7f) << "no second pull-in";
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

  MoverOf(rider).speed.x = -0.5f;  // steering away from a right rail
  engine->RunFrames(2);  // a frame to move, one for the rail to see it
  EXPECT_FALSE(bar->_isOnWall);
  MoverOf(rider).speed.x = 0;
  Seconds(0.31f);
  EXPECT_FLOAT_EQ(rider->position().x, 3);
}

// A body that physics moves: its velocity says where it goes.
TEST_F(GuardBarTest, TheVelocityTestPushesOffOnlyWhenMovingAwayFromTheRail) {
  struct Case {
    bool right;
    float vx;
    bool pushed;
  };
  const Case cases[] = {{true, -0.02f, true}, {true, -0.005f, false}, {true, 1, false},
                        {false, 0.01f, true}, {false, 0.005f, false}, {false, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "right " << c.right << " vx " << c.vx);
    Fresh();
    Build(c.right);
    bar->OnTriggerEnter(Shape(rider));
    Seconds(0.31f);
    MovedByPhysics(rider, {c.vx, 0, 2});
    engine->RunFrames(1);
    EXPECT_EQ(!bar->_isOnWall, c.pushed);
  }
}

// The rider's own body is kinematic: physics leaves its velocity at zero and
// its controller moves it by its position. The rail reads that motion: it
// lets the rider go once it steers away or stops (at the attack point, at
// the end of a round), instead of carrying it on down the road.
TEST_F(GuardBarTest, ARiderMovedByItsControllerIsLetGoWhenItSteersAwayOrStops) {
  struct Case {
    const char* what;
    bool right;
    eng::Vec3 speed;  // the rider's own, once it is held
    bool pushed;
  };
  const Case cases[] = {
      {"riding on beside a right rail", true, {0, 0, 10}, false},
      {"steering into a right rail", true, {3, 0, 10}, false},
      {"steering away from a right rail", true, {-3, 0, 10}, true},
      {"steering away from a left rail", false, {3, 0, 10}, true},
      {"steering into a left rail", false, {-3, 0, 10}, false},
      {"stopped beside a right rail", true, {0, 0, 0}, true},
      {"stopped beside a left rail", false, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Build(c.right);
    bar->OnTriggerEnter(Shape(rider));
    Seconds(0.31f);
    ASSERT_TRUE(bar->_isOnWall);
    MoverOf(rider).speed = c.speed;
    engine->RunFrames(3);
    EXPECT_EQ(!bar->_isOnWall, c.pushed);
    if (c.speed == eng::Vec3(0)) {
      const float z = rider->position().z;
      Seconds(1);
      EXPECT_EQ(rider->position().z, z) << "a stopped rider slides no further";
      EXPECT_FALSE(bar->transportObject) << "and the rail holds it no more";
    }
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
