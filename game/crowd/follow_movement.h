// A follow formation: a chain of points trailing the formation's own object
// like a tail. Each row of a crowd is bound to one point; FollowTargetRef is
// how a follower names the point it walks after.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // An index past the wanted count gives the last wanted point.
  eng::SceneObject* GetFollowPointByIndex(int index) const {
    if (index >= count) index = count - 1;
    if (index < 0 || index >= static_cast<int>(childList.size())) return nullptr;
    return childList[static_cast<size_t>(index)].Get();
  }
  // The point row `row` stands on (see rowsBound); null for a row not bound.
  eng::SceneObject* GetRowPoint(int row) const { return GetFollowPointByIndex(rowsBound - 1 - row); }
  void SpawnChild(int _count);
  void DestroyChild(int _count);
  void DestroyAllChild();
  void AddPoint();

 private:
  // What the last frame step saw of one point: the point and the one it
  // trails, with their placement numbers after it, and whether the step left
  // the point as it was. A point that stood still while neither it nor its
  // leader has moved since, under the same tuning and frame time, would
  // stand still again: the step passes it by, so a chain at rest costs a
  // look at each point and nothing more.
  struct PointMark {
    eng::Id point, leader;
    uint32_t placement = 0, leaderPlacement = 0;
    bool settled = false;
  };
  struct Tuning {
    float share = -1, distance = 0, scaleDecrease = 0;
    int32_t count = 0;
    bool operator==(const Tuning&) const = default;
  };
  std::vector<PointMark> _marks;  // one per entry of childList
  Tuning _marksTuning;
};

// What a follower walks after. Mostly one object: a boss, or a point given by
// hand. A person in a crowd row follows "the point my row stands on" instead,
// which moves one point back each time a new front row opens and one forward
// when the front row goes. Looking that point up on every read, rather than
// re-targeting every person at each change, is what keeps a join into a big
// crowd from touching the rest of it.
class FollowTargetRef {
 public:
  FollowTargetRef() = default;
  FollowTargetRef(std::nullptr_t) {}
  FollowTargetRef(const eng::SceneObject* o) : _object(o) {}  // NOLINT: implicit by design, like ObjectRef
  // The point that row `row` of the formation's crowd stands on (rows count
  // from the rearmost, 0, as the roster appends them).
  static FollowTargetRef OfRow(FollowMovement* formation, int32_t row) {
    FollowTargetRef p;
    p._formation = formation;
    p._row = row;
    return p;
  }

  eng::SceneObject* Get() const {
    if (_formation.id.IsNull()) return _object.Get();
    const FollowMovement* formation = _formation.Get();
    return formation ? formation->GetRowPoint(_row) : nullptr;
  }
  eng::SceneObject* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Keeps the point it stands for now, whatever the rows do afterwards (a
  // crowd handed over to the battle, a person taken out of its row).
  void Pin() { *this = FollowTargetRef(Get()); }

 private:
  eng::ObjectRef _object;
  eng::Ref<FollowMovement> _formation;  // set for a row's point
  int32_t _row = 0;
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
