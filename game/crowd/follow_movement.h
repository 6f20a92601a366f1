// A follow formation: a chain of points trailing the formation's own object
// like a tail. Each row of a crowd is bound to one point.
#pragma once

#include <vector>

#include "game/crowd/follow_target_ref.h"
#include "platform/core/scene.h"

class PeopleItem;

class FollowMovement : public eng::BehaviourOf<FollowMovement> {
 public:
  eng::ObjectRef childObject;
  int32_t count = 5;
  float distance = 1.0f;
  float followSpeed = 10.0f;
  float scaleDecrease = 1.0f;
  int32_t currChildCount = 0;
  std::vector<eng::ObjectRef> childList;
  eng::ObjectRef childTransformParent;
  // How many crowd rows trail this formation, as the crowd roster last said:
  // the newest row stands on point 0, so row r stands on point rowsBound-1-r.
  int32_t rowsBound = 0;

  FollowMovement() = default;
  // A copy takes the authored tuning only; it makes its own points at its
  // first frame and must never destroy the original's group.
  FollowMovement(const FollowMovement& o)
      : BehaviourOf(o),
        childObject(o.childObject),
        count(o.count),
        distance(o.distance),
        followSpeed(o.followSpeed),
        scaleDecrease(o.scaleDecrease) {}

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Describe(eng::FieldVisitor& v) override;

  eng::SceneObject* GetFollowPointByIndex(int index) const;
  // The point row `row` stands on (see rowsBound); null for a row not bound.
  eng::SceneObject* GetRowPoint(int row) const { return GetFollowPointByIndex(rowsBound - 1 - row); }
  void SpawnChild(int _count);
  void DestroyChild(int _count);
  void DestroyAllChild();
  void AddPoint();
};

// Binds one person to one point of a formation.
class FollowMoveItem : public eng::BehaviourOf<FollowMoveItem> {
 public:
  int32_t index = 0;
  eng::Ref<FollowMovement> _followMovement;
  float offsetX = 0;
  FollowTargetRef followTran;
  eng::Ref<PeopleItem> _peopleItem;

  void Init(FollowMovement* followMovement, float offsetX);
  // Binds the person to point `index` as it is now.
  void UpdateIndex(int index);
  // Binds the person to whichever point crowd row `row` stands on, now and
  // as the rows move (see FollowMovement::rowsBound).
  void FollowRow(int row);
  void UpdateFollowMove();
  eng::Vec3 GetFollowTargetPos() const;
  void Describe(eng::FieldVisitor& v) override;
};
