// The people standing on the road, not yet touched by the rider: a person
// joins the list when it becomes active and leaves it when it is switched
// off (killed, or gone with its road piece) or picked up into a crowd. One
// list per engine, so a question such as "who stands ahead of the rider"
// costs the road's few hundred people, not a walk over every behaviour of
// the scene.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/engine_module.h"

class PeopleItem;

class RoadPeople : public eng::EngineModule {
 public:
  RoadPeople();
  // The engine's list, made on first use.
  static RoadPeople& Get(eng::Engine& engine);
  // The engine's list, or null when it has none (leaving must not make one).
  static RoadPeople* Find(const eng::Engine& engine);

  void Add(PeopleItem* person);
  void Remove(PeopleItem* person);
  // In behaviour slot order, the order a scan of the scene visits them, so
  // sums and ties over the list come out as they would from a scan.
  const std::vector<PeopleItem*>& People() const { return _people; }
  size_t Count() const { return _people.size(); }

 private:
  std::vector<PeopleItem*> _people;
};
