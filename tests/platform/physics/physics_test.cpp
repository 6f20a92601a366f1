// Physics: contacts between the rider and the road, force modes, raycasts.
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include "tests/check_capture.h"

#include <string>
#include <vector>

namespace {

using eng::BoxCollider;
using eng::CapsuleCollider;
using eng::Collider;
using eng::Layers;
using eng::Physics;
using eng::RaycastHit;
using eng::Rigidbody;
using eng::SceneObject;
using eng::SphereCollider;
using eng::Vec3;

// Writes "<self> <event> <other>" for every contact its object hears.
class ContactLog : public eng::BehaviourOf<ContactLog> {
 public:
  // Borrowed, not owned, and null until Logged sets it; Add writes through it unchecked, so it
  // must be set before the first contact.
  std::vector<std::string>* lines = nullptr;
  void OnTriggerEnter(Collider& other) override { Add("enter", other); }
  void OnTriggerExit(Collider& other) override { Add("exit", other); }
  void OnCollisionEnter(Collider& other) override { Add("collide", other); }

 private:
  // Reads the other side's name during the call, so both objects must still exist while a handler
  // runs.
  void Add(const char* what, Collider& other) {
    lines->push_back(object().name() + " " + what + " " + other.object().name());
  }
};

// The helpers below build small scenes in one engine: Object gives a bare object, Logged makes it
// write what it hears, and Box, Rider and Gate add the shapes. Tests then run frames and compare
// the log as a whole, so a missing, extra or reordered contact fails alike.
class PhysicsTest : public testing::Test {
 protected:
  eng::Engine engine;
  std::vector<std::string> log;
  PhysicsTest() {
    engine.SetFixedFrameTime(0.02f);  // one physics step a frame
    engine.layers().Define(8, "Ground");
    engine.layers().Define(10, "Enemy");
    engine.layers().Define(11, "People");
  }

  SceneObject* Object(const char* name, Vec3 at) {
    SceneObject* o = engine.scene().CreateObject(name);
    o->SetPosition(at);
    return o;
  }
  // Each logged object writes to the same list, so the order of lines between two objects is
  // tested as well. It returns its argument so that calls can be nested.
  SceneObject* Logged(SceneObject* o) {
    o->AddBehaviour<ContactLog>()->lines = &log;
    return o;
  }
  // The size is the full edge length: {2, 2, 2} reaches 1 unit from the centre on each side.
  BoxCollider* Box(SceneObject* o, Vec3 size, bool trigger = false) {
    auto* box = o->AddBehaviour<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return box;
  }
  // The rider: a capsule on a body that glides along +z without gravity.
  SceneObject* Rider(Vec3 at, float speed) {
    // A speed of 0 gives a rider that stays where a test puts it by SetPosition. Without gravity
    // it keeps its height, so only the positions along z decide what it meets.
    SceneObject* rider = Logged(Object("Rider", at));
    auto* body = rider->AddBehaviour<Rigidbody>();
    body->useGravity = false;
    body->velocity = {0, 0, speed};
    auto* capsule = rider->AddBehaviour<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.5f;
    return rider;
  }
  // A trigger without a body, centred on z: with the default depth of 1, a gate at 5 fills z from
  // 4.5 to 5.5.
  SceneObject* Gate(const char* name, float z, float depth = 1) {
    SceneObject* gate = Logged(Object(name, {0, 0, z}));
    Box(gate, {10, 3, depth}, true);
    return gate;
  }
};

// ---- Contacts -------------------------------------------------------------------------

TEST_F(PhysicsTest, RiderPassingThroughATriggerHearsOneEnterAndOneExitOnBothSides) {
  // At 10 units a second the rider moves 0.2 a step, so it is inside the gate, 1 unit deep, for
  // several steps; a contact that lasts must not be reported again in each of them.
  Rider({0, 0, 0}, 10);
  Gate("Gate", 5);
  engine.RunFrames(60);  // 1.2 s: the rider ends 7 units past the gate
  EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Gate", "Gate enter Rider", "Rider exit Gate",
                                           "Gate exit Rider"}));
}

TEST_F(PhysicsTest, CrossingFromOneVolumeIntoTheNextHearsTheExitFirst) {
  // The rider starts inside First, which fills z from -1 to 1; Second fills 2 to 4. One write then
  // takes it from one to the other, so the exit and the enter fall into the same step and their
  // order is up to the module.
  SceneObject* rider = Rider({0, 0, 0}, 0);
  Gate("First", 0, 2);
  Gate("Second", 3, 2);
  engine.RunFrames(2);
  log.clear();
  rider->SetPosition({0, 0, 3});  // written by the game, as the rider is moved
  engine.RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Rider exit First", "First exit Rider", "Rider enter Second",
                                           "Second enter Rider"}));
}

TEST_F(PhysicsTest, CollidersWithoutABodyNeverReportEachOther) {
  // Wall and Crate are solid and Zone is a trigger, so after the move both kinds of pair overlap:
  // solid with solid and solid with trigger. None of the three has a body, which is what keeps
  // them silent.
  Box(Logged(Object("Wall", {0, 0, 0})), {2, 2, 2});
  SceneObject* crate = Logged(Object("Crate", {0, 0, 5}));
  Box(crate, {2, 2, 2});
  SceneObject* zone = Logged(Object("Zone", {0, 0, 0}));
  Box(zone, {3, 3, 3}, true);
  engine.RunFrames(3);
  crate->SetPosition({0, 0, 0.5f});  // moved into both by writing its position
  engine.RunFrames(3);
  EXPECT_TRUE(log.empty());
}

// A fills z from -1 to 1 and B from 0.9 to 1.9, an overlap of 0.1. APart ends at 0.5, short of B,
// and lies inside A; as it logs too, a contact within A's own body would show as an extra line.
TEST_F(PhysicsTest, SolidBodiesReportCollisionEnterOnceAndABodyNeverTouchesItself) {
  SceneObject* a = Logged(Object("A", {0, 0, 0}));
  a->AddBehaviour<Rigidbody>()->useGravity = false;
  Box(a, {2, 2, 2});
  SceneObject* part = Logged(Object("APart", {0, 0.5f, 0}));
  part->SetParent(a);
  Box(part, {1, 1, 1});  // belongs to A's body through its parent
  SceneObject* b = Logged(Object("B", {0, 0, 1.4f}));
  b->AddBehaviour<Rigidbody>()->useGravity = false;
  Box(b, {1, 1, 1});
  engine.RunFrames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"A collide B", "B collide A"}));
}

TEST_F(PhysicsTest, LongCollidersSpanningManyBucketsPairOnce) {
  // The road runs from z 0 to 1400 and the train from 980 to 1020, so they meet along 40 units. A
  // pair found once for each stretch they share would be logged several times.
  Box(Logged(Object("Road", {0, -1, 700})), {10, 2, 1400}, true);
  SceneObject* train = Logged(Object("Train", {0, 0, 1000}));
  train->AddBehaviour<Rigidbody>()->useGravity = false;
  Box(train, {1, 1, 40});
  engine.RunFrames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"Road enter Train", "Train enter Road"}));
}

// A collider that stood still keeps its box from step to step; every change
// that moves the box must still be seen: a write to the object or to a parent
// far up, a new parent, a shape field, and a body arriving above a collider.
TEST_F(PhysicsTest, ACollidersBoxFollowsEveryChangeThatMovesItAfterStandingStill) {
  // The change is a plain function pointer, so its lambdas can't capture; they get the scene's
  // objects as arguments and use the ones they need.
  struct Case {
    const char* name;
    void (*change)(SceneObject* gate, SceneObject* holder, SceneObject* far);
  };
  // Each change brings the gate's box from z 20 to the rider at 0. Moving Top by -20 carries
  // Holder and Gate along; the new parent at 0 is taken with the local place kept, which is 0; a
  // depth of 45 reaches from -2.5 to 42.5; a centre of -20 puts the box at 0.
  const Case cases[] = {
      {"the gate is moved", [](SceneObject* g, SceneObject*, SceneObject*) { g->SetPosition({0, 0, 0}); }},
      {"its grandparent is moved",
       [](SceneObject*, SceneObject* h, SceneObject*) { h->parent()->SetPosition({0, 0, -20}); }},
      {"it is put under a parent elsewhere", [](SceneObject* g, SceneObject*, SceneObject* f) { g->SetParent(f, false); }},
      {"its box grows", [](SceneObject* g, SceneObject*, SceneObject*) { g->GetBehaviour<BoxCollider>()->size.z = 45; }},
      {"its centre shifts",
       [](SceneObject* g, SceneObject*, SceneObject*) { g->GetBehaviour<BoxCollider>()->center = {0, 0, -20}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine fresh;
    // The fixture's engine lives on beside this one, so the case makes its own engine current; the
    // test's last line hands that place back.
    fresh.MakeCurrent();
    fresh.SetFixedFrameTime(0.02f);
    log.clear();
    // SetPosition works in world space even under a parent: Holder and Gate are both put at 20,
    // which leaves Gate at 0 relative to Holder.
    auto make = [&](const char* name, Vec3 at, SceneObject* parent = nullptr) {
      SceneObject* o = fresh.scene().CreateObject(name, parent);
      o->SetPosition(at);
      return o;
    };
    SceneObject* rider = Logged(make("Rider", {0, 0, 0}));
    // A body is needed for the pair to report at all, and a kinematic one stays in place without
    // turning gravity off.
    rider->AddBehaviour<Rigidbody>()->isKinematic = true;
    Box(rider, {1, 1, 1});
    SceneObject* top = make("Top", {0, 0, 0});
    SceneObject* holder = make("Holder", {0, 0, 20}, top);
    SceneObject* gate = make("Gate", {0, 0, 20}, holder);
    Box(gate, {2, 2, 2}, true);
    SceneObject* far = make("Far", {0, 0, 0});  // under it, the gate's local place is the rider's
    fresh.RunFrames(3);
    // The steps before the change let the module settle on the gate's box at 20. Without them the
    // change would be part of its first sight of the collider and prove nothing.
    ASSERT_TRUE(log.empty());
    c.change(gate, holder, far);
    fresh.RunFrames(2);
    // Only the rider was given a log, so the gate's side of the contact leaves no line.
    EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Gate"}));
  }
  engine.MakeCurrent();
}

TEST_F(PhysicsTest, ABodyArrivingAboveTwoStillCollidersMakesThemReport) {
  SceneObject* wall = Logged(Object("Wall", {0, 0, 0}));
  Box(wall, {2, 2, 2});
  SceneObject* crate = Logged(Object("Crate", {0, 0, 1}));
  SceneObject* part = Logged(Object("Part", {0, 0, 1}));
  // Without the false used above, SetParent keeps the world place: the part stays at z 1 and fills
  // 0.5 to 1.5, overlapping the wall, which ends at 1.
  part->SetParent(crate);
  Box(part, {1, 1, 1}, true);
  engine.RunFrames(3);
  ASSERT_TRUE(log.empty());  // two static colliders never report each other
  // The collider's own object is untouched; the body goes on its parent. The module has to notice
  // that the part now belongs to a body and start reporting an overlap that was there all along.
  crate->AddBehaviour<Rigidbody>()->isKinematic = true;  // the part now moves with the crate's body
  engine.RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall enter Part", "Part enter Wall"}));
}

// A collider that only moves keeps what its turn and scale made of its
// shape; turning it or scaling what holds it must still reshape it.
TEST_F(PhysicsTest, ACollidersShapeFollowsItsTurnAndScale) {
  struct Case {
    const char* name;
    Vec3 at;  // where the rod's holder stands
    void (*change)(SceneObject* thing, SceneObject* holder);
  };
  // The rod is 12 long, caps included, so it reaches 6 from its centre. Turned a quarter about y
  // from x 6, its end comes to x 0, inside the rider's box. Ahead at 20.5 it ends at 14.5;
  // stretched four times it reaches 24 and so passes the rider at 0.
  const Case cases[] = {
      // A rod lying along z beside the rider, turned to point at it.
      {"the rod is turned", {6, 0, 0}, [](SceneObject* t, SceneObject*) { t->SetRotation(eng::EulerDeg(0, 90, 0)); }},
      {"its holder is turned", {6, 0, 0},
       [](SceneObject*, SceneObject* h) { h->SetRotation(eng::EulerDeg(0, -90, 0)); }},
      // A rod ahead of the rider, stretched back over it.
      {"its holder is scaled", {0, 0, 20}, [](SceneObject*, SceneObject* h) { h->SetLocalScale({1, 1, 4}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine fresh;
    fresh.MakeCurrent();
    fresh.SetFixedFrameTime(0.02f);
    log.clear();
    SceneObject* rider = Logged(fresh.scene().CreateObject("Rider"));
    rider->AddBehaviour<Rigidbody>()->isKinematic = true;
    Box(rider, {1, 1, 1});
    SceneObject* holder = fresh.scene().CreateObject("Holder");
    holder->SetPosition(c.at);
    SceneObject* rod = fresh.scene().CreateObject("Rod", holder);
    auto* shape = rod->AddBehaviour<CapsuleCollider>();
    // Direction picks the capsule's long axis: 0 is x, 1 is y and 2 is z.
    shape->direction = 2;
    shape->radius = 0.5f;
    shape->height = 12;
    shape->isTrigger = true;
    fresh.RunFrames(2);
    // This plain move has the module go through a step in which only the place changed, before the
    // turn or scale that must make it work out the shape anew.
    holder->SetPosition(c.at + Vec3{0, 0, 0.5f});  // it moves, and stays clear
    fresh.RunFrames(2);
    ASSERT_TRUE(log.empty());
    c.change(rod, holder);
    fresh.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Rod"}));
  }
  engine.MakeCurrent();
}

// Colliders stand in slices along z that share a ring of lists; ones far
// apart share a list. A body meets exactly the ones it touches wherever it
// is, as colliders come and go.
TEST_F(PhysicsTest, ABodyMeetsExactlyWhatItTouchesAmongThousandsSpreadFarApart) {
  // Posts stand 33 apart, the last at 33 × 2999 = 98967. These are whole numbers small enough for
  // a float to hold exactly, so the contacts below don't hang on rounding.
  for (int i = 0; i < 3000; ++i) Box(Object("Post", {0, 0, 33.f * static_cast<float>(i)}), {1, 1, 1}, true);
  // Post 1515 stands at 33 × 1515 = 49995 and its box begins at 49994.5, so the rider at 49990
  // touches nothing yet.
  SceneObject* rider = Rider({0, 0, 49990}, 0);
  engine.RunFrames(2);
  EXPECT_TRUE(log.empty());
  // The second stop is still within post 1515 and adds no line. The jump to post 2999 gives an
  // exit and an enter, and -40 lies before the first post at 0, so only an exit follows: four
  // lines in all, since the posts keep no log.
  for (float z : {49995.2f, 49995.f, 98967.f, -40.f}) {  // post 1515 (and still it), post 2999, none
    rider->SetPosition({0, 0, z});
    engine.RunFrames(2);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Post", "Rider exit Post", "Rider enter Post",
                                           "Rider exit Post"}));
}

// Switching a collider off moves the last one into its place in the
// module's list, and the next one switched on takes the last place: both
// must go on being met where they stand.
TEST_F(PhysicsTest, ContactsGoOnWhenCollidersChangePlacesInTheModulesList) {
  SceneObject* rider = Rider({0, 0, 0}, 0);
  auto post = [&](const char* name, float z) {
    SceneObject* o = Logged(Object(name, {0, 0, z}));
    Box(o, {1, 1, 1}, true);
    return o;
  };
  SceneObject* first = post("First", 10);
  post("Second", 20);
  post("Third", 30);  // made last: it takes the first one's place
  engine.RunFrames(2);
  // From here First is out of the list and Third has moved; Fourth is then made so that it takes
  // the place at the end.
  first->SetActive(false);
  post("Fourth", 50);
  engine.RunFrames(2);
  // The stops at 25, 40 and 60 lie between or past the posts, so each exit comes in a step of its
  // own before the next enter.
  for (float z : {20.f, 25.f, 30.f, 40.f, 50.f, 60.f}) {
    rider->SetPosition({0, 0, z});
    engine.RunFrames(2);
  }
  const std::vector<std::string> expected{"Rider enter Second", "Second enter Rider", "Rider exit Second",
                                          "Second exit Rider",  "Rider enter Third",  "Third enter Rider",
                                          "Rider exit Third",   "Third exit Rider",   "Rider enter Fourth",
                                          "Fourth enter Rider", "Rider exit Fourth",  "Fourth exit Rider"};
  EXPECT_EQ(log, expected);
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOnActiveObjectsTakePart) {
  auto& physics = Physics::Get();
  SceneObject* a = Object("A", {0, 0, 0});
  BoxCollider* b = Box(Object("B", {0, 0, 0}), {1, 1, 1});
  SceneObject* c = Object("C", {0, 0, 0});
  Box(a, {1, 1, 1});
  Box(c, {1, 1, 1});
  // A template's collider must not count: four boxes have been made by now, but the count is 3.
  SceneObject* authored = engine.scene().CreateTemplate("Authored");
  Box(authored, {1, 1, 1});
  EXPECT_EQ(physics.ColliderCount(), 3u);
  // Three ways out of the module: the object is switched off, the collider is disabled, the object
  // is destroyed. A frame runs before the count so that the destroyed one is gone too.
  a->SetActive(false);
  b->SetEnabled(false);
  engine.scene().Destroy(c);
  engine.RunFrames(1);
  EXPECT_EQ(physics.ColliderCount(), 0u);
  engine.scene().Clone(*authored);
  a->SetActive(true);
  // No frame runs between the switches and this count, so colliders join at once: the clone and A
  // make 2, while B is still disabled.
  EXPECT_EQ(physics.ColliderCount(), 2u);
}

// ---- Switched off and destroyed colliders --------------------------------------------

TEST_F(PhysicsTest, SwitchingAVolumeOffWhileInsideGivesTheRiderAnExit) {
  Rider({0, 0, 0}, 0);
  SceneObject* gate = Gate("Gate", 0);
  engine.RunFrames(2);
  log.clear();
  gate->SetActive(false);
  engine.RunFrames(2);
  // The switched-off side runs no handlers; the rider still hears of it.
  EXPECT_EQ(log, (std::vector<std::string>{"Rider exit Gate"}));
  log.clear();
  gate->SetActive(true);
  // Being switched on again counts as a new contact although nobody moved, and one step is enough
  // for both sides to hear it.
  engine.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Gate", "Gate enter Rider"}));
}

TEST_F(PhysicsTest, DestroyedCollidersAreNeverHandedOut) {
  SceneObject* rider = Rider({0, 0, 0}, 0);
  SceneObject* gate = Gate("Gate", 0);
  Gate("Other", 20);
  engine.RunFrames(2);
  log.clear();
  // Unlike switching off, destroying gives the rider no exit: a handler would be handed a collider
  // that no longer exists. The log must therefore stay empty.
  engine.scene().Destroy(gate);
  engine.RunFrames(1);
  // A newcomer likely takes the freed slot; it must not be mistaken for the gate.
  Gate("Newcomer", 40);
  engine.RunFrames(2);
  EXPECT_TRUE(log.empty());

  // Now the other way round: the rider, inside Other, is the one destroyed, and Other must hear no
  // exit either.
  rider->SetPosition({0, 0, 20});
  engine.RunFrames(1);
  log.clear();
  engine.scene().Destroy(rider);
  engine.RunFrames(2);
  EXPECT_TRUE(log.empty());
}

// The gate is destroyed in the middle of its own contact, yet it still hears its enter. As it is
// gone by the next step, no exit follows on either side; the rider then goes on to meet Later.
TEST_F(PhysicsTest, AHandlerMayDestroyTheOtherSide) {
  class Smash : public eng::BehaviourOf<Smash> {
   public:
    void OnTriggerEnter(Collider& other) override { other.object().scene().Destroy(&other.object()); }
  };
  SceneObject* rider = Rider({0, 0, 0}, 10);
  // Added after the rider's log, on the same object, so two behaviours there hear each contact.
  rider->AddBehaviour<Smash>();
  Gate("Gate", 2);
  Gate("Later", 6);
  engine.RunFrames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"Rider enter Gate", "Gate enter Rider", "Rider enter Later",
                                           "Later enter Rider"}));
}

// ---- Shapes ---------------------------------------------------------------------------

struct ShapeSpec {
  // One plain record describes each of the three shapes, so the tables below can list them side by
  // side; size is read differently for each kind.
  enum Kind { Box, Sphere, Capsule } kind;
  Vec3 at;
  Vec3 eulerDeg{0, 0, 0};
  Vec3 size{2, 2, 2};  // box size; x = radius, y = height, z = direction for the round shapes
  float scale = 1;
};

// Rotation and scale go on the object, not on the collider, so the tests also cover how a collider
// takes them over. The scale is the same on all axes, which keeps spheres and capsules round.
Collider* Make(eng::Engine& engine, const ShapeSpec& s) {
  SceneObject* o = engine.scene().CreateObject("Shape");
  o->SetPosition(s.at);
  o->SetEulerAngles(s.eulerDeg);
  o->SetLocalScale({s.scale, s.scale, s.scale});
  switch (s.kind) {
    case ShapeSpec::Box: {
      auto* c = o->AddBehaviour<BoxCollider>();
      c->size = s.size;
      return c;
    }
    case ShapeSpec::Sphere: {
      auto* c = o->AddBehaviour<SphereCollider>();
      c->radius = s.size.x;
      return c;
    }
    case ShapeSpec::Capsule: {
      auto* c = o->AddBehaviour<CapsuleCollider>();
      c->radius = s.size.x;
      c->height = s.size.y;
      // The axis number travels in a float of the size vector: 0, 1 and 2 convert back exactly.
      c->direction = static_cast<int>(s.size.z);
      return c;
    }
  }
  // Each enumerator returns inside the switch, so only a kind outside the enum comes here.
  return nullptr;
}

TEST(PhysicsShapes, OverlapTestsAreExactNearTheSurface) {
  // A box of edge 2 turned by 45 degrees reaches 1.414 along x instead of 1. Its corner thus meets
  // a plain box up to a distance of 2.414, which lies between the cases at 2.3 and 2.5; two tipped
  // boxes edge to edge meet up to 2.828, between 2.7 and 2.9.
  const Vec3 turned{0, 45, 0};
  // Read as radius, height with caps, and axis. A height of 2 with radius 0.5 leaves a straight
  // part of 1, and two such radii touch up to a distance of 1, hence the cases at 0.99 and 1.01.
  const Vec3 upright{0.5f, 2, 1}, alongX{0.5f, 3, 0}, alongZ{0.5f, 3, 2};
  // Most cases come in pairs on either side of the exact limit. A capsule beside the box's edge at
  // 1.3, 1.3 is 0.3 × 1.414 = 0.424 away, within its radius of 0.5; at 1.4, 1.4 it is 0.566 away
  // and misses.
  struct Case {
    const char* what;
    ShapeSpec a, b;
    bool overlaps;
  } cases[] = {
      {"sphere inside a turned box's corner", {ShapeSpec::Box, {0, 0, 0}, turned}, {ShapeSpec::Sphere, {1.3f, 0, 0}, {}, {0.1f, 0, 0}}, true},
      {"sphere off a turned box's face, inside its world box", {ShapeSpec::Box, {0, 0, 0}, turned}, {ShapeSpec::Sphere, {1.2f, 0, 1.2f}, {}, {0.2f, 0, 0}}, false},
      {"turned box corner into a box", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Box, {2.3f, 0, 0}, turned}, true},
      {"turned box corner short of a box", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Box, {2.5f, 0, 0}, turned}, false},
      {"tipped boxes edge to edge", {ShapeSpec::Box, {0, 0, 0}, {45, 0, 0}}, {ShapeSpec::Box, {0, 2.7f, 0}, {0, 0, 45}}, true},
      {"tipped boxes edge past edge", {ShapeSpec::Box, {0, 0, 0}, {45, 0, 0}}, {ShapeSpec::Box, {0, 2.9f, 0}, {0, 0, 45}}, false},
      {"upright capsules just touching", {ShapeSpec::Capsule, {0, 0, 0}, {}, upright}, {ShapeSpec::Capsule, {0.99f, 0.5f, 0}, {}, upright}, true},
      {"upright capsules just apart", {ShapeSpec::Capsule, {0, 0, 0}, {}, upright}, {ShapeSpec::Capsule, {1.01f, 0.5f, 0}, {}, upright}, false},
      {"crossed capsules, one above the other", {ShapeSpec::Capsule, {0, 0, 0}, {}, alongX}, {ShapeSpec::Capsule, {0, 0.99f, 0}, {}, alongZ}, true},
      {"crossed capsules apart", {ShapeSpec::Capsule, {0, 0, 0}, {}, alongX}, {ShapeSpec::Capsule, {0, 1.01f, 0}, {}, alongZ}, false},
      {"capsule along a box's edge", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {1.3f, 1.3f, 0}, {}, alongZ}, true},
      {"capsule beside a box's edge", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {1.4f, 1.4f, 0}, {}, alongZ}, false},
      {"leaning capsule's end on a box's top", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {0, 2.19f, 0}, {0, 0, 45}, {0.5f, 3, 1}}, true},
      {"leaning capsule's end above a box's top", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {0, 2.23f, 0}, {0, 0, 45}, {0.5f, 3, 1}}, false},
      {"capsule crossing over a box's edge", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {1.3f, 1.3f, 0}, {0, 0, 45}, {0.45f, 3, 1}}, true},
      {"capsule crossing clear of a box's edge", {ShapeSpec::Box, {0, 0, 0}}, {ShapeSpec::Capsule, {1.4f, 1.4f, 0}, {0, 0, 45}, {0.45f, 3, 1}}, false},
      {"sphere on a capsule's cap", {ShapeSpec::Capsule, {0, 0, 0}, {}, upright}, {ShapeSpec::Sphere, {0.3f, 1.4f, 0}, {}, {0.5f, 0, 0}}, true},
      {"scaled spheres within reach", {ShapeSpec::Sphere, {0, 0, 0}, {}, {0.5f, 0, 0}, 2}, {ShapeSpec::Sphere, {0, 0, 1.45f}, {}, {0.5f, 0, 0}}, true},
      {"scaled spheres out of reach", {ShapeSpec::Sphere, {0, 0, 0}, {}, {0.5f, 0, 0}, 2}, {ShapeSpec::Sphere, {0, 0, 1.55f}, {}, {0.5f, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    eng::Engine engine;
    Collider* a = Make(engine, c.a);
    Collider* b = Make(engine, c.b);
    EXPECT_EQ(a->Overlaps(*b), c.overlaps) << c.what;
    // Asked from both sides, since an overlap must not depend on which shape does the asking.
    EXPECT_EQ(b->Overlaps(*a), c.overlaps) << c.what << " (other way)";
  }
}

TEST(PhysicsShapes, RaysFindEachShapesSurface) {
  const Vec3 down{0, -1, 0}, east{1, 0, 0}, north{0, 0, 1};
  // Distances follow from the shapes: the box of edge 2 scaled by 3 has its top at 3, so a ray
  // from 5 travels 2. On the capsule tilted off by 0.05 sideways per unit down, a ray from x 1
  // needs 10 units down to reach x 0.5, a path of 10 × sqrt(1.0025) = 10.0125.
  struct Case {
    const char* what;
    ShapeSpec shape;
    Vec3 origin, dir;
    float length;
    // A ray that starts inside a shape doesn't hit it, so those two cases expect a miss.
    bool hits;
    float distance;
    Vec3 normal;
  } cases[] = {
      {"turned box, square onto a face", {ShapeSpec::Box, {0, 0, 0}, {0, 45, 0}}, {-5, 0, -5}, {1, 0, 1}, 10, true, 7.0710678f - 1, {-0.7071068f, 0, -0.7071068f}},
      {"scaled box, onto its top", {ShapeSpec::Box, {0, 0, 0}, {}, {2, 2, 2}, 3}, {0, 5, 0}, down, 10, true, 2, {0, 1, 0}},
      {"scaled sphere", {ShapeSpec::Sphere, {0, 0, 0}, {}, {0.5f, 0, 0}, 2}, {0, 0, -5}, north, 10, true, 4, {0, 0, -1}},
      {"lying capsule, onto its side", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 3, 0}}, {0.8f, 5, 0}, down, 10, true, 4.5f, {0, 1, 0}},
      {"lying capsule, onto its cap", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 3, 0}}, {-2, 0, 0}, east, 10, true, 0.5f, {-1, 0, 0}},
      {"far along the road, through many buckets", {ShapeSpec::Box, {0, 0, 100}, {}, {1, 1, 1}}, {0, 0, 0}, north, 200, true, 99.5f, {0, 0, -1}},
      {"far along the road, too short", {ShapeSpec::Box, {0, 0, 100}, {}, {1, 1, 1}}, {0, 0, 0}, north, 50, false, 0, {}},
      {"starting inside a box", {ShapeSpec::Box, {0, 0, 0}}, {0, 0.5f, 0}, down, 10, false, 0, {}},
      {"starting inside a capsule", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 3, 0}}, {1, 0, 0}, down, 10, false, 0, {}},
      // Rays all but parallel to a tall capsule's axis, meeting its side far down.
      {"3 degrees off a capsule's axis, onto its side", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 20, 1}}, {1, 9, 0}, {-0.05f, -1, 0}, 20, true, 10.0124922f, east},
      {"half a degree off a capsule's axis, onto its side", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 20, 1}}, {0.6f, 9, 0}, {-0.01f, -1, 0}, 20, true, 10.0005f, east},
      {"a twentieth of a degree off a capsule's axis, onto its side", {ShapeSpec::Capsule, {0, 0, 0}, {}, {0.5f, 20, 1}}, {0.51f, 9, 0}, {-0.001f, -1, 0}, 20, true, 10.000005f, east},
      {"grazing a turned capsule's side", {ShapeSpec::Capsule, {0, 0, 0}, {0, 0, 90}, {0.5f, 20, 1}}, {-9, 0, 0.6f}, {1, 0, -0.01f}, 20, true, 10.0005f, north},
  };
  for (const Case& c : cases) {
    eng::Engine engine;
    Collider* shape = Make(engine, c.shape);
    // Before the first step the collider is new to the module; after it, it sits in the buckets.
    for (int pass = 0; pass < 2; ++pass) {
      RaycastHit hit;
      // The direction is made three times too long on purpose: neither the reach nor the distance
      // may scale with it. The box at 99.5 must stay out of reach of a length of 50, though 150
      // would get there.
      ASSERT_EQ(Physics::Raycast(c.origin, c.dir * 3.f, hit, c.length), c.hits) << c.what << " pass " << pass;
      if (c.hits) {
        EXPECT_EQ(hit.collider, shape) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        // The expected point is worked out from the origin and the unit direction, so it checks
        // the point separately from the distance the hit reports.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0, 1e-4f) << c.what;
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f) << c.what;
      }
      engine.RunFrames(2);
    }
  }
}

// ---- Raycasts through the module ---------------------------------------------------------

class PhysicsRaycast : public PhysicsTest {
 protected:
  // A road slab with its top at y = 0, a crate above it, a person between.
  void SetUp() override {
    // Along the line x = z = 0 the tops lie one above the other: the ground at 0, the person at 1
    // and the crate at 2. A ray from y 5 straight down meets them at 5, 4 and 3.
    ground = Box(Object("Ground", {0, -0.5f, 0}), {10, 1, 10});
    ground->object().SetLayer(Layers::NameToLayer("Ground"));
    // The crate is given no layer of its own, so the masks for Ground and People both pass it by.
    crate = Box(Object("Crate", {0, 1.5f, 0}), {1, 1, 1});
    SceneObject* person = Object("Person", {0, 0.5f, 0});
    person->SetLayer(Layers::NameToLayer("People"));
    personShape = person->AddBehaviour<SphereCollider>();
    personShape->isTrigger = true;
  }
  BoxCollider* ground = nullptr;
  BoxCollider* crate = nullptr;
  SphereCollider* personShape = nullptr;
};

TEST_F(PhysicsRaycast, TheGroundProbeReachesOnlyAsFarAsItsLength) {
  // The other two are switched off so that the slab is all a ray could meet, whatever the mask
  // does.
  personShape->object().SetActive(false);
  crate->object().SetActive(false);
  const int groundMask = Layers::GetMask("Ground");
  struct Case {
    float height, length;
    // The reach is inclusive: a height equal to the length hits. So does a ray that starts right
    // on the surface, with distance 0; only a start within the shape misses.
    bool hits;
  } cases[] = {{0.2f, 0.25f, true}, {0.3f, 0.25f, false}, {0.25f, 0.25f, true}, {0, 0.25f, true}};
  for (const Case& c : cases) {
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast({1, c.height, 1}, {0, -1, 0}, hit, c.length, groundMask), c.hits) << c.height;
    if (c.hits) {
      EXPECT_EQ(hit.object(), &ground->object());
      EXPECT_NEAR(hit.distance, c.height, 1e-5f);
      EXPECT_NEAR(hit.point.y, 0, 1e-5f);
    }
  }
}

TEST_F(PhysicsRaycast, ClosestHitAmongTheLayersInTheMask) {
  engine.RunFrames(1);
  // This int hides the fixture's collider of the same name for the rest of the test, so compare
  // layers here, not colliders.
  const int ground = Layers::GetMask("Ground"), people = Layers::GetMask("People");
  struct Case {
    int mask;
    const char* hitName;  // null: no hit
    float distance;
  } cases[] = {
      {Layers::ALL, "Crate", 3},   {ground, "Ground", 5},  {people, "Person", 4},  // triggers are hit too
      {ground | people, "Person", 4}, {Layers::GetMask("Enemy"), nullptr, 0},
  };
  // With ground and people the crate is nearer but filtered out, so the mask has to be applied
  // before the closest hit is chosen.
  for (const Case& c : cases) {
    RaycastHit hit;
    bool found = Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, c.mask);
    ASSERT_EQ(found, c.hitName != nullptr) << c.mask;
    if (found) {
      EXPECT_EQ(hit.object()->name(), c.hitName);
      EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    }
  }
}

// Of two surfaces at the same distance a ray reports the one made first,
// however the module keeps them.
TEST_F(PhysicsRaycast, OfTwoSurfacesAtTheSameDistanceTheFirstMadeIsHit) {
  // The slabs fill x from -5 to 5 and from 5 to 15; the ray at x 5 falls on their shared edge and
  // is 0.2 from both tops.
  BoxCollider* next = Box(Object("NextSlab", {10, -0.5f, 0}), {10, 1, 10});
  next->object().SetLayer(Layers::NameToLayer("Ground"));
  engine.RunFrames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({5, 0.2f, 0}, {0, -1, 0}, hit, 1, Layers::GetMask("Ground")));
  EXPECT_EQ(hit.collider, ground);
}

TEST_F(PhysicsRaycast, RemovedCollidersAreMissedBeforeTheNextStep) {
  // A step first, so that crate and person are already in the buckets when they are taken away.
  engine.RunFrames(1);
  engine.scene().Destroy(&crate->object());
  personShape->SetEnabled(false);
  // Completes the Destroy without running a physics step, so the ray has to miss the two on the
  // strength of their removal alone.
  engine.scene().FlushDestroyed();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, ground);
}

TEST(PhysicsLayers, TheEngineNamesDefaultAndUIAndAGameNamesTheRest) {
  eng::Engine engine;
  engine.layers().Define(8, "Ground");
  engine.layers().Define(11, "People");
  struct Case {
    const char* name;
    int layer;
  } cases[] = {{"Default", 0}, {"Ground", 8}, {"People", 11}, {"UI", 12}, {"Water", -1}, {"", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
    // An unknown name gives an empty mask. The check for a negative layer also keeps the test from
    // shifting by -1, which is undefined.
    EXPECT_EQ(Layers::GetMask(c.name), c.layer < 0 ? 0 : 1 << c.layer) << c.name;
    if (c.layer >= 0) {
      EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
    }
  }
  // Slot 3 is within range but unnamed and 40 is out of range; both give an empty name.
  EXPECT_EQ(Layers::LayerToName(3), "");
  EXPECT_EQ(Layers::LayerToName(40), "");

  engine.layers().Define(9, "Ground");  // a name moves to its new slot
  EXPECT_EQ(Layers::NameToLayer("Ground"), 9);
  EXPECT_EQ(Layers::LayerToName(8), "");
  // Must stand before the two calls it watches. Each is refused with one report: slot 32 is past
  // the last bit of a 32-bit mask, and a layer can't have an empty name.
  CheckCapture misuse;
  engine.layers().Define(32, "Beyond");
  engine.layers().Define(3, "");
  EXPECT_EQ(misuse.Count(), 2);
  EXPECT_EQ(Layers::NameToLayer("Beyond"), -1);
}

TEST(PhysicsLayers, EachEngineHasItsOwnLayerNames) {
  eng::Engine first;
  first.layers().Define(8, "Ground");
  // Made while the first engine still lives and has named its slot 8: the new one must not take
  // that name over, nor wipe it from the first.
  eng::Engine second;
  EXPECT_EQ(second.layers().NameToLayer("Ground"), -1);
  EXPECT_EQ(first.layers().NameToLayer("Ground"), 8);
}

// ---- Rigid bodies -----------------------------------------------------------------------

TEST(PhysicsBodies, QueuedForcesChangeVelocityOnceAtTheNextStep) {
  struct Case {
    eng::ForceMode mode;
    float mass;
    // By the formulas below, Force is scaled by the step and divided by mass (2 × 0.02 / 4 =
    // 0.01), Acceleration drops the mass, Impulse drops the time (2 / 4 = 0.5), and VelocityChange
    // drops both.
    float change;  // of velocity.y for an upward push of 2
  } cases[] = {
      {eng::ForceMode::Force, 1, 2 * 0.02f},        {eng::ForceMode::Force, 4, 2 * 0.02f / 4},
      {eng::ForceMode::Acceleration, 4, 2 * 0.02f}, {eng::ForceMode::Impulse, 4, 2.f / 4},
      {eng::ForceMode::VelocityChange, 4, 2},
  };
  for (const Case& c : cases) {
    eng::Engine engine;
    SceneObject* o = engine.scene().CreateObject("Body");
    auto* body = o->AddBehaviour<Rigidbody>();
    body->useGravity = false;
    body->mass = c.mass;
    // A step without any force, so that the push is queued on a body already taking part.
    engine.Step(0.02f);
    body->AddForce({0, 2, 0}, c.mode);
    EXPECT_EQ(body->velocity.y, 0) << "queued, not applied at once";
    engine.Step(0.02f);  // exactly one physics step
    EXPECT_NEAR(body->velocity.y, c.change, 1e-6f) << static_cast<int>(c.mode);
    // The position moves by the new velocity within the same step: for Force on mass 1, 0.04 ×
    // 0.02 = 0.0008. Moving before changing the velocity would leave it at 0 here.
    EXPECT_NEAR(o->position().y, c.change * 0.02f, 1e-6f);
    engine.Step(0.02f);
    EXPECT_NEAR(body->velocity.y, c.change, 1e-6f) << "applied once";
  }
}

TEST(PhysicsBodies, GravityPullsFreeBodiesAndLeavesKinematicOnesAlone) {
  eng::Engine engine;
  SceneObject* free = engine.scene().CreateObject("Free");
  auto* falling = free->AddBehaviour<Rigidbody>();
  SceneObject* held = engine.scene().CreateObject("Held");
  auto* kinematic = held->AddBehaviour<Rigidbody>();
  kinematic->isKinematic = true;
  // A kinematic body has to ignore pushes as well as gravity, so its velocity is compared exactly
  // with zero below.
  kinematic->AddForce({0, 5, 0}, eng::ForceMode::VelocityChange);
  engine.Step(0.02f);
  EXPECT_NEAR(falling->velocity.y, -9.81f * 0.02f, 1e-6f);
  // One step gives a velocity of -0.1962 and, from that new velocity, a fall of 0.003924.
  EXPECT_NEAR(free->position().y, -9.81f * 0.02f * 0.02f, 1e-7f);
  EXPECT_EQ(kinematic->velocity, eng::ZERO);
  EXPECT_EQ(held->position(), eng::ZERO);
}

}  // namespace
