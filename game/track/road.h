// One piece of the road. At creation it tells its trigger relay to report the
// rider leaving it to the road manager; while enabled it borrows a scenery
// object from the scenery manager and hands it back when it goes.
#pragma once

#include <cstdint>

#include "platform/core/scene.h"

class Road : public eng::BehaviourOf<Road> {
 public:
  // Pieces of any other value take no part in streaming.
  enum class RoadType : int32_t { Normal = 1, Boss = 2 };

  // Written by the road manager right after cloning; during the piece's own
  // creation it still holds the template's value.
  int32_t index = 0;
  RoadType curRoadType = RoadType::Normal;
  eng::ObjectRef bg;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(eng::FieldVisitor& v) override;

  RoadType GetCurRoadType() const { return curRoadType; }
};
