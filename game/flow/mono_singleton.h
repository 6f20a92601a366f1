// Base of the scene managers: Instance finds the manager in the loaded scene
// on first use, or makes one on a new empty object named "TempObj" when the
// scene has none. Nothing registers itself; every lookup is lazy, and a
// manager whose object has been destroyed is looked up again.
#pragma once

#include <mutex>

#include "platform/core/scene.h"

template <class T>
class MonoSingleton : public eng::BehaviourOf<T> {
 public:
  static T* Instance() {
    if (T* cached = _instance.Get()) return cached;
    std::lock_guard<std::recursive_mutex> hold(_lock);
    eng::Scene& scene = eng::CurrentScene();
    T* found = scene.template FindObjectOfType<T>();
    if (!found) {
      eng::SceneObject* holder = scene.CreateObject("TempObj");
      found = holder->AddBehaviour<T>();
    }
    _instance = eng::Ref<T>(found);
    return found;
  }

 private:
  static inline eng::Ref<T> _instance;
  static inline std::recursive_mutex _lock;
};
