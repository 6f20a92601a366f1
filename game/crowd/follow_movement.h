// A follow formation: a chain of points trailing the formation's own object
// like a tail. Each row of a crowd is bound to one point.
#pragma once

#include <vector>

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
  eng::ObjectRef followTran;
  eng::Ref<PeopleItem> _peopleItem;

  void Init(FollowMovement* followMovement, float offsetX);
  void UpdateIndex(int index);
  void UpdateFollowMove();
  eng::Vec3 GetFollowTargetPos() const;
  void Describe(eng::FieldVisitor& v) override;
};
