/*
 * Runs people in a real engine and checks where they walk, how they turn, which pose they show and
 * how they die. The shared fixture builds a person with a body below it and runs one frame, so
 * that a test begins with a person already scaled and idle. Each test then gives an order, lets
 * frames or game seconds pass and reads back the transform, the animator or the person's own
 * fields. The tests on dying add an effect template to the people manager and look for the clones
 * a death leaves in the scene.
 */
#include "game/crowd/people_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/battle/people_manager.h"
#include "game/presentation/effect_item.h"
#include "game/presentation/material_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

namespace {

void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One person standing at the origin facing down the road, past its first frame.
struct Follower : ::testing::Test {
  eng::Engine engine;
  eng::MaterialPtr redBody = std::make_shared<eng::Material>();
  PeopleItem* person = nullptr;
  eng::Animator* animator = nullptr;

  Follower() {
    redBody->color = {0.9f, 0.1f, 0.1f, 1};
    auto* catalogue = engine.scene().CreateObject("Materials")->AddBehaviour<MaterialSource>();
    // Both names map to the same material, so a lookup under either of them yields the body's red.
    catalogue->materialItems = {{"humanred", redBody}, {"humanblue", redBody}};
    person = MakePerson({0, 0, 0});
    animator = person->object().GetBehaviourInChildren<eng::Animator>();
    engine.RunFrames(1);
  }

  // The person returned has not had its first frame yet: a test that makes more people runs one
  // frame before it gives them orders. The animator and the renderer sit on the child, not on the
  // root that carries the person.
  PeopleItem* MakePerson(const eng::Vec3& at) {
    eng::SceneObject* root = engine.scene().CreateObject("Person");
    root->SetPosition(at);
    eng::SceneObject* body = engine.scene().CreateObject("Body", root);
    body->AddBehaviour<eng::Animator>();
    body->AddBehaviour<eng::SkinnedMeshRenderer>()->SetSharedMaterial(redBody);
    return root->AddBehaviour<PeopleItem>();
  }

  eng::SceneObject* Point(const eng::Vec3& at) {
    eng::SceneObject* p = engine.scene().CreateObject("Point");
    p->SetPosition(at);
    return p;
  }

  bool Walking() const { return animator->GetBool(eng::Animator::StringToHash("IsWalk")); }
  bool Attacking() const { return animator->GetBool(eng::Animator::StringToHash("IsAttack")); }
  int Dies() const { return animator->TriggerCount(eng::Animator::StringToHash("Die")); }
};

TEST_F(Follower, FirstFrameShrinksToHalfAndStandsIdle) {
  EXPECT_EQ(person->object().localScale(), eng::Vec3{0.5f});
  EXPECT_TRUE(person->object().CompareTag("People"));
  EXPECT_FALSE(Walking());
  EXPECT_FALSE(Attacking());
}

// A frame of 1/60 s times the follow rate of 20 gives a share of 1/3. The gap (3, 2, 0) loses its
// height and becomes (3, 0, 0), so the step is 1. The facing blends in the same gap at full
// length: (0, 0, 1) x 2/3 + (3, 0, 0) x 1/3 = (1, 0, 2/3), normalised afterwards.
TEST_F(Follower, ClosesAThirdOfTheHorizontalGapAndTurnsAThirdPerFrame) {
  // The point is higher up: the person keeps its own height.
  person->FollowTarget(Point({3, 2, 0}));
  EXPECT_TRUE(Walking());
  engine.RunFrames(1);
  ExpectNear(person->object().position(), {1, 0, 0});
  ExpectNear(person->object().forward(), eng::Normalized({1, 0, 2.f / 3.f}));
}

// The height of 1 comes from the person, so the goal is (0.6, 1, 6) and not the point itself. The
// follower rests once it is within 0.01 of that goal, and the tolerance of 0.02 leaves room for
// the remainder.
TEST_F(Follower, FollowsItsPointShiftedByItsSidewaysOffset) {
  person->object().SetPosition({0, 1, 0});
  person->FollowTarget(Point({0, 0, 6}), 0.6f);
  EXPECT_FLOAT_EQ(person->offsetY, 1);
  engine.RunFrames(120);
  ExpectNear(person->object().position(), {0.6f, 1, 6}, 0.02f);
}

// The gap of 0.009 is just under the limit. A single follow step would already move the person by
// 0.003, far more than the tolerance of 1e-6.
TEST_F(Follower, WithinOneHundredthOfItsGoalNeitherTurnsNorMoves) {
  person->FollowTarget(Point({0.009f, 0, 0}));
  engine.RunFrames(1);
  ExpectNear(person->object().position(), {0, 0, 0}, 1e-6f);
  ExpectNear(person->object().forward(), eng::FORWARD, 1e-6f);
}

// A follower on its goal is passed by while nothing around it changes:
// whatever moves its goal or itself must set it walking again.
TEST_F(Follower, AFollowerOnItsGoalWalksAgainWhenItsGoalOrItMoves) {
  struct Case {
    const char* what;
    std::function<void(Follower&, eng::SceneObject* point, eng::SceneObject* holder)> change;
    eng::Vec3 after;  // where one frame of walking takes it
  };
  const Case cases[] = {
      {"its point moves", [](Follower&, eng::SceneObject* p, eng::SceneObject*) { p->SetPosition({3, 0, 0}); },
       {1, 0, 0}},
      {"what holds its point moves",
       [](Follower&, eng::SceneObject*, eng::SceneObject* h) { h->SetPosition({0, 0, 3}); }, {0, 0, 1}},
      {"it is moved", [](Follower& f, eng::SceneObject*, eng::SceneObject*) {
         f.person->object().SetPosition({0, 0, -3});
       }, {0, 0, -2}},
      {"it is told another offset", [](Follower& f, eng::SceneObject* p, eng::SceneObject*) {
         f.person->FollowTarget(p, -3);
       }, {-1, 0, 0}},
      {"its offset is written", [](Follower& f, eng::SceneObject*, eng::SceneObject*) { f.person->offsetX = 3; },
       {1, 0, 0}},
      {"it follows another point", [](Follower& f, eng::SceneObject*, eng::SceneObject*) {
         f.person->FollowTarget(f.Point({0, 0, 6}));
       }, {0, 0, 2}},
  };
  // Each round puts the person 0.005 from a new point, inside the rest distance of 0.01, and three
  // frames show that it stays put. After the change one frame covers a third of the new gap: moved
  // to z = -3 with its goal still at 0, it ends at -2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    person->object().SetPosition({0, 0, 0});
    eng::SceneObject* holder = engine.scene().CreateObject("Holder");
    eng::SceneObject* point = engine.scene().CreateObject("Point", holder);
    point->SetLocalPosition({0.005f, 0, 0});
    person->FollowTarget(point);
    engine.RunFrames(3);
    ExpectNear(person->object().position(), {0, 0, 0}, 1e-6f);
    c.change(*this, point, holder);
    engine.RunFrames(1);
    ExpectNear(person->object().position(), c.after, 0.005f);  // give or take a third of the point's offset
  }
}

TEST_F(Follower, AWaypointCountsAsReachedFromOneUnitAway) {
  struct Case {
    float distance;
    bool reached;
  };
  // attakPos holds the waypoint being walked to, so a switch to the second one means the first was
  // reached. From 1.01 a step of 1/3 ends about 0.68 away, yet the first waypoint is kept: the
  // distance is judged before the step.
  for (const Case c : {Case{1.0f, true}, Case{1.01f, false}}) {
    PeopleItem* walker = MakePerson({0, 0, 0});
    engine.RunFrames(1);
    walker->AttackBoss({0, 0, c.distance}, {10, 0, 0}, nullptr);
    engine.RunFrames(1);
    EXPECT_EQ(walker->attakPos == eng::Vec3(10, 0, 0), c.reached) << c.distance;
  }
}

TEST_F(Follower, WalksBothWaypointsThenStandsInTheAttackPose) {
  eng::SceneObject* boss = Point({0, 0, 30});
  person->AttackBoss({0, 0, 5}, {-5, 0, 10}, nullptr);
  person->target = boss;
  bool passedFirst = false;
  for (int frame = 0; frame < 300 && person->_isMove; ++frame) {
    engine.RunFrames(1);
    if (person->attakPos == eng::Vec3(-5, 0, 10)) passedFirst = true;
    if (passedFirst && person->_isMove) {
      EXPECT_TRUE(Walking()) << "no stop between the waypoints";
    }
  }
  EXPECT_TRUE(passedFirst);
  EXPECT_FALSE(person->_isMove);
  EXPECT_FALSE(Walking());
  EXPECT_TRUE(Attacking());
  EXPECT_EQ(person->_curStatus, PeopleItem::PeopleStatus::Attack);
  EXPECT_LE(eng::Magnitude(eng::Horizontal(person->object().position() - eng::Vec3(-5, 0, 10))), 1.0f);
  const eng::Vec3 standing = person->object().position();
  engine.RunFrames(10);
  EXPECT_EQ(person->object().position(), standing);
}

// The runner accepts frames of up to 0.5 s. A step of 20 units a second
// then outgrows the one-unit arrival circle, and the follow share (frame
// time x 20) passes 1: people must still land where they are going.
TEST_F(Follower, ReachesItsPlacesAtEveryFrameTimeTheRunnerAccepts) {
  // At 0.5 s a step is 10 units and the plain follow share is 10. Without a limit the walker could
  // leap over the arrival circle, and the follower would land nine gaps beyond its point, farther
  // off with each frame. Four game seconds allow 80 units of walking for a route of about 21.
  for (float dt : {1.f / 60.f, 0.05f, 0.1f, 0.15f, 0.3f, 0.5f}) {
    SCOPED_TRACE(dt);
    engine.SetFixedFrameTime(1.f / 60.f);
    PeopleItem* walker = MakePerson({0, 0, 0});
    PeopleItem* follower = MakePerson({0, 0, 0});
    engine.RunFrames(1);
    walker->AttackBoss({0, 0, 10}, {5, 0, 20}, nullptr);
    eng::SceneObject* point = Point({3, 0, 3});
    follower->FollowTarget(point);

    engine.SetFixedFrameTime(dt);
    engine.RunForGameSeconds(4);
    EXPECT_FALSE(walker->_isMove) << "the walk ended";
    EXPECT_LE(eng::Magnitude(eng::Horizontal(walker->object().position() - eng::Vec3(5, 0, 20))), 1.0f);
    EXPECT_LT(eng::Magnitude(eng::Horizontal(follower->object().position() - point->position())), 0.01f);
  }
}

struct Killing : Follower {
  eng::SceneObject* effect = nullptr;

  Killing() {
    effect = engine.scene().CreateTemplate("DieEffect");
    effect->SetLocalScale({2, 2, 2});
    effect->AddBehaviour<eng::ParticleSystem>();
    engine.scene().CreateTemplate("Sparks", effect)->AddBehaviour<eng::ParticleSystem>();
    engine.scene().CreateTemplate("Ring", effect)->AddBehaviour<eng::MeshRenderer>();
    effect->AddBehaviour<EffectItem>();
    PeopleManager::Instance()->dieEffect = effect;
  }

  // Matches part of the name, since a clone need not be called exactly like its template. Looking
  // at roots alone keeps an effect's children out of the count.
  std::vector<eng::SceneObject*> Effects() {
    std::vector<eng::SceneObject*> found;
    for (eng::SceneObject* o : engine.scene().Roots())
      if (o->name().find("DieEffect") != std::string::npos && !o->IsTemplate()) found.push_back(o);
    return found;
  }
};

TEST_F(Killing, DiesOnceLeavingOneEffectInItsBodyColour) {
  person->object().SetPosition({1, 2, 3});
  // This reference turns false once its object is destroyed. Destruction takes effect at the end
  // of a frame, so a frame has to run before the last check can prove anything.
  const eng::ObjectRef body = &person->object();
  person->OnKill();
  person->OnKill();
  auto effects = Effects();
  ASSERT_EQ(effects.size(), 1u);
  ExpectNear(effects[0]->position(), {1, 2.02f, 3});
  EXPECT_EQ(effects[0]->GetBehaviour<eng::ParticleSystem>()->startColor, redBody->color);
  EXPECT_FALSE(person->object().activeSelf());
  engine.RunFrames(1);
  EXPECT_TRUE(body) << "switched off, never destroyed";
}

TEST_F(Killing, TheEffectIsScaledByThePersonsScale) {
  person->OnKill();
  ASSERT_EQ(Effects().size(), 1u);
  EXPECT_EQ(Effects()[0]->localScale(), eng::Vec3{1.0f});  // template 2, person 0.5
}

// The two waits, 0.4 s and then 0.6 s in total, enclose the delay of 0.5 s. The logged flag is the
// one from before the kill, which is why it reads False although the person ends up dead.
TEST_F(Killing, DelayedKillReportsThenKillsAfterItsTime) {
  eng::LogCapture log;
  int called = 0;
  person->DelayedKill(0.5f, [&] { ++called; });
  engine.RunForGameSeconds(0.4);
  EXPECT_FALSE(person->_isDie);
  engine.RunForGameSeconds(0.2);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(log.Contains("False--->"));
  EXPECT_TRUE(person->_isDie);
  EXPECT_EQ(Effects().size(), 1u);
}

// What counts is whether the person is alive when the delay is ordered, not when it ends. The late
// kill finds the person already dead and adds no second effect.
TEST_F(Killing, ADelayedKillStillReportsAPersonThatDiedMeanwhile) {
  eng::LogCapture log;
  int called = 0;
  person->DelayedKill(0.5f, [&] { ++called; });
  person->OnKill();
  engine.RunForGameSeconds(0.6);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(log.Contains("True--->"));
  EXPECT_EQ(Effects().size(), 1u);

  person->DelayedKill(0.1f, [&] { ++called; });  // already dead: nothing
  engine.RunForGameSeconds(0.2);
  EXPECT_EQ(called, 1);
}

TEST_F(Follower, AnimatorOrdersNeedAPickedLivingPerson) {
  person->ExecuteOrderAnimator(0);
  EXPECT_EQ(Dies(), 0);
  person->PickUp();
  person->ExecuteOrderAnimator(1);
  EXPECT_TRUE(Attacking());
  person->ExecuteOrderAnimator(0);
  EXPECT_EQ(Dies(), 1);
}

TEST_F(Follower, MoveXStopProbesOnlyToTheLeft) {
  eng::SceneObject* wall = engine.scene().CreateObject("Wall");
  wall->AddBehaviour<eng::BoxCollider>()->size = {0.1f, 1, 1};
  struct Case {
    float wallX;  // centre of a wall 0.1 thick
    float step;
    float expected;
  };
  const Case cases[] = {
      {-0.15f, -1.0f, 0.0f},  // near face 0.1 to the left
      {-0.5f, -1.0f, -1.0f},  // beyond the probe
      {0.15f, 1.0f, 1.0f},    // the right side is never probed
  };
  // A wall on the left has its near face at wallX + 0.05. For -0.15 that is -0.1 and the step is
  // cut to 0; for -0.5 it is -0.45 and the step stays whole, so the probe ends somewhere between
  // the two.
  for (const Case& c : cases) {
    wall->SetPosition({c.wallX, 0.2f, 0});
    EXPECT_FLOAT_EQ(person->MoveXStop(c.step), c.expected) << c.wallX;
  }
}

}  // namespace
