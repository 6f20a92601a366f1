#include "game/crowd/road_people.h"

#include <algorithm>

#include "game/crowd/people_item.h"
#include "platform/core/engine.h"

namespace {
// Room for a long road's people from the start, so people coming and going
// during play do not grow the list frame after frame.
constexpr size_t EXPECTED_PEOPLE = 1024;

bool BySlot(const PeopleItem* a, const PeopleItem* b) { return a->id().index < b->id().index; }
}  // namespace

RoadPeople::RoadPeople() { _people.reserve(EXPECTED_PEOPLE); }

RoadPeople& RoadPeople::Get(eng::Engine& engine) { return engine.Module<RoadPeople>(); }

RoadPeople* RoadPeople::Find(const eng::Engine& engine) { return engine.GetModule<RoadPeople>(); }

void RoadPeople::Add(PeopleItem* person) {
  auto at = std::lower_bound(_people.begin(), _people.end(), person, BySlot);
  if (at != _people.end() && *at == person) return;
  _people.insert(at, person);
}

void RoadPeople::Remove(PeopleItem* person) {
  auto at = std::lower_bound(_people.begin(), _people.end(), person, BySlot);
  if (at != _people.end() && *at == person) _people.erase(at);
}
