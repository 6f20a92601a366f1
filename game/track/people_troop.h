// A group of people on a road piece. At creation it draws red or blue with
// even odds and gives that colour to every person of the group that is
// switched on, so the road's colours change from run to run.
#pragma once

#include "game/track/road.h"
#include "platform/core/scene.h"

class PeopleTroop : public eng::BehaviourOf<PeopleTroop> {
 public:
  void Awake() override;

 private:
  eng::Ref<Road> _road;
};
