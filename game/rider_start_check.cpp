/*
 * Compares the boxes of a level's rider with those of people, first the people in the level
 * itself, then those in each road template at the positions of the first pieces. A template's
 * boxes are moved by a TemplatePlacement before the comparison, while the level is compared with a
 * default one. Each hit becomes one problem on the loader, naming the person, its path and its
 * spot. Nothing is changed in the levels or templates.
 */
#include "game/rider_start_check.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/template_placement.h"
#include "game/track/road_manager.h"
#include "platform/physics/physics.h"

namespace {

// The road builds this many pieces with the level (its first four).
constexpr int PIECES_BUILT_WITH_THE_LEVEL = 4;

// The root's own name is left out: a person "Man" under "Crowd" in the piece gives "Crowd/Man".
std::string PathIn(const eng::SceneObject& o, const eng::SceneObject& root) {
  std::string path = o.name();
  for (const eng::SceneObject* p = o.parent(); p && p != &root; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

std::string Place(const eng::Vec3& at) {
  char text[64];
  std::snprintf(text, sizeof text, "x %.2f z %.2f", static_cast<double>(at.x), static_cast<double>(at.z));
  return text;
}

// The first person of `holder` whose shape meets one of the rider's, or null.
const PeopleItem* PersonOnTheStart(const eng::SceneObject& holder, const std::vector<eng::Bounds>& rider,
                                   const TemplatePlacement& placement) {
  std::vector<PeopleItem*> people;
  holder.GetBehavioursInChildren(people, true);
  for (const PeopleItem* person : people) {
    std::vector<eng::Collider*> shapes;
    // Colliders below the person count too, including those on switched-off objects, so a person
    // can be reported for a shape that is not on its root.
    person->object().GetBehavioursInChildren(shapes, true);
    for (const eng::Collider* shape : shapes) {
      const eng::Bounds placed = placement.Place(shape->WorldBounds());
      for (const eng::Bounds& r : rider)
        if (placed.Intersects(r)) return person;
    }
  }
  return nullptr;
}

void Report(eng::ContentLoader& loader, const eng::SceneObject& level, const Player& rider, const std::string& where,
            const PeopleItem& person, const eng::SceneObject& holder, const TemplatePlacement& placement) {
  const eng::Vec3 at = placement.Place(person.object().position());
  loader.AddProblem({"levels/" + level.name() + ".json", "",
                     "nothing on the rider where it starts at " + Place(rider.object().position()) + " (" + where +
                         " puts " + PathIn(person.object(), holder) + " at " + Place(at) + ")"});
}

void CheckLevel(eng::ContentLoader& loader, const eng::SceneObject& level) {
  const Player* rider = level.GetBehaviourInChildren<Player>(true);
  if (!rider) return;  // a level without a rider is another rule's concern
  std::vector<eng::Bounds> riderShapes;
  // Just the colliders on the rider's own object are taken; those on its children are not part of
  // the test. With none there is nothing to compare, and the level is passed over.
  for (const auto& b : rider->object().behaviours())
    if (auto* shape = dynamic_cast<const eng::Collider*>(b.get())) riderShapes.push_back(shape->WorldBounds());
  if (riderShapes.empty()) return;

  if (const PeopleItem* p = PersonOnTheStart(level, riderShapes, TemplatePlacement{}))
    Report(loader, level, *rider, "the level itself", *p, level, TemplatePlacement{});

  std::vector<RoadManager*> roads;
  level.GetBehavioursInChildren(roads, true);
  for (const RoadManager* road : roads) {
    // The road starts at startTran when one is given, otherwise at the road manager's own object.
    const eng::SceneObject* base = road->startTran ? road->startTran.Get() : &road->object();
    for (const eng::ObjectRef& ref : road->roadPerfabs) {
      const eng::SceneObject* piece = ref.Get();
      if (!piece) continue;
      for (int index = 0; index < PIECES_BUILT_WITH_THE_LEVEL; ++index) {
        // With a step of 20 the four pieces stand 0, 20, 40 and 60 beyond the base. Each template
        // is tried at all four, since it may be picked for any of them.
        const eng::Vec3 at = base->position() + eng::FORWARD * (static_cast<float>(index) * road->step);
        const TemplatePlacement placement = TemplatePlacement::Of(*piece, at);
        if (const PeopleItem* p = PersonOnTheStart(*piece, riderShapes, placement)) {
          Report(loader, level, *rider, piece->name() + " as road piece " + std::to_string(index + 1), *p, *piece,
                 placement);
          // One problem per template is enough: the person found at the nearest position stands
          // for the rest.
          break;
        }
      }
    }
  }
}

}  // namespace

void CheckRiderStartIsClear(eng::ContentLoader& loader) {
  for (const eng::SceneObject* level : loader.Levels()) CheckLevel(loader, *level);
}
