#include "game/battle/attack_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace {

constexpr float TOL = 1e-3f;

void ExpectNear(const eng::Vec3& a, const eng::Vec3& b) {
  EXPECT_NEAR(a.x, b.x, TOL);
  EXPECT_NEAR(a.y, b.y, TOL);
  EXPECT_NEAR(a.z, b.z, TOL);
}

class AttackAreaTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  AttackArea* MakeRing(const eng::Vec3& at) {
    auto* boss = engine.scene().CreateObject("Boss");
    boss->SetPosition(at);
    auto* area = boss->AddBehaviour<AttackArea>();
    engine.RunFrames(1);  // the first frame lays out the places
    return area;
  }
};

TEST_F(AttackAreaTest, StepFormulaIsTwiceTheChordAngle) {
  // 2 * asin(0.1) * 360 / pi
  EXPECT_NEAR(AttackArea::CalculateEqualStepRotation(5, 1), 22.9567f, 1e-3f);
}

TEST_F(AttackAreaTest, DefaultRingsStartAtFiveAndOpenTheNextAtFivePointEight) {
  const eng::Vec3 boss{2, 1, 100};
  AttackArea* area = MakeRing(boss);
  EXPECT_EQ(area->count, 100);
  eng::Vec3 first = area->GetPoint();
  ExpectNear(first, boss + eng::Vec3{5, 0, 0});
  eng::Vec3 second = area->GetPoint();
  float a = 22.9567f * 3.1415927f / 180.f;
  ExpectNear(second, boss + eng::Vec3{5 * std::cos(a), 0, -5 * std::sin(a)});  // one step round, toward -z
  for (int i = 3; i <= 8; ++i) area->GetPoint();
  ExpectNear(area->GetPoint(), boss + eng::Vec3{5.8f, 0, 0});  // the ninth
}

TEST_F(AttackAreaTest, LaterRingsHoldTheExpectedNumberOfPlaces) {
  AttackArea* area = MakeRing({0, 0, 0});
  // Count places per radius from the queue.
  std::vector<int> perRing;
  float lastRadius = -1;
  for (int i = 0; i < 100; ++i) {
    eng::Vec3 p = area->GetPoint();
    float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (std::fabs(r - lastRadius) > 1e-3f) {
      perRing.push_back(0);
      lastRadius = r;
    }
    ++perRing.back();
  }
  std::vector<int> expected{8, 10, 11, 12, 13, 15, 16, 15};  // the last ring is cut at the 100th place
  EXPECT_EQ(perRing, expected);
}

// Every ring after the first holds n + 1 places from 0 to 180 degrees,
// whatever n its radius and spacing give: the place at 180 is neither lost
// to rounding nor followed by more past it. The spacing is picked so the
// next ring's step formula gives n and a half places.
TEST_F(AttackAreaTest, EveryRingSizeEndsOnItsPlaceAt180Degrees) {
  AttackArea* area = MakeRing({0, 0, 0});
  std::vector<int> sizes;
  for (int n = 1; n <= 400; ++n) sizes.push_back(n);
  for (int n = 437; n < 10000; n += 37) sizes.push_back(n);
  sizes.push_back(AttackArea::MAX_PLACES_PER_RING);
  for (int n : sizes) {
    SCOPED_TRACE(testing::Message() << "a ring of " << n << " places and one");
    const float r = area->extendRadis + area->extendRadisAdd;
    const float step = 180.f / (static_cast<float>(n) + 0.5f);
    area->dis = 2 * r * std::sin(step * 3.1415927f / 720);
    area->angle = 1000;  // the current ring is full: the next place opens the next one
    area->attackPos.clear();
    area->CreatPos(n + 2);
    auto radius = [](const eng::Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); };
    int onRing = 0;
    while (onRing < static_cast<int>(area->attackPos.size()) && std::fabs(radius(area->attackPos[onRing]) - r) < 1e-3f)
      ++onRing;
    ASSERT_EQ(onRing, n + 1);
    const eng::Vec3 last = area->attackPos[static_cast<size_t>(n)];
    float degrees = std::atan2(-last.z, last.x) * 180 / 3.1415927f;
    if (degrees < -90) degrees += 360;
    ASSERT_NEAR(degrees, 180, 0.01f);
    ASSERT_NEAR(radius(area->attackPos.back()), r + area->extendRadisAdd, 1e-3f) << "the place after opens the next ring";
  }
}

TEST_F(AttackAreaTest, AnEmptyQueueIsRefilledTenAtATimeContinuingThePattern) {
  AttackArea* area = MakeRing({0, 0, 0});
  for (int i = 0; i < 100; ++i) area->GetPoint();
  EXPECT_TRUE(area->attackPos.empty());
  eng::Vec3 p = area->GetPoint();
  EXPECT_EQ(area->attackPos.size(), 9u);
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 10.6f, TOL);  // still the eighth ring
  EXPECT_EQ(area->count, 100);  // refills do not count
}

TEST_F(AttackAreaTest, QueuedPlacesStayWhenTheBossMovesButRefillsUseTheNewPosition) {
  AttackArea* area = MakeRing({0, 0, 0});
  area->object().SetPosition({0, 0, 50});
  ExpectNear(area->GetPoint(), {5, 0, 0});
  for (int i = 1; i < 100; ++i) area->GetPoint();
  EXPECT_NEAR(area->GetPoint().z, 50.f, 11.f);
}

// The marker routine shares the count with the initial fill: it stops once
// the count reaches 100, checked before each wait, so a wait already begun
// still ends in a marker.
TEST_F(AttackAreaTest, TheMarkerRoutineClonesOneMarkerPerWaitWhileTheCountIsBelowAHundred) {
  struct Case {
    const char* name;
    bool beforeFirstFrame;  // started before the initial fill
    int countAtStart;       // for a routine started after it
    int markers;
  };
  const Case cases[] = {
      {"three short of the fill's hundred", false, 97, 3},
      {"after the fill", false, 100, 0},
      {"before the fill: the wait already begun still counts", true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine fresh;
    eng::SceneObject* marker = fresh.scene().CreateTemplate("Marker");
    eng::SceneObject* boss = fresh.scene().CreateObject("Boss");
    auto* area = boss->AddBehaviour<AttackArea>();
    area->perfab = marker;
    if (!c.beforeFirstFrame) {
      fresh.RunFrames(1);
      area->count = c.countAtStart;
    }
    area->CreatPos(0.1f);
    fresh.RunForGameSeconds(1.0);

    int made = 0;
    for (eng::SceneObject* o : fresh.scene().Roots()) {
      if (o->name().find("Marker") == std::string::npos || o->IsTemplate()) continue;
      ++made;
      EXPECT_GE(glm::length(o->position()), area->radis - TOL);  // on a ring round the boss
    }
    EXPECT_EQ(made, c.markers);
    EXPECT_EQ(area->count, c.beforeFirstFrame ? 101 : 100);
  }
}

// Content refuses such rings; the ring itself must still hand out places
// without turning an endless count into an int.
TEST_F(AttackAreaTest, ARingWidenedPastTheFloatRangeStillCountsItsPlaces) {
  auto* boss = engine.scene().CreateObject("Boss");
  auto* area = boss->AddBehaviour<AttackArea>();
  area->extendRadisAdd = 3e38f;
  engine.RunFrames(1);  // the first fill opens the second ring, 3e38 wide: its step rounds to nothing
  EXPECT_GT(area->angleStep, 0.f);
  EXPECT_LE(area->angleStep, 180.f);
}

}  // namespace
