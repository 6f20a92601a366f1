// A holder of several follow formations and of a list of rows. It takes no
// part in play: content may carry it, nothing in the game calls it.
#pragma once

#include <deque>
#include <vector>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"

class FollowMovementMulit : public eng::BehaviourOf<FollowMovementMulit> {
 public:
  using Troop = std::deque<eng::Ref<PeopleItem>>;

  std::vector<eng::Ref<FollowMovement>> followMovements;
  // Filled from outside, if at all.
  std::vector<Troop> troops;
  int32_t troopIndex = 0;

  void Awake() override {}
  // Moves on to the next row, wrapping round after the last.
  void UpdateIndex();
  void AddPeople() {}
  void Describe(eng::FieldVisitor& v) override;
};
