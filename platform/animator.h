// Animation state machine data: parameters by id, layer weights and the
// root-motion switch. A drawing backend poses models from these values; the
// game only reads and writes them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace eng {

class Animator : public BehaviourOf<Animator> {
 public:
  // The same name always gives the same id.
  static int StringToHash(std::string_view name);
  static std::string HashToName(int id);

  void SetBool(int id, bool v) { _bools[id] = v; }
  bool GetBool(int id) const;
  // Triggers stay set until the state machine consumes them (Consume, or
  // the next frame's Update).
  void SetTrigger(int id);
  void ResetTrigger(int id) { _triggers[id] = false; }
  bool IsTriggerSet(int id) const;
  // How many times a trigger was fired in this animator's life.
  int TriggerCount(int id) const;
  void SetLayerWeight(int layer, float w);
  float GetLayerWeight(int layer) const;
  int32_t layerCount = 3;
  bool applyRootMotion = true;

  void LateUpdate() override;
  void Describe(FieldVisitor& v) override;

 private:
  std::map<int, bool> _bools;
  std::map<int, bool> _triggers;
  std::map<int, int> _triggerCounts;
  std::map<int, float> _layerWeights;
};

}  // namespace eng
