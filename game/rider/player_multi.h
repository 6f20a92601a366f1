// A crowd variant that can sit beside the rider controller in place of the
// crowd roster: keeps the red and the blue crowd as stacks and lines each up
// on its own follow chain.
#pragma once

#include <cstdint>
#include <vector>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"
#include "game/flow/color_types.h"
#include "platform/physics/physics.h"

class RotateSkids;

class PlayerMulti : public eng::BehaviourOf<PlayerMulti> {
 public:
  // A stack: the back of the vector is the top.
  using PeopleStack = std::vector<eng::Ref<PeopleItem>>;

  int32_t redCount = 0;
  int32_t blueCount = 0;
  eng::Ref<FollowMovement> followBlue;
  PeopleStack bluePeople;
  eng::Ref<FollowMovement> followRed;
  PeopleStack redPeople;
  eng::Ref<RotateSkids> _rotateSkids;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  void UpadtePeopleFollow(FollowMovement* followMovements, PeopleStack& peopleItems);

 private:
  void Meet(PeopleItem* person, ColorState riderState, FollowMovement* chain, PeopleStack& stack, int32_t& count);
};
