// Base of the scene managers: Instance finds the manager in the loaded scene
// on first use, or makes one on a new empty object named "TempObj" when the
// scene has none. Nothing registers itself; every lookup is lazy, and a
// manager whose object has been destroyed is looked up again. The game runs
// on one thread, so the lookup needs no lock.
#pragma once

#include "platform/core/scene.h"

template <class T>
class MonoSingleton : public eng::BehaviourOf<T> {
 public:
  static T* Instance() {
    if (T* cached = _instance.Get()) return cached;
    eng::Scene& scene = eng::CurrentScene();
    T* found = scene.template FindObjectOfType<T>();
    if (!found) {
      eng::SceneObject* holder = scene.CreateObject("TempObj");
      found = holder->AddBehaviour<T>();
    }
    _instance = found;
    return found;
  }

 private:
  static inline eng::StaticRef<T> _instance;
};
