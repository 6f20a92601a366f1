// Lends scenery to road pieces. It walks round its list of templates, makes
// at most one object per list entry, and lends the same object again (moved
// to the new piece) whenever its entry comes round. Objects it made are only
// ever switched off; anything else handed back to it is destroyed.
#pragma once

#include <map>
#include <vector>

#include "game/flow/mono_singleton.h"

class GameBgManager : public MonoSingleton<GameBgManager> {
 public:
  std::vector<eng::ObjectRef> perfabs;
  // The list is topped up at creation until it holds more than this many entries.
  int32_t liveCount = 2;
  int32_t index = 0;
  std::map<int32_t, eng::ObjectRef> perfabDict;

  void Awake() override;
  void OnDestroy() override;
  void Describe(eng::FieldVisitor& v) override;

  eng::SceneObject* GetGameScence(const eng::Vec3& woldpos);
  eng::SceneObject* GetGameScence();
  void Hide(eng::SceneObject* o);
  void Hide(int listIndex);
  void AddToDict(int listIndex, eng::SceneObject* o);
  eng::SceneObject* FindInDict(int listIndex) const;

 private:
  bool _break = false;
};
