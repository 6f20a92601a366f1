/*
 * A target made by OfRow looks its point up on each read and gives null once its formation is
 * gone.
 */
#include "game/crowd/follow_target_ref.h"

#include "game/crowd/follow_movement.h"

FollowTargetRef FollowTargetRef::OfRow(FollowMovement* formation, int32_t row) {
  FollowTargetRef p;
  p._formation = formation;
  p._row = row;
  return p;
}

eng::SceneObject* FollowTargetRef::Get() const {
  if (_formation.id.IsNull()) return _object.Get();
  const FollowMovement* formation = _formation.Get();
  return formation ? formation->GetRowPoint(_row) : nullptr;
}
