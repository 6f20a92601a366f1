/*
 * Builds each tag's clones up front in Awake, then serves requests by moving the front clone of a
 * tag's queue to its back.
 */
#include "game/track/pool_manager.h"

#include <string>

#include "platform/core/log.h"

void PoolManager::Describe(eng::FieldVisitor& v) { v("pools", pools); }

void PoolManager::Awake() {
  poolDictionary.clear();
  for (const Pool& pool : pools) {
    std::deque<eng::ObjectRef> clones;
    // A missing template still registers its tag with an empty pool, so a request gets null
    // without the warning.
    if (const eng::SceneObject* perfab = pool.perfab.Get()) {
      for (int i = 0; i < pool.size; ++i) {
        eng::SceneObject* clone = eng::CurrentScene().Clone(*perfab);
        clone->SetActive(false);
        clones.push_back(clone);
      }
    }
    // A repeated tag keeps the first pool.
    poolDictionary.try_emplace(pool.tag, std::move(clones));
  }
}

eng::SceneObject* PoolManager::spawFromPool(int tag, const eng::Vec3& position) {
  auto it = poolDictionary.find(tag);
  if (it == poolDictionary.end()) {
    eng::Log::Warning("Pool with tag" + std::to_string(tag) + " doesn't exist");
    return nullptr;
  }
  std::deque<eng::ObjectRef>& clones = it->second;
  // Clones destroyed by someone else drop out of the rotation.
  while (!clones.empty() && !clones.front()) clones.pop_front();
  if (clones.empty()) return nullptr;
  eng::SceneObject* clone = clones.front().Get();
  clones.pop_front();
  clone->SetActive(true);
  clone->SetPosition(position);
  // Back in line at once, in use or not: with three clones, the fourth request takes the first
  // again.
  clones.push_back(clone);
  return clone;
}
