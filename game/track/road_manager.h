// Streams the road: the first four pieces at creation, then one piece ahead
// for each piece the rider leaves, the oldest going behind it, until the
// boss piece (index maxCount) exists. The pieces are children of the
// manager's object.
#pragma once

#include <deque>
#include <vector>

#include "game/flow/mono_singleton.h"
#include "game/track/road.h"

class RoadManager : public MonoSingleton<RoadManager> {
 public:
  std::vector<eng::ObjectRef> roadPerfabs;
  std::vector<eng::ObjectRef> bossRoadPerfabs;
  int32_t maxCount = 10;
  float step = 130;
  eng::ObjectRef startTran;
  int32_t curIndex = 0;
  std::deque<eng::ObjectRef> roads;

  void Awake() override;
  void Describe(eng::FieldVisitor& v) override;

  void NotifyDieStory(int index, Road::RoadType roadType);
  void LoadRoad();
  void DiestoryRoad();
  eng::SceneObject* CreateRoad(int index, float step, const eng::SceneObject& perfab, const eng::SceneObject& baseTran,
                               const eng::Vec3& dir, const eng::Quat& rotation, eng::SceneObject* parent);

 private:
  // The template for piece curIndex; null once the boss piece exists or
  // when the content gives none.
  const eng::SceneObject* NextTemplate() const;
};
