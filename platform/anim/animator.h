// An animated character: parameters by id, layer weights and the
// root-motion switch, which the game writes, and the controller that plays
// them. With a `controller` (animators/NAME.json) the engine's animation
// world (animation_world.h) steps its state machine and samples and blends
// its clips on game time every frame, after updates, routines and tweens and
// before LateUpdate, so slow motion slows it and a frozen clock freezes it.
// Its joints live in the world's flat arrays, not as scene objects; direct
// children named like a joint (a hand, the head, a held tool) follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/core/scene.h"

namespace eng {

class AnimationWorld;

class Animator : public BehaviourOf<Animator> {
 public:
  Animator() = default;
  // A clone gets the authored settings; parameters and weights start fresh.
  Animator(const Animator& o);

  // The same name always gives the same id (FNV-1a of the name's bytes).
  static int StringToHash(std::string_view name);
  // The name an id was made from, for messages; "#<id>" for ids never made here.
  static std::string HashToName(int id);

  // ---- Parameters
  void SetBool(int id, bool v);
  bool GetBool(int id) const;
  void SetFloat(int id, float v);
  float GetFloat(int id) const;
  // A trigger is taken by the first transition that needs it. One that no
  // transition takes stays set until the animation step of the next frame,
  // which runs after that frame's updates and before its late updates, so
  // every Update sees it once whatever the update order; that step clears
  // it. ResetTrigger clears it at once.
  void SetTrigger(int id);
  void ResetTrigger(int id);
  bool IsTriggerSet(int id) const;
  // How many times a trigger was fired in this animator's life.
  int TriggerCount(int id) const;

  // ---- Layers
  // Weights are 0..1; without a controller layer 0 starts at 1 and the
  // others at 0, with one each layer starts at its authored weight. Layers
  // outside 0..layerCount-1 are ignored (and read as 0).
  void SetLayerWeight(int layer, float w);
  float GetLayerWeight(int layer) const;
  int32_t layerCount = 3;
  bool applyRootMotion = true;
  // How fast every layer's clock runs (1 as authored; 1.1 a tenth faster).
  // Characters playing the same clips side by side run at their own pace.
  float speed = 1;
  // Where looping states stand in their clip, as a share of its length (0
  // to 1) added to the state's clock; their events move with it. Keeps
  // characters that start a clip in the same frame out of step; clips that
  // do not loop, exit times and StateTime keep the state's own clock.
  float cycleOffset = 0;
  // The controller's name in animators/ ("" plays nothing).
  std::string controller;
  // Plays another controller from its default states (parameters written so far stay).
  void SetController(std::string name);

  // ---- What is playing
  const AnimController* boundController() const { return _controller.get(); }
  // The state a layer plays (-1 without a controller), and its clock in
  // seconds of state time (speed applied).
  int CurrentState(int layer) const;
  float StateTime(int layer) const;
  bool IsInState(int layer, std::string_view stateName) const;
  // While a layer cross-fades: the share of the new state (1 when settled).
  float FadeShare(int layer) const;
  // Where a joint is now, in the animator's object's space (identity for an unknown joint).
  glm::mat4 JointMatrix(int joint) const;
  // A joint's world position; the object's position for an unknown name.
  Vec3 JointPosition(std::string_view jointName) const;
  // First joint matrix of this character in the world's palette (see AnimationWorld).
  uint32_t paletteOffset() const { return _firstJoint; }
  // Posed by the world (its palette entries are this character's).
  bool posed() const { return _worldSlot >= 0 && _controller != nullptr; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  friend class AnimationWorld;
  struct Param {
    int id = 0;
    ParamKind kind = ParamKind::Bool;
    float value = 0;
    int64_t setFrame = 0;
    int count = 0;
  };
  struct LayerPlay {
    int state = 0;
    float time = 0;
    float lastTime = 0;  // before this frame's step, for events
    int fromState = -1;  // fading out; -1 none
    float fromTime = 0;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    float weight = 0;    // the layer's weight as of the last step, which its pose is of
  };
  Param* FindParam(int id);
  const Param* FindParam(int id) const;
  Param& ParamFor(int id, ParamKind kind);
  void Bind();

  std::vector<Param> _params;
  std::vector<float> _weights;
  std::vector<uint8_t> _weightSet;
  std::vector<LayerPlay> _layers;
  AnimControllerPtr _controller;
  // Direct children that follow a joint.
  std::vector<std::pair<ObjectRef, int>> _attachments;
  int _worldSlot = -1;
  uint32_t _firstJoint = 0;
  // Which of the world's steps posed this animator, and which its joint
  // matrices are from: they are worked out only when someone needs them.
  uint64_t _posedAt = 0;
  mutable uint64_t _matricesAt = 0;
  // The pose of step _posedAt is still to be sampled (see AnimationWorld::Pose).
  mutable bool _poseDue = false;
  // Where this character's joints stand in the world's kept palette of the
  // step before (while drawing blends), and which step that is.
  uint32_t _keptJoint = 0;
  uint64_t _keptAt = UINT64_MAX;
  // Some child follows a joint that moves, so children are placed every step
  // (children of joints that never move are placed once).
  bool _followEveryStep = false;
  bool _followed = false;
  // A trigger may be set: the world looks for ones to expire only then.
  bool _triggerSet = false;
  AnimationWorld* _world = nullptr;
};

}  // namespace eng
