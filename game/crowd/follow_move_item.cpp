/*
 * Ties one person to a formation: Init stores the formation and sideways offset, then UpdateIndex
 * takes a point as it is now or FollowRow a row whose point may move, and both pass the target on
 * to the person. Without a formation from Init, neither binds anything.
 */
#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"

void FollowMoveItem::Describe(eng::FieldVisitor& v) { v("index", index); }

void FollowMoveItem::Init(FollowMovement* followMovement, float x) {
  _followMovement = followMovement;
  offsetX = x;
}

// The slot's own index is only authored; the row it is told here is not kept.
void FollowMoveItem::UpdateIndex(int i) {
  FollowMovement* formation = _followMovement.Get();
  if (!formation) return;
  followTran = formation->GetFollowPointByIndex(i);
  UpdateFollowMove();
}

void FollowMoveItem::FollowRow(int row) {
  FollowMovement* formation = _followMovement.Get();
  if (!formation) return;
  followTran = FollowTargetRef::OfRow(formation, row);
  UpdateFollowMove();
}

void FollowMoveItem::UpdateFollowMove() {
  if (!_peopleItem) _peopleItem = object().GetBehaviour<PeopleItem>();
  if (PeopleItem* person = _peopleItem.Get()) person->FollowTarget(followTran, offsetX);
}

// With no point to follow, the base is the world origin, so only the offset remains.
eng::Vec3 FollowMoveItem::GetFollowTargetPos() const {
  const eng::SceneObject* point = followTran.Get();
  const eng::Vec3 base = point ? point->position() : eng::ZERO;
  return base + eng::Vec3{offsetX, 0, 0};
}
