#include "game/crowd/follow_movement_mulit.h"

void FollowMovementMulit::Describe(eng::FieldVisitor& v) {
  v("followMovements", followMovements);
  v("troopIndex", troopIndex);
}

void FollowMovementMulit::UpdateIndex() {
  ++troopIndex;
  // Also wraps an index that was authored past the end (or with no rows at all).
  if (troopIndex >= static_cast<int32_t>(troops.size())) troopIndex = 0;
}
