#include "game/track/road.h"

#include "game/rider/collider_event.h"
#include "game/track/game_bg_manager.h"
#include "game/track/road_manager.h"
#include "platform/core/log.h"
#include "platform/core/scheduler.h"

namespace {
constexpr float SHOW_BG_DELAY = 0.5f;

// The piece's children are not switched on yet while the piece itself is
// being created, so the search goes by each object's own active flag.
ColliderEvent* FindRelay(const eng::SceneObject& o) {
  if (!o.activeSelf()) return nullptr;
  if (auto* relay = o.GetBehaviour<ColliderEvent>()) return relay;
  for (int i = 0; i < o.childCount(); ++i)
    if (auto* relay = FindRelay(*o.GetChild(i))) return relay;
  return nullptr;
}
}  // namespace

void Road::Describe(eng::FieldVisitor& v) {
  v("index", index);
  v("curRoadType", curRoadType);
}

void Road::Awake() {
  ColliderEvent* relay = FindRelay(object());
  if (!relay) return;
  relay->compTag = "Player";
  eng::Ref<Road> self(this);
  // index and type are read when the rider leaves, not now: the manager
  // writes index only after this piece has been created.
  relay->exitDo.AddListener([self] {
    if (Road* road = self.Get()) RoadManager::Instance()->NotifyDieStory(road->index, road->curRoadType);
  });
}

void Road::OnEnable() {
  bg = GameBgManager::Instance()->GetGameScence(object().position());
  eng::SceneObject* scenery = bg.Get();
  if (!scenery) return;
  // Shows whatever object was lent, wherever it has gone by then, even if
  // this piece is already gone.
  eng::ObjectRef lent = bg;
  eng::Routines().Delay(SHOW_BG_DELAY, [lent] {
    if (eng::SceneObject* o = lent.Get()) o->SetActive(true);
  });
  eng::Log::Info(scenery->name() + "-->");
}

void Road::OnDisable() {
  if (eng::SceneObject* scenery = bg.Get()) GameBgManager::Instance()->Hide(scenery);
}
