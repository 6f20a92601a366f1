/*
 * Checks the delayed trail that makes followers trace the path of a head. PointNode is tested
 * alone for how many points it holds back; then a PeopleSet builds a chain of nodes, one for the
 * head and one per follower, and each FollowPoint moves its object toward a delayed point. The
 * delay is counted in points, so the frame time in force when a node is filled decides it.
 */
#include "game/track/people_set.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace {

// The head's position at physics step t (step 0: where it stood at creation).
eng::Vec3 HeadAt(int t) { return {0, 0, 100.f + static_cast<float>(t)}; }

TEST(PointNode, TheDelayIsTheDelayTimeOverTheFrameTimeWhenFilled) {
  struct Case {
    float frameTime;  // 0: no frame has run yet
    int expected;
  };
  // The counts fit a delay time of 0.1 with the fraction dropped: 0.1 / 0.03 gives 3 and 0.1 / 0.2
  // gives 0. With no frame run yet the count is the same as for 0.02.
  const Case cases[] = {{0.02f, 5}, {0.03f, 3}, {0.1f, 1}, {0.2f, 0}, {0, 5}};
  for (const Case& c : cases) {
    eng::Engine engine;
    if (c.frameTime > 0) engine.Step(c.frameTime);
    PointNode node;
    node.Fill({1, 2, 3});
    EXPECT_EQ(node.maxCount, c.expected) << "frame time " << c.frameTime;
    EXPECT_EQ(node.PointCount(), static_cast<size_t>(c.expected));
    EXPECT_EQ(node.GetCurPos(), eng::ZERO) << "filling does not move the report";
  }
}

TEST(PointNode, WithNoDelayALinkReportsWhatItWasJustHanded) {
  eng::Engine engine;
  engine.Step(0.2f);
  PointNode node;
  node.Fill({9, 9, 9});
  node.AddPoint({1, 0, 0});
  EXPECT_EQ(node.GetCurPos(), eng::Vec3(1, 0, 0));
}

struct NodeTrail : ::testing::Test {
  NodeTrail() {
    engine.SetFixedFrameTime(0.02f);
    engine.RunFrames(1);
    first = scene.CreateObject("First");
    second = scene.CreateObject("Second");
    second->AddBehaviour<FollowPoint>();  // an existing follower is reused
    head = scene.CreateTemplate("Head");
    head->SetPosition(HeadAt(0));
    set = head->AddBehaviour<PeopleSet>();
    // The cubes must be set before AddToScene, because creation builds the chain from them.
    set->cubes = {first, second};
    scene.AddToScene(head);
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* first;
  eng::SceneObject* second;
  eng::SceneObject* head;
  PeopleSet* set;
};

TEST_F(NodeTrail, CreationChainsOneLinkPerFollowerBehindTheHead) {
  ASSERT_EQ(set->pointNodes.size(), 3u);
  EXPECT_EQ(set->pointNodes[0], set->head);
  EXPECT_EQ(set->head->NextNode(), set->pointNodes[1].get());
  EXPECT_EQ(set->pointNodes[1]->NextNode(), set->pointNodes[2].get());
  EXPECT_EQ(set->p, set->pointNodes[2]);
  for (auto& node : set->pointNodes) EXPECT_EQ(node->maxCount, 5);
  ASSERT_NE(first->GetBehaviour<FollowPoint>(), nullptr);
  EXPECT_EQ(first->GetBehaviour<FollowPoint>()->GetPointNode(), set->pointNodes[1].get());
  EXPECT_EQ(second->GetBehaviour<FollowPoint>()->GetPointNode(), set->pointNodes[2].get());
  EXPECT_EQ(second->behaviours().size(), 1u);
}

TEST_F(NodeTrail, FollowersAreDrawnTowardTheHeadsPathElevenAndSeventeenStepsBack) {
  FollowPoint* firstFollow = first->GetBehaviour<FollowPoint>();
  FollowPoint* secondFollow = second->GetBehaviour<FollowPoint>();
  for (int t = 1; t <= 30; ++t) {
    head->SetPosition(HeadAt(t));
    // Read before the frame, because the expected move starts from where the follower stood then.
    eng::Vec3 before = first->position();
    engine.RunFrames(1);  // one physics step per frame
    if (t == 1) {
      EXPECT_EQ(firstFollow->point, eng::ZERO) << "a new link starts at the world origin";
    }
    // At step 12 the first follower aims at HeadAt(1), z 101. The second link adds 6 more steps,
    // so the second follower aims there at step 18.
    if (t >= 12) {
      EXPECT_EQ(firstFollow->point, HeadAt(t - 11)) << "step " << t;
    }
    if (t >= 18) {
      EXPECT_EQ(secondFollow->point, HeadAt(t - 17)) << "step " << t;
    }
    // The point is read after the frame, as the target that frame used: with a gap of 10 the
    // follower moves 4 and leaves 6.
    eng::Vec3 expected = before + (firstFollow->point - before) * 0.4f;
    EXPECT_NEAR(first->position().z, expected.z, 1e-3f) << "closes 0.02 x 20 of the gap each frame";
  }
}

}  // namespace
