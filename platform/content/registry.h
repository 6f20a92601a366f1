// The names content uses for behaviour types: factories, enum member
// names and range rules, per engine.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/scene.h"

namespace eng {

// Maps type names in content to behaviour factories, with range rules.
// One per engine (Engine::Module<BehaviourRegistry>()); it starts out
// knowing the engine's own component types (RegisterEngineTypes), and the
// game adds its behaviours before loading content.
class BehaviourRegistry : public EngineModule {
 public:
  BehaviourRegistry();
  // The registry of the engine that owns `scene`.
  static BehaviourRegistry& Of(Scene& scene);

  using Factory = std::function<std::unique_ptr<Behaviour>()>;
  // A check of a finished behaviour; returns "" or what was expected, and
  // the field it concerns through `field`.
  using Check = std::function<std::string(const Behaviour&, std::string& field)>;

  template <class T>
  void Register(const std::string& name) {
    _factories[name] = [] { return std::make_unique<T>(); };
    ByType(_names, TypeIndexOf<T>()) = name;
  }
  // Adds a range rule to a registered type.
  template <class T>
  void AddCheck(std::function<std::string(const T&, std::string& field)> check) {
    ByType(_checks, TypeIndexOf<T>()).push_back(
        [check](const Behaviour& b, std::string& f) { return check(static_cast<const T&>(b), f); });
  }
  // Names of enum members, for content that writes "Dark" instead of 0.
  template <class E>
  void RegisterEnum(std::vector<std::pair<std::string, int32_t>> members) {
    _enums[std::type_index(typeid(E))] = std::move(members);
  }

  // A key a level file's root object may carry beside an object's own, for
  // tools that read levels (the pass rates a level is meant to have, say):
  // the loader keeps its value (ContentLoader::LevelValue) and builds
  // nothing from it.
  void AcceptLevelKey(const std::string& key) { _levelKeys.insert(key); }
  const std::set<std::string>& LevelKeys() const { return _levelKeys; }

  std::unique_ptr<Behaviour> Make(const std::string& name) const;
  bool Knows(const std::string& name) const { return _factories.count(name) != 0; }
  std::string NameOf(const Behaviour& b) const;
  const std::vector<Check>* ChecksOf(const Behaviour& b) const;
  const std::vector<std::pair<std::string, int32_t>>* EnumMembers(const std::type_info& t) const;

 private:
  std::map<std::string, Factory> _factories;
  // By behaviour type index (see TypeIndexOf).
  template <class V>
  static V& ByType(std::vector<V>& list, uint16_t type) {
    if (list.size() <= type) list.resize(type + 1u);
    return list[type];
  }
  std::vector<std::string> _names;
  std::vector<std::vector<Check>> _checks;
  std::map<std::type_index, std::vector<std::pair<std::string, int32_t>>> _enums;
  std::set<std::string> _levelKeys;
};

// The engine's own component types under their content names: colliders
// and rigid bodies, renderers, particle systems, cameras, the animator,
// audio sources and the interface elements.
void RegisterEngineTypes(BehaviourRegistry& registry);

}  // namespace eng
