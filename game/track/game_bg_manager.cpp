/*
 * Lends scenery by walking round a list of templates and reusing the object each entry has made.
 * Awake pads the list, GetGameScence steps index through it, and perfabDict remembers what each
 * entry produced so that Hide can tell the manager's own objects from foreign ones. Nothing here
 * switches a lent object on; the borrower does that.
 */
#include "game/track/game_bg_manager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

void GameBgManager::Describe(eng::FieldVisitor& v) {
  v("perfabs", perfabs);
  v("liveCount", liveCount);
}

void GameBgManager::Awake() {
  if (perfabs.empty()) {
    eng::Log::Warning("GameBgManager: perfabs is empty, no scenery to lend");
    return;
  }
  // Duplicated entries get objects of their own, so more road pieces can
  // hold scenery at once than there are distinct templates.
  while (!_break) {
    // With one template and liveCount 2 the list grows to three entries; a list that is already
    // longer stays as it is.
    if (static_cast<int>(perfabs.size()) > liveCount) break;
    perfabs.push_back(perfabs[eng::Random::Range(0, static_cast<int>(perfabs.size()))]);
  }
}

void GameBgManager::OnDestroy() { _break = true; }

eng::SceneObject* GameBgManager::GetGameScence(const eng::Vec3& woldpos) {
  eng::SceneObject* scenery = GetGameScence();
  if (scenery) scenery->SetPosition(woldpos);
  return scenery;
}

eng::SceneObject* GameBgManager::GetGameScence() {
  // Said once at creation; every road piece asks again.
  if (perfabs.empty()) return nullptr;
  // Stepping before reading means the first request takes entry 1, so three entries go 1, 2, 0, 1.
  ++index;
  if (index >= static_cast<int>(perfabs.size())) index = 0;
  if (eng::SceneObject* made = FindInDict(index)) return made;
  const eng::SceneObject* perfab = perfabs[index].Get();
  if (!perfab) {
    eng::Log::Warning("GameBgManager: missing template in perfabs, no scenery lent");
    return nullptr;
  }
  eng::SceneObject* clone = eng::CurrentScene().Clone(*perfab);
  AddToDict(index, clone);
  return clone;
}

void GameBgManager::Hide(eng::SceneObject* o) {
  if (!o) return;
  eng::ObjectRef ref(o);
  for (auto& [key, made] : perfabDict) {
    if (made == ref) {
      o->SetActive(false);
      return;
    }
  }
  // Not in the dictionary, so no entry would ever lend it again.
  eng::CurrentScene().Destroy(o);
}

void GameBgManager::Hide(int listIndex) {
  for (auto& [key, made] : perfabDict)
    if (key == listIndex)
      if (eng::SceneObject* o = made.Get()) o->SetActive(false);
}

void GameBgManager::AddToDict(int listIndex, eng::SceneObject* o) { perfabDict.try_emplace(listIndex, o); }

eng::SceneObject* GameBgManager::FindInDict(int listIndex) const {
  auto it = perfabDict.find(listIndex);
  return it == perfabDict.end() ? nullptr : it->second.Get();
}
