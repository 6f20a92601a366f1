// Small components for trying things out in a scene; nothing in the game
// uses them.
#pragma once

#include "platform/core/math.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"

// Key A: a one-unit impulse to the left on the object's rigid body.
class TestMove : public eng::BehaviourOf<TestMove> {
 public:
  void Update() override;
};

// Feeds a direction and a centre from `dirTran` to the object's own
// material; keys A and D turn `dirTran`.
class TestShader : public eng::BehaviourOf<TestShader> {
 public:
  eng::Ref<eng::SkinnedMeshRenderer> _skinnedMeshRenderer;
  eng::ObjectRef dirTran;

  void Awake() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

  void Set(eng::Material& material, const eng::Vec3& dir, const eng::Vec3& center);
};

class SkinnedTest : public eng::BehaviourOf<SkinnedTest> {};
