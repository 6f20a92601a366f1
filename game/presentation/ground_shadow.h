// Keeps a blob shadow on the road under its parent while the parent is in
// the air (the rider's board jump), shrinking and fading it with the height,
// so the player sees where the rider will come down.
#pragma once

#include "platform/core/scene.h"
#include "platform/render/render.h"

class GroundShadow : public eng::BehaviourOf<GroundShadow> {
 public:
  static constexpr float PROBE_LENGTH = 12.f;
  static constexpr float LIFT = 0.03f;  // above the road, so it never sinks into it
  // At this height above the road the shadow has half its size and strength.
  float halfAtHeight = 3.f;

  void Start() override;
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  eng::Vec3 _scale{1, 1, 1};
  float _alpha = 1;
  eng::MaterialPtr _material;
  int _groundMask = 0;
};
