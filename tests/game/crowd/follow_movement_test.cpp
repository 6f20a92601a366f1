/*
 * Exercises a chain of points that trails an anchor, and the items that tie people to its rows.
 * Points are copied from a template child during the formation's first frame, so a test sets its
 * fields before that frame and reads the point list after it. The copies live in a group at the
 * scene root, where they ease toward their places frame by frame instead of moving rigidly with
 * the anchor. Changes in count grow or cut the list at its tail, and object references show which
 * points survived.
 */
#include "game/crowd/follow_movement.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/crowd/follow_movement_mulit.h"
#include "game/crowd/people_item.h"
#include "platform/core/engine.h"

namespace {

// The default tolerance suits results of a single step; chains that have eased for hundreds of
// frames are compared with a wider one.
void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Sees the formation between its first-frame step and its first frame step.
struct FirstFrameProbe : eng::BehaviourOf<FirstFrameProbe> {
  eng::Ref<FollowMovement> formation;
  std::vector<eng::Vec3> scales;
  // Relies on the formation having made its points already, so the probe has to be created after
  // it. Frame stepping rescales the points later, which is why the template's scale is captured
  // here.
  void Start() override {
    for (const eng::ObjectRef& p : formation->childList) scales.push_back(p->localScale());
  }
};

// An anchor facing down the road with a template point child, as the rider carries.
struct Formation : ::testing::Test {
  eng::Engine engine;
  eng::SceneObject* anchor = nullptr;
  FollowMovement* formation = nullptr;

  // Count and scale are set after the behaviour is added but before a frame runs, in time for the
  // first points. A repeated call leaves the earlier formation in the scene and moves the
  // fixture's pointers to the new one.
  FollowMovement* Make(int count, float scaleDecrease = 1.0f) {
    anchor = engine.scene().CreateObject("Formation");
    eng::SceneObject* child = engine.scene().CreateObject("Point", anchor);
    child->SetLocalScale(eng::Vec3{0.7f});
    formation = anchor->AddBehaviour<FollowMovement>();
    formation->childObject = child;
    formation->count = count;
    formation->scaleDecrease = scaleDecrease;
    return formation;
  }

  // Returns the first live match by name, so it identifies a formation's group only while a single
  // formation exists. Groups already marked for destruction are skipped, and nullptr means none
  // was found.
  eng::SceneObject* Group() {
    for (eng::SceneObject* o : engine.scene().Roots())
      if (o->name() == "Follow Child Group" && !o->IsDestroying()) return o;
    return nullptr;
  }

  // Calling LateUpdate by hand makes the list take its new size before returning, so a new point
  // can be examined before a full frame rescales it. Points cut from the list still need a frame
  // for their destruction to go through.
  void SetCount(int count) {
    formation->count = count;
    formation->LateUpdate();
  }
};

TEST_F(Formation, CountOneMakesOnePointWithTheTemplatesScaleAtTheRoot) {
  Make(1);
  auto* probe = engine.scene().CreateObject("Probe")->AddBehaviour<FirstFrameProbe>();
  probe->formation = formation;
  engine.RunFrames(1);
  ASSERT_EQ(probe->scales.size(), 1u);
  EXPECT_EQ(probe->scales[0], eng::Vec3{0.7f});
  ASSERT_NE(Group(), nullptr);
  // Having no parent keeps the points from being carried along when the anchor moves; they have to
  // trail it by their own steps.
  EXPECT_EQ(Group()->parent(), nullptr);
  EXPECT_EQ(Group()->childCount(), 1);
  EXPECT_EQ(formation->currChildCount, 1);
  EXPECT_FALSE(formation->childObject->activeSelf());
  EXPECT_TRUE(formation->childList[0]->activeSelf());
}

TEST_F(Formation, ANewPointStartsAtTheTailWithTheFarEndScale) {
  Make(1, 0.5f);
  engine.RunFrames(30);
  const eng::Vec3 tail = formation->childList[0]->position();
  SetCount(2);
  ASSERT_EQ(formation->childList.size(), 2u);
  EXPECT_EQ(formation->childList[1]->position(), tail);
  EXPECT_EQ(formation->childList[1]->localScale(), eng::Vec3{0.5f});
  engine.RunFrames(1);
  // The expected scales fit 1 + (scaleDecrease - 1) * i / count. With 0.5 and two points, point 0
  // gets 1.0 and point 1 gets 1 - 0.5 * 1 / 2 = 0.75, so the far-end scale of 0.5 is just where a
  // new point starts.
  EXPECT_EQ(formation->childList[0]->localScale(), eng::Vec3{1.0f});
  EXPECT_EQ(formation->childList[1]->localScale(), eng::Vec3{0.75f});
}

TEST_F(Formation, AddPointGrowsAtOnce) {
  Make(1);
  engine.RunFrames(1);
  formation->AddPoint();
  EXPECT_EQ(formation->count, 2);
  EXPECT_EQ(formation->childList.size(), 2u);
}

// An index past the end, such as 7 with three points, yields the last point, but a negative one
// yields nullptr, which a caller has to expect.
TEST_F(Formation, PointLookupClampsToTheWantedCount) {
  Make(3);
  engine.RunFrames(1);
  EXPECT_EQ(formation->GetFollowPointByIndex(7), formation->childList[2].Get());
  EXPECT_EQ(formation->GetFollowPointByIndex(0), formation->childList[0].Get());
  EXPECT_EQ(formation->GetFollowPointByIndex(-1), nullptr);
}

TEST_F(Formation, LoweringTheCountDestroysFromTheTail) {
  Make(5);
  engine.RunFrames(1);
  const std::vector<eng::ObjectRef> before = formation->childList;
  SetCount(2);
  engine.RunFrames(1);
  ASSERT_EQ(formation->childList.size(), 2u);
  // A reference turns false once its object is destroyed, so this shows that the first two objects
  // themselves survived, not merely that two points remain.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(static_cast<bool>(before[i]), i < 2) << i;
  EXPECT_EQ(formation->currChildCount, 2);
  SetCount(0);
  engine.RunFrames(1);
  EXPECT_TRUE(formation->childList.empty());
  EXPECT_FALSE(before[0]);
  EXPECT_FALSE(before[1]);
}

// A request for 3 or 4 against three points is refused whole rather than trimmed to leave one.
// Emptying the chain goes through a count of zero instead.
TEST_F(Formation, DestroyChildNeverTakesTheLastPoint) {
  Make(3);
  engine.RunFrames(1);
  for (int n : {3, 4}) {
    formation->DestroyChild(n);
    EXPECT_EQ(formation->childList.size(), 3u) << n;
  }
}

TEST_F(Formation, PointsEaseByFrameTimeTimesFollowSpeedClampedToOne) {
  struct Case {
    float frameTime;
    float share;
  };
  // The shares match a follow speed of 10: 1/60 s gives 1/6, 0.1 s gives exactly 1, and 0.25 s
  // would give 2.5 and is held at 1 so the point cannot overshoot. In the first case the point
  // goes from (6, 0, 0) to (5, 0, -1/6).
  for (const Case c : {Case{1.f / 60.f, 1.f / 6.f}, Case{0.1f, 1.f}, Case{0.25f, 1.f}}) {
    Make(1);
    engine.Step(c.frameTime);
    eng::SceneObject* point = formation->childList[0].Get();
    point->SetPosition({6, 0, 0});
    engine.Step(c.frameTime);
    // The goal is one unit behind the anchor at the origin.
    const eng::Vec3 goal{0, 0, -1};
    ExpectNear(point->position(), eng::Vec3{6, 0, 0} + (goal - eng::Vec3{6, 0, 0}) * c.share);
  }
}

TEST_F(Formation, AStillAnchorLeavesAStraightTailTurnedLikeIt) {
  Make(3);
  anchor->SetPosition({2, 0, 5});
  anchor->SetEulerAngles({0, 90, 0});
  formation->distance = 1.5f;
  engine.RunFrames(600);
  for (size_t i = 0; i < 3; ++i) {
    eng::SceneObject* p = formation->childList[i].Get();
    // A yaw of 90 degrees faces the anchor along +x, so the tail runs toward -x at 0.5, -1 and
    // -2.5.
    ExpectNear(p->position(), {2 - 1.5f * static_cast<float>(i + 1), 0, 5}, 1e-3f);
    ExpectNear(p->forward(), eng::RIGHT, 1e-3f);
  }
}

// A chain that has come to rest writes nothing more, frame after frame,
// and every change that moves it sets it going again.
TEST_F(Formation, AChainAtRestStaysPutAndFollowsEveryChangeThatMovesIt) {
  struct Case {
    const char* what;
    std::function<void(Formation&)> change;
    size_t first;  // the first point the change sets going
  };
  const Case cases[] = {
      {"the anchor moves", [](Formation& f) { f.anchor->SetPosition({2, 0, 9}); }, 0},
      {"the anchor turns", [](Formation& f) { f.anchor->SetEulerAngles({0, 45, 0}); }, 0},
      {"a point is moved from outside", [](Formation& f) { f.formation->childList[1]->SetPosition({0, 0, 0}); }, 1},
      {"the spacing changes", [](Formation& f) { f.formation->distance = 2; }, 0},
  };
  Make(3);
  // The placement serials stand in for writes to the points: if they are unchanged after ten
  // frames, the resting chain was not placed again.
  auto serials = [this] {
    std::vector<uint32_t> out;
    for (const eng::ObjectRef& p : formation->childList) out.push_back(p->placementSerial());
    return out;
  };
  // The cases run on one chain and build on each other's changes, so the long run at the top lets
  // it settle again before the next change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.RunFrames(600);
    const std::vector<uint32_t> still = serials();
    engine.RunFrames(10);
    ASSERT_EQ(serials(), still) << "the chain came to rest";
    c.change(*this);
    // Taken after the change, so that a case which moves a point itself does not pass on its own
    // write; what counts is the formation's reaction in the next frame.
    const std::vector<uint32_t> before = serials();
    engine.RunFrames(1);
    const std::vector<uint32_t> after = serials();
    for (size_t i = c.first; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << "point " << i;
  }
  // At its new rest the chain stands as the last change has it.
  engine.RunFrames(600);
  // The anchor's last position, its 45 degree turn and the spacing of 2 must all show, putting the
  // points 2, 4 and 6 units behind it; point 0 comes to about (0.586, 0, 7.586). The point moved
  // from outside has to be back in line too.
  for (size_t i = 0; i < 3; ++i) {
    const eng::Vec3 back = anchor->forward() * (2.f * static_cast<float>(i + 1));
    ExpectNear(formation->childList[i]->position(), anchor->position() - back, 1e-3f);
  }
}

TEST_F(Formation, DestroyingTheFormationTakesItsGroupAlong) {
  Make(2);
  engine.RunFrames(1);
  // The group is not a child of the anchor, so destroying the anchor does not reach it through the
  // hierarchy and the formation has to take it down. References are kept because they can be
  // tested after the objects are gone.
  const eng::ObjectRef group = Group();
  const eng::ObjectRef point = formation->childList[0];
  engine.scene().Destroy(anchor);
  engine.RunFrames(1);
  EXPECT_FALSE(group);
  EXPECT_FALSE(point);
}

TEST_F(Formation, AMoveItemBindsItsPersonToARowAtItsOffset) {
  Make(2);
  engine.RunFrames(1);
  eng::SceneObject* body = engine.scene().CreateObject("Person");
  auto* person = body->AddBehaviour<PeopleItem>();
  // The slot is handed no person, so it has to find the one on its own object. The frame that
  // follows lets both behaviours start before Init is called.
  auto* slot = body->AddBehaviour<FollowMoveItem>();
  engine.RunFrames(1);
  slot->Init(formation, -0.4f);
  // Choosing the row is what binds the person: its target becomes that row's point and its status
  // Follow. Row 1 is the second point, and the offset of -0.4 shifts the place to stand along x.
  slot->UpdateIndex(1);
  EXPECT_EQ(slot->followTran.Get(), formation->childList[1].Get());
  EXPECT_EQ(person->target.Get(), formation->childList[1].Get());
  EXPECT_EQ(person->_curStatus, PeopleItem::PeopleStatus::Follow);
  EXPECT_FLOAT_EQ(person->offsetX, -0.4f);
  ExpectNear(slot->GetFollowTargetPos(), formation->childList[1]->position() + eng::Vec3{-0.4f, 0, 0});
}

TEST(FollowMovementMulit, TroopIndexWrapsAfterTheLastRow) {
  eng::Engine engine;
  auto* multi = engine.scene().CreateObject("Multi")->AddBehaviour<FollowMovementMulit>();
  // The two entries are left as resize makes them, since wrapping depends on their number: the
  // index goes from 0 to 1 and back to 0.
  multi->troops.resize(2);
  multi->UpdateIndex();
  EXPECT_EQ(multi->troopIndex, 1);
  multi->UpdateIndex();
  EXPECT_EQ(multi->troopIndex, 0);
}

}  // namespace
