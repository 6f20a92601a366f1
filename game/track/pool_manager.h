// Fixed pools of inactive clones made at creation, one pool per tag; each
// request hands out the least recently used clone of its pool.
#pragma once

#include <deque>
#include <unordered_map>
#include <vector>

#include "game/flow/mono_singleton.h"

class PoolManager : public MonoSingleton<PoolManager> {
 public:
  struct Pool {
    int32_t tag = 0;
    eng::ObjectRef perfab;
    int32_t size = 0;
    void Describe(eng::FieldVisitor& v) {
      v("tag", tag);
      v("perfab", perfab);
      v("size", size);
    }
  };

  std::vector<Pool> pools;
  std::unordered_map<int32_t, std::deque<eng::ObjectRef>> poolDictionary;

  void Awake() override;
  void Describe(eng::FieldVisitor& v) override;

  // Null (after a warning) when no pool has the tag; null when the pool is empty.
  eng::SceneObject* spawFromPool(int tag, const eng::Vec3& position);
};
