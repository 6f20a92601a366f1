/*
 * Lays road pieces in a straight line and drops the oldest, with curIndex serving both as the
 * count of pieces built and as the index of the next one. LoadRoad takes a template from
 * NextTemplate, places its clone and queues it in roads; NotifyDieStory decides when a notice from
 * a piece moves that queue along.
 */
#include "game/track/road_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
constexpr int FIRST_PIECES = 4;

const eng::SceneObject* PickTemplate(const std::vector<eng::ObjectRef>& perfabs, const char* listName) {
  if (perfabs.empty()) {
    eng::Log::Warning(std::string("RoadManager: ") + listName + " is empty, no piece built");
    return nullptr;
  }
  const eng::SceneObject* perfab = perfabs[eng::Random::Range(0, static_cast<int>(perfabs.size()))].Get();
  if (!perfab) eng::Log::Warning(std::string("RoadManager: missing template in ") + listName + ", no piece built");
  return perfab;
}
}  // namespace

void RoadManager::Describe(eng::FieldVisitor& v) {
  v("roadPerfabs", roadPerfabs);
  v("bossRoadPerfabs", bossRoadPerfabs);
  v("maxCount", maxCount);
  v("step", step);
  v("startTran", startTran);
}

void RoadManager::Awake() {
  roads.clear();
  // Stops early when a piece cannot be built (no template, or the boss piece
  // is already among the first four), which would otherwise loop forever.
  while (curIndex < FIRST_PIECES) {
    int before = curIndex;
    LoadRoad();
    if (curIndex == before) break;
  }
}

const eng::SceneObject* RoadManager::NextTemplate() const {
  if (curIndex < maxCount) return PickTemplate(roadPerfabs, "roadPerfabs");
  if (curIndex == maxCount) return PickTemplate(bossRoadPerfabs, "bossRoadPerfabs");
  return nullptr;
}

void RoadManager::LoadRoad() {
  const eng::SceneObject* perfab = NextTemplate();
  // A failed try leaves curIndex as it was: Awake's loop takes that as its sign to stop, and a
  // later call tries the same index again.
  if (!perfab) return;
  // Without an authored origin the road starts at the manager itself.
  const eng::SceneObject* base = startTran ? startTran.Get() : &object();
  eng::SceneObject* piece = CreateRoad(curIndex, step, *perfab, *base, eng::FORWARD, eng::IDENTITY, &object());
  if (Road* road = piece->GetBehaviour<Road>()) road->index = curIndex;
  ++curIndex;
  roads.push_back(piece);
}

eng::SceneObject* RoadManager::CreateRoad(int index, float step, const eng::SceneObject& perfab,
                                          const eng::SceneObject& baseTran, const eng::Vec3& dir,
                                          const eng::Quat& rotation, eng::SceneObject* parent) {
  eng::Vec3 position = baseTran.position() + dir * (static_cast<float>(index) * step);
  return eng::CurrentScene().Clone(perfab, position, rotation, parent);
}

void RoadManager::NotifyDieStory(int index, Road::RoadType roadType) {
  switch (roadType) {
    case Road::RoadType::Boss:
      LoadRoad();
      break;
    case Road::RoadType::Normal:
      // With four pieces built curIndex is 4: notices from pieces 0 and 1 give 4 and 3 and change
      // nothing, while piece 2 gives 2, so piece 0 goes and piece 4 comes. Once the boss piece
      // exists the oldest still goes, but LoadRoad adds none.
      if (curIndex - index <= 2) {
        DiestoryRoad();
        LoadRoad();
      }
      break;
    default:
      break;
  }
}

void RoadManager::DiestoryRoad() {
  if (roads.empty()) return;
  eng::ObjectRef oldest = roads.front();
  roads.pop_front();
  if (eng::SceneObject* o = oldest.Get()) eng::CurrentScene().Destroy(o);
}
