// Animation state machine data: parameters by id, layer weights and the
// root-motion switch. A drawing backend poses models from these values; the
// game only reads and writes them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/scene.h"

namespace eng {

class Animator : public BehaviourOf<Animator> {
 public:
  Animator() = default;
  // A clone gets the authored settings; parameters and weights start fresh.
  Animator(const Animator& o);

  // The same name always gives the same id (FNV-1a of the name's bytes).
  static int StringToHash(std::string_view name);
  // The name an id was made from, for messages; "#<id>" for ids never made here.
  static std::string HashToName(int id);

  void SetBool(int id, bool v) { _bools[id] = v; }
  bool GetBool(int id) const;
  // A trigger stays set through the rest of the frame that set it and the
  // whole next frame (so every behaviour sees it once whatever the update
  // order); the after-frame step of that next frame clears it, as a state
  // machine taking the transition would. ResetTrigger clears it at once.
  void SetTrigger(int id);
  void ResetTrigger(int id);
  bool IsTriggerSet(int id) const;
  // How many times a trigger was fired in this animator's life.
  int TriggerCount(int id) const;
  // Weights are 0..1; layer 0 starts at 1, the others at 0. Layers outside
  // 0..layerCount-1 are ignored (and read as 0).
  void SetLayerWeight(int layer, float w);
  float GetLayerWeight(int layer) const;
  int32_t layerCount = 3;
  bool applyRootMotion = true;

  void LateUpdate() override;
  void Describe(FieldVisitor& v) override;

 private:
  struct TriggerState {
    bool set = false;
    int64_t setFrame = 0;
    int count = 0;
  };
  std::map<int, bool> _bools;
  std::map<int, TriggerState> _triggers;
  std::map<int, float> _layerWeights;
};

}  // namespace eng
