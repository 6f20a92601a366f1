/*
 * Feeds arrivals straight into an attack point's OnTriggerEnter, with no physics step, to pin down
 * who sets it off and how often. The fixture puts the point and its box into the scene, and
 * Arrival builds whatever enters, with a chosen tag and optionally a RotateSkids. The results are
 * read from three places: the fired counter behind onTirggerDo, the point's isAttack flag and the
 * arrival's isMove flag.
 */
#include "game/battle/attack_point.h"

#include <gtest/gtest.h>

#include <string>

#include "game/battle/people_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"

namespace {

struct AttackPointTest : ::testing::Test {
  eng::Engine engine;
  AttackPoint* point = nullptr;
  eng::BoxCollider* volume = nullptr;
  int fired = 0;

  AttackPointTest() {
    eng::SceneObject* o = engine.scene().CreateTemplate("AttackPoint");
    volume = o->AddBehaviour<eng::BoxCollider>();
    point = o->AddBehaviour<AttackPoint>();
    engine.scene().AddToScene(o);
    // By the time it has joined the scene, the point carries a callback from the battle. Assigning
    // after AddToScene replaces that one, so a trigger raises the counter instead of starting a
    // fight.
    point->onTirggerDo = [this] { ++fired; };
  }

  // Something entering the trigger: a rider (with its controller) or anything else.
  eng::Collider& Arrival(const std::string& tag, bool withController, RotateSkids** controller = nullptr) {
    eng::SceneObject* o = engine.scene().CreateObject(tag);
    o->SetTag(tag);
    if (withController) {
      auto* skids = o->AddBehaviour<RotateSkids>();
      // Starts out moving, so a false value later can only come from the trigger stopping the
      // rider.
      skids->isMove = true;
      if (controller) *controller = skids;
    }
    return *o->AddBehaviour<eng::BoxCollider>();
  }
};

TEST_F(AttackPointTest, RegistersWithTheBattleAndBecomesATrigger) {
  EXPECT_EQ(PeopleManager::Instance()->attackPoint.Get(), point);
  EXPECT_TRUE(volume->isTrigger);
  EXPECT_FALSE(point->isAttack);
}

TEST_F(AttackPointTest, FiresOnceAndOnlyForTheRider) {
  // This arrival has a controller but the wrong tag, and the next has neither, so a controller
  // alone is not enough to fire.
  point->OnTriggerEnter(Arrival("People", true));
  point->OnTriggerEnter(Arrival("Untagged", false));
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(point->isAttack);

  RotateSkids* rider = nullptr;
  eng::Collider& riderShape = Arrival("Player", true, &rider);
  point->OnTriggerEnter(riderShape);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(point->isAttack);
  EXPECT_FALSE(rider->isMove);

  // Set moving again before the second entry: isMove staying true shows that a used point skips
  // the stop as well as the callback.
  rider->isMove = true;
  point->OnTriggerEnter(riderShape);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(rider->isMove);
}

TEST_F(AttackPointTest, WithoutACallbackTheRiderIsStillStopped) {
  point->onTirggerDo = nullptr;
  RotateSkids* rider = nullptr;
  point->OnTriggerEnter(Arrival("Player", true, &rider));
  EXPECT_FALSE(rider->isMove);
  EXPECT_TRUE(point->isAttack);
}

TEST_F(AttackPointTest, APlayerTaggedObjectWithoutAControllerDoesNotCount) {
  // A rejected arrival must leave isAttack false, or the point would count as used and ignore the
  // real rider below.
  point->OnTriggerEnter(Arrival("Player", false));
  EXPECT_FALSE(point->isAttack);
  EXPECT_EQ(fired, 0);
  point->OnTriggerEnter(Arrival("Player", true));
  EXPECT_EQ(fired, 1);
}

TEST_F(AttackPointTest, TheAimCameraIsTheCamerasObject) {
  EXPECT_EQ(point->GetCameraTran(), nullptr);
  eng::SceneObject* aim = engine.scene().CreateObject("Aim");
  point->_camera = aim->AddBehaviour<eng::Camera>();
  EXPECT_EQ(point->GetCameraTran(), aim);
}

}  // namespace
