/*
 * Checks how the battle's registry keeps its people in one stack per colour. AddPeople pushes to
 * the back, RemoveTopPeople pops from there, and RemoveAll empties both stacks while the camera
 * and the kill count stay. The tests call the manager directly and run no frames.
 */
#include "game/battle/people_manager.h"

#include <gtest/gtest.h>

#include "game/battle/boss.h"
#include "game/crowd/people_item.h"
#include "platform/core/engine.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  PeopleManager* pm = nullptr;
  void SetUp() override { pm = engine.scene().CreateObject("PeopleManager")->AddBehaviour<PeopleManager>(); }
  // People are made as templates and never put into the scene, so a test sees only the manager's
  // own bookkeeping.
  PeopleItem* Person(const char* name) {
    return engine.scene().CreateTemplate(name)->AddBehaviour<PeopleItem>();
  }
};

TEST_F(RegistryTest, StacksPutTheLastHandedOverOnTop) {
  PeopleItem *a = Person("A"), *b = Person("B"), *c = Person("C");
  pm->AddPeople(a, ColorType::Blue);
  pm->AddPeople(b, ColorType::Blue);
  pm->AddPeople(c, ColorType::Blue);
  ASSERT_EQ(pm->bluePeoples.size(), 3u);
  EXPECT_EQ(pm->bluePeoples.back().Get(), c);
  EXPECT_TRUE(pm->redPeoples.empty());
}

TEST_F(RegistryTest, RemoveTopPeoplePopsOnlyTheNamedColour) {
  pm->AddPeople(Person("R"), ColorType::Red);
  pm->AddPeople(Person("B"), ColorType::Blue);
  pm->RemoveTopPeople(ColorType::Red);
  EXPECT_TRUE(pm->redPeoples.empty());
  EXPECT_EQ(pm->bluePeoples.size(), 1u);
  // Zero stands for neither colour here; it must not fall through to the blue stack, which still
  // holds one person.
  pm->RemoveTopPeople(static_cast<ColorType>(0));
  EXPECT_EQ(pm->bluePeoples.size(), 1u);
}

TEST_F(RegistryTest, RemoveAllForgetsPeopleAndBossesButKeepsTheRest) {
  auto* cam = engine.scene().CreateObject("Camera")->AddBehaviour<eng::Camera>();
  pm->SetCamera(cam);
  pm->AddPeople(Person("R"), ColorType::Red);
  pm->AddPeople(Person("B"), ColorType::Blue);
  // A count other than zero is needed here, or a reset by RemoveAll would go unnoticed.
  pm->killNum = 1;
  const auto* blueStack = &pm->bluePeoples;
  pm->RemoveAll();
  EXPECT_TRUE(pm->bluePeoples.empty());
  EXPECT_TRUE(pm->redPeoples.empty());
  EXPECT_EQ(&pm->bluePeoples, blueStack);  // cleared in place, never replaced
  EXPECT_FALSE(pm->blueBoss);
  EXPECT_FALSE(pm->redBoss);
  EXPECT_EQ(pm->mainCamera.Get(), cam);
  EXPECT_EQ(pm->killNum, 1);
}

TEST_F(RegistryTest, UnknownColoursAreIgnored) {
  pm->AddPeople(Person("X"), static_cast<ColorType>(0));
  EXPECT_TRUE(pm->bluePeoples.empty());
  EXPECT_TRUE(pm->redPeoples.empty());
}

}  // namespace
