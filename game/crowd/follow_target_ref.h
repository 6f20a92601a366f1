// What a follower walks after. Mostly one object: a boss, or a point given by
// hand. A person in a crowd row follows "the point my row stands on" instead,
// which moves one point back each time a new front row opens and one forward
// when the front row goes. Looking that point up on every read, rather than
// re-targeting every person at each change, is what keeps a join into a big
// crowd from touching the rest of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/scene.h"

class FollowMovement;

class FollowTargetRef {
 public:
  FollowTargetRef() = default;
  FollowTargetRef(std::nullptr_t) {}
  FollowTargetRef(const eng::SceneObject* o) : _object(o) {}  // NOLINT: implicit by design, like ObjectRef
  // The point that row `row` of the formation's crowd stands on (rows count
  // from the rearmost, 0, as the roster appends them).
  static FollowTargetRef OfRow(FollowMovement* formation, int32_t row);

  eng::SceneObject* Get() const;
  eng::SceneObject* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Keeps the point it stands for now, whatever the rows do afterwards (a
  // crowd handed over to the battle, a person taken out of its row).
  void Pin() { *this = FollowTargetRef(Get()); }
  bool IsRowPoint() const { return !_formation.id.IsNull(); }

 private:
  eng::ObjectRef _object;
  eng::Ref<FollowMovement> _formation;  // set for a row's point
  int32_t _row = 0;
};
