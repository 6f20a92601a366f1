// Parameter ids are computed once at creation and compared forever after, and
// a trigger must be seen by whoever reads it in the frames that follow.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace {

// Notes, each frame, whether the trigger was still set when it updated.
class TriggerWatcher : public eng::BehaviourOf<TriggerWatcher> {
 public:
  eng::Animator* animator = nullptr;
  int id = 0;
  std::vector<bool> seen;
  void Update() override { seen.push_back(animator->IsTriggerSet(id)); }
};

TEST(Animator, NamesGiveStableDistinctIds) {
  int jump = eng::Animator::StringToHash("IsJump");
  EXPECT_EQ(eng::Animator::StringToHash("IsJump"), jump);
  EXPECT_NE(eng::Animator::StringToHash("Punching"), jump);
  EXPECT_NE(eng::Animator::StringToHash("isJump"), jump);
  EXPECT_EQ(eng::Animator::HashToName(jump), "IsJump");
}

TEST(Animator, ATriggerLastsUntilTheEndOfTheNextFrame) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("boss");
  auto* animator = o->AddBehaviour<eng::Animator>();
  auto* watcher = o->AddBehaviour<TriggerWatcher>();
  watcher->animator = animator;
  watcher->id = eng::Animator::StringToHash("Die");
  engine.RunFrames(1);

  animator->SetTrigger(watcher->id);  // between frames, as a contact or delayed call would
  engine.RunFrames(3);
  EXPECT_EQ(watcher->seen, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(animator->TriggerCount(watcher->id), 1);

  animator->SetTrigger(watcher->id);
  animator->ResetTrigger(watcher->id);
  EXPECT_FALSE(animator->IsTriggerSet(watcher->id));
  EXPECT_EQ(animator->TriggerCount(watcher->id), 2) << "the count is of firings, not of what is pending";
}

TEST(Animator, LayerWeightsStartAtOneForTheBaseLayerAndStayInRange) {
  eng::Engine engine;
  auto* animator = engine.scene().CreateObject("rider")->AddBehaviour<eng::Animator>();
  EXPECT_EQ(animator->GetLayerWeight(0), 1.f);
  EXPECT_EQ(animator->GetLayerWeight(2), 0.f);

  animator->SetLayerWeight(2, 0.6f);
  animator->SetLayerWeight(1, 1.5f);
  animator->SetLayerWeight(3, 1.f);  // past layerCount
  animator->SetLayerWeight(-1, 1.f);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), 0.6f);
  EXPECT_EQ(animator->GetLayerWeight(1), 1.f);
  EXPECT_EQ(animator->GetLayerWeight(3), 0.f);
  EXPECT_EQ(animator->GetLayerWeight(-1), 0.f);
}

}  // namespace
