#include "game/crowd/follow_movement.h"

#include "platform/core/time.h"

void FollowMovement::Describe(eng::FieldVisitor& v) {
  v("childObject", childObject);
  v("count", count);
  v("distance", distance);
  v("followSpeed", followSpeed);
  v("scaleDecrease", scaleDecrease);
}

void FollowMovement::Start() {
  // At the scene root, so the points move only by this formation's own step
  // and not with the anchor they trail.
  childTransformParent = eng::CurrentScene().CreateObject("Follow Child Group");
  if (eng::SceneObject* t = childObject.Get()) t->SetActive(false);
  currChildCount = count;
  childList.clear();
  _marks.clear();
  SpawnChild(count);
}

void FollowMovement::Update() {
  const float share = eng::Clamp01(eng::Time::deltaTime() * followSpeed);
  const Tuning tuning{share, distance, scaleDecrease, count};
  const bool sameTuning = tuning == _marksTuning;
  _marksTuning = tuning;
  // Only a list changed from outside the spawning steps makes room here.
  if (_marks.size() != childList.size()) _marks.resize(childList.size());
  const eng::SceneObject* leader = &object();
  for (size_t i = 0; i < childList.size(); ++i) {
    eng::SceneObject* point = childList[i].Get();
    if (!point) continue;
    PointMark& mark = _marks[i];
    const uint32_t leaderPlacement = leader->placementSerial();
    const uint32_t before = point->placementSerial();
    const bool still = sameTuning && mark.settled && mark.point == point->id() && mark.leader == leader->id() &&
                       mark.placement == before && mark.leaderPlacement == leaderPlacement;
    if (!still) {
      // Visiting in order lets each point chase where its leader got this frame.
      const eng::Vec3 goal = leader->position() - leader->forward() * distance;
      const eng::Vec3 pos = point->position();
      point->SetPosition(pos + (goal - pos) * share);
      point->SetUnitRotation(eng::Slerp(point->rotation(), leader->rotation(), share));
      if (count > 0) {
        const float s = scaleDecrease + (1 - scaleDecrease) * (1 - static_cast<float>(i) / static_cast<float>(count));
        point->SetLocalScale(eng::Vec3{s});
      }
      const uint32_t after = point->placementSerial();
      mark = {point->id(), leader->id(), after, leaderPlacement, after == before};
    }
    leader = point;
  }
}

void FollowMovement::LateUpdate() {
  // Before the first frame there is no group to hold points yet.
  if (!childTransformParent) return;
  if (count < 0) return;
  const int diff = count - currChildCount;
  if (diff == 0) return;
  if (count == 0) DestroyAllChild();
  else if (diff >= 1) SpawnChild(diff);
  else DestroyChild(-diff);
}

void FollowMovement::OnDestroy() {
  if (eng::SceneObject* group = childTransformParent.Get()) eng::CurrentScene().Destroy(group);
}

void FollowMovement::SpawnChild(int _count) {
  eng::SceneObject* group = childTransformParent.Get();
  eng::SceneObject* source = childObject.Get();
  if (count <= 0 || !group || !source) return;
  eng::Scene& scene = eng::CurrentScene();
  for (int n = 0; n < _count; ++n) {
    eng::SceneObject* point = scene.Clone(*source, group);
    // A new tail point starts where the tail ends, already a little smaller.
    if (!childList.empty()) {
      point->SetPosition(childList.back()->position());
      point->SetLocalScale(eng::Vec3{scaleDecrease});
    }
    point->SetActive(true);
    childList.emplace_back(point);
  }
  _marks.resize(childList.size());
  currChildCount = static_cast<int32_t>(childList.size());
}

void FollowMovement::DestroyChild(int _count) {
  const int length = static_cast<int>(childList.size());
  const int keep = length - _count;
  // Never removes the last point: a row always has somewhere to stand.
  if (keep >= 1 && keep < length) {
    eng::Scene& scene = eng::CurrentScene();
    for (int i = length - 1; i >= keep; --i) {
      if (eng::SceneObject* point = childList[static_cast<size_t>(i)].Get()) scene.Destroy(point);
      childList.pop_back();
    }
  }
  _marks.resize(childList.size());
  currChildCount = static_cast<int32_t>(childList.size());
}

void FollowMovement::DestroyAllChild() {
  eng::Scene& scene = eng::CurrentScene();
  for (const eng::ObjectRef& ref : childList)
    if (eng::SceneObject* point = ref.Get()) scene.Destroy(point);
  childList.clear();
  _marks.clear();
}

void FollowMovement::AddPoint() {
  ++count;
  LateUpdate();
}
