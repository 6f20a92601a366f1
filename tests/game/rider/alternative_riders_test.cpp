/*
 * Checks two riders by running real frames or calling their handlers directly. The first half
 * drives a key-controlled board: sideways speed, position limits, the hop, and a spin that swaps
 * the board's material when it ends. The second half feeds people to a rider that keeps one stack
 * and one follow chain per colour, where a matching person joins and a wrong one costs the top of
 * the stack. Each fixture builds its own engine and scene, so state carries over only within a
 * test.
 */
#include <gtest/gtest.h>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"
#include "game/rider/player_multi.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/skids.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace {

// ---- The key-driven test rider -------------------------------------------------------------

class SkidsTest : public ::testing::Test {
 protected:
  // The rider stays inactive while its board, the two looks, the body and the speed are put
  // together, and is switched on last, so its behaviours first become active on a complete
  // hierarchy. The fixed frame time of a sixtieth of a second is what lets the tests turn frame
  // counts into seconds.
  SkidsTest() {
    eng::Log::SetEcho(false);
    engine.SetFixedFrameTime(1.f / 60.f);
    input = &eng::InputModule::Get();
    eng::Scene& scene = engine.scene();
    rider = scene.CreateObject("Skids");
    rider->SetActive(false);
    board = scene.CreateObject("Board", rider);
    boardRenderer = board->AddBehaviour<eng::MeshRenderer>();
    for (int i = 0; i < 2; ++i) {
      looks[i] = std::make_shared<eng::Material>();
      scene.CreateObject("Look", board)->AddBehaviour<eng::MeshRenderer>()->sharedMaterials = {looks[i]};
    }
    body = rider->AddBehaviour<eng::Rigidbody>();
    body->useGravity = false;
    skids = rider->AddBehaviour<Skids>();
    skids->speed = 600;
    rider->SetActive(true);
  }
  // Holds the key for exactly one frame. The release is queued after that frame, so the rider sees
  // it in the next one.
  void Tap(eng::Key k) {
    input->KeyDown(k);
    engine.RunFrames(1);
    input->KeyUp(k);
  }
  // Frames until the running spin has ended.
  int SpinToEnd() {
    // The limit of 1000 frames turns a spin that never ends into a failed expectation instead of a
    // hanging test.
    int frames = 0;
    while (skids->_isRotate && frames < 1000) {
      engine.RunFrames(1);
      ++frames;
    }
    return frames;
  }
  // The angle is signed, so a half turn may read as 180 or -180. The tests therefore compare its
  // absolute value.
  float BoardYaw() const { return eng::SignedAngle(eng::FORWARD, board->forward(), eng::UP); }

  eng::Engine engine;
  eng::InputModule* input = nullptr;
  eng::SceneObject* rider = nullptr;
  eng::SceneObject* board = nullptr;
  eng::MeshRenderer* boardRenderer = nullptr;
  eng::MaterialPtr looks[2];
  eng::Rigidbody* body = nullptr;
  Skids* skids = nullptr;
};

TEST_F(SkidsTest, ItRollsForwardAndTheLastSideKeyDecidesTheSidewaysSpeed) {
  // Sixty frames are one second, so the expected z of 15 is also the forward speed per second.
  engine.RunFrames(60);
  EXPECT_NEAR(rider->position().z, 15, 1e-3);
  EXPECT_FLOAT_EQ(rider->position().x, 0);
  Tap(eng::Key::A);
  // The tap already ran one frame, so 29 more make 30, or half a second: 10 a second to the left
  // gives -5.
  engine.RunFrames(29);
  EXPECT_NEAR(rider->position().x, -5, 1e-3) << "10 a second, kept after the key";
  input->KeyDown(eng::Key::A);
  input->KeyDown(eng::Key::D);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(skids->dir.x, 2) << "D is read after A";
}

TEST_F(SkidsTest, ItStaysInsideItsLimits) {
  // The height starts above its limit of 10, and 61 frames at 10 a second would carry the rider
  // about 10 units sideways, so both limits have to act.
  rider->SetPosition({0, 12, 0});
  Tap(eng::Key::D);
  engine.RunFrames(60);
  EXPECT_FLOAT_EQ(rider->position().x, 5);
  EXPECT_FLOAT_EQ(rider->position().y, 10);
}

TEST_F(SkidsTest, SpaceHopsAndSpinsTheBoardHalfATurnThenShowsTheNextLook) {
  eng::LogCapture log;
  Tap(eng::Key::Space);
  EXPECT_TRUE(skids->_isRotate);
  engine.RunFrames(2);  // a physics step applies the hop
  EXPECT_NEAR(body->velocity.y, 20, 1e-4) << "whatever the mass";
  SpinToEnd();
  EXPECT_NEAR(std::fabs(BoardYaw()), 180, 1e-3) << "the last step lands exactly on the half turn";
  EXPECT_EQ(boardRenderer->sharedMaterial(), looks[1]);
  EXPECT_EQ(log.Count("转换完成"), 1);
  // A direct call starts the second spin without a key. With two looks the choice wraps from the
  // second back to the first, and another half turn brings the board back to its starting yaw.
  skids->RoateColor();
  SpinToEnd();
  EXPECT_EQ(boardRenderer->sharedMaterial(), looks[0]);
  EXPECT_NEAR(std::fabs(BoardYaw()), 0, 1e-3);
}

TEST_F(SkidsTest, TheSpinEndsInTheFrameAfterTheHalfTurnIsComplete) {
  skids->RoateColor();
  int frames = 0;
  // Stops on the frame where the angle reaches 180, before the rider has had a further frame to
  // notice it. The spin flag is still set there, and the next frame clears both the flag and the
  // angle.
  while (skids->_curRotateAngle < 180 && frames < 1000) {
    engine.RunFrames(1);
    ++frames;
  }
  EXPECT_FLOAT_EQ(skids->_curRotateAngle, 180);
  EXPECT_TRUE(skids->_isRotate);
  engine.RunFrames(1);
  EXPECT_FALSE(skids->_isRotate);
  EXPECT_FLOAT_EQ(skids->_curRotateAngle, 0);
}

TEST_F(SkidsTest, WithoutAccelerationASpinNeverAdvancesOrEnds) {
  // The spin takes its acceleration from the same speed field, so zero leaves the angle at 0 for
  // good. The end of the spin is never reached, and the board's own renderer keeps the empty
  // material it began with.
  skids->speed = 0;
  skids->RoateColor();
  engine.RunFrames(300);
  EXPECT_TRUE(skids->_isRotate);
  EXPECT_FLOAT_EQ(skids->_curRotateAngle, 0);
  EXPECT_EQ(boardRenderer->sharedMaterial(), nullptr);
}

// ---- The stack-based crowd -------------------------------------------------------------

class PlayerMultiTest : public ::testing::Test {
 protected:
  PlayerMultiTest() {
    eng::Log::SetEcho(false);
    eng::Scene& scene = engine.scene();
    eng::SceneObject* rider = scene.CreateObject("Rider");
    skids = rider->AddBehaviour<RotateSkids>();
    multi = rider->AddBehaviour<PlayerMulti>();
    multi->followBlue = MakeChain("BlueChain");
    multi->followRed = MakeChain("RedChain");
    engine.RunFrames(1);  // the chains lay out their points
  }
  FollowMovement* MakeChain(const char* name) {
    return engine.scene().CreateObject(name)->AddBehaviour<FollowMovement>();
  }
  // The person is given a collider because the trigger handler receives a collider and finds the
  // person through its object.
  PeopleItem* MakePerson(ColorState colour) {
    eng::SceneObject* o = engine.scene().CreateObject("Person");
    auto* p = o->AddBehaviour<PeopleItem>();
    p->curColorState = colour;
    o->AddBehaviour<eng::BoxCollider>();
    return p;
  }
  // Calls the trigger handler directly, so these tests need no overlapping shapes and no physics
  // step, and each touch takes effect at once.
  void Touch(PeopleItem* p) { multi->OnTriggerEnter(*p->object().GetBehaviour<eng::BoxCollider>()); }
  // A killed person must be both marked as dead and switched off; either one alone does not count.
  bool Dead(PeopleItem* p) const { return p->_isDie && !p->object().activeSelf(); }

  eng::Engine engine;
  RotateSkids* skids = nullptr;
  PlayerMulti* multi = nullptr;
};

TEST_F(PlayerMultiTest, CreationTagsTheRiderAndEachFrameSizesTheChainsByTheCounts) {
  EXPECT_EQ(multi->object().tag(), "Player");
  multi->blueCount = 3;
  multi->redCount = 1;
  engine.RunFrames(1);
  // Each chain is kept one longer than its count of people: 3 gives 4 and 1 gives 2.
  EXPECT_EQ(multi->followBlue->count, 4);
  EXPECT_EQ(multi->followRed->count, 2);
}

TEST_F(PlayerMultiTest, APersonOfTheRidersColourJoinsThatColoursStackAndChain) {
  // Both colours run on the same rider without a reset. The stacks are separate, so the red pass
  // still expects one person in its own stack after the blue pass.
  for (ColorState state : {ColorState::Blue, ColorState::Red}) {
    SCOPED_TRACE(static_cast<int>(state));
    skids->ChangeStatus(state);
    bool blue = state == ColorState::Blue;
    PeopleItem* p = MakePerson(state);
    eng::LogCapture log;
    Touch(p);
    EXPECT_TRUE(p->IsPick());
    const auto& stack = blue ? multi->bluePeople : multi->redPeople;
    FollowMovement* chain = blue ? multi->followBlue.Get() : multi->followRed.Get();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(stack.back().Get() == p);
    EXPECT_EQ(blue ? multi->blueCount : multi->redCount, 1);
    EXPECT_TRUE(p->target.Get() == chain->GetFollowPointByIndex(0));
    EXPECT_TRUE(log.Contains(std::string(blue ? "BlueChain" : "RedChain") + "-->:1"));
  }
}

TEST_F(PlayerMultiTest, TheStackLinesUpFromItsTopOnePointEach) {
  PeopleItem* first = MakePerson(ColorState::Blue);
  PeopleItem* second = MakePerson(ColorState::Blue);
  Touch(first);
  // The capture starts after the first touch, so both AAA entries come from the second one, which
  // lines up two people.
  eng::LogCapture log;
  Touch(second);
  FollowMovement* chain = multi->followBlue.Get();
  // The newest person is the top of the stack and takes point 0. The earlier one moves back from
  // point 0 to point 1.
  EXPECT_TRUE(second->target.Get() == chain->GetFollowPointByIndex(0));
  EXPECT_TRUE(first->target.Get() == chain->GetFollowPointByIndex(1));
  EXPECT_EQ(log.Count("AAA"), 2);
  EXPECT_TRUE(log.Contains("BlueChain-->:2"));
}

TEST_F(PlayerMultiTest, AWrongColouredPersonWithAnEmptyStackIsKilledAndNothingElseChanges) {
  // The rider has not changed colour and is still blue, which makes a red person the wrong one.
  PeopleItem* p = MakePerson(ColorState::Red);
  Touch(p);
  EXPECT_TRUE(Dead(p));
  EXPECT_TRUE(multi->bluePeople.empty());
  EXPECT_TRUE(multi->redPeople.empty());
  EXPECT_EQ(multi->blueCount, 0);
  EXPECT_EQ(multi->redCount, 0);
}

TEST_F(PlayerMultiTest, AWrongColouredPersonCostsTheTopOfTheStackButTheCountStaysAtLeastOne) {
  struct Case {
    int startCount;
    int expectedCount;
  };
  for (const Case& c : {Case{1, 1}, Case{3, 2}}) {
    SCOPED_TRACE(c.startCount);
    // Both cases share one fixture, so the survivor of the first case has to leave the stack
    // before the second begins.
    multi->bluePeople.clear();
    PeopleItem* bottom = MakePerson(ColorState::Blue);
    PeopleItem* top = MakePerson(ColorState::Blue);
    Touch(bottom);
    Touch(top);
    // The count is overwritten by hand and no longer matches the two people in the stack. From 3
    // the loss gives 2; from 1 it stays at 1, although a person is still taken off the stack.
    multi->blueCount = c.startCount;
    PeopleItem* enemy = MakePerson(ColorState::Red);
    Touch(enemy);
    EXPECT_TRUE(Dead(enemy));
    EXPECT_TRUE(Dead(top));
    EXPECT_FALSE(Dead(bottom));
    ASSERT_EQ(multi->bluePeople.size(), 1u);
    EXPECT_TRUE(multi->bluePeople.back().Get() == bottom);
    EXPECT_EQ(multi->blueCount, c.expectedCount);
  }
}

TEST_F(PlayerMultiTest, AStackedPersonMetAgainIsNotPushedTwiceButStillCounts) {
  PeopleItem* p = MakePerson(ColorState::Blue);
  Touch(p);
  // Clearing the flag makes the rider handle the same person again; with it set the touch would be
  // ignored. The stack refuses the duplicate but the count still rises, so the count can be larger
  // than the stack.
  p->_isPick = false;
  Touch(p);
  EXPECT_EQ(multi->bluePeople.size(), 1u);
  EXPECT_EQ(multi->blueCount, 2);
}

TEST_F(PlayerMultiTest, PickedPeopleAndOtherObjectsAreIgnored) {
  PeopleItem* picked = MakePerson(ColorState::Blue);
  picked->PickUp();
  Touch(picked);
  eng::SceneObject* crate = engine.scene().CreateObject("Crate");
  // The crate has a collider but no person on it, so the handler has nothing to pick up.
  multi->OnTriggerEnter(*crate->AddBehaviour<eng::BoxCollider>());
  EXPECT_TRUE(multi->bluePeople.empty());
  EXPECT_EQ(multi->blueCount, 0);
}

}  // namespace
