/*
 * Two independent key-driven components: one pushes its object's rigid body, the other turns a
 * source object and passes its direction and position to a material.
 */
#include "game/devtools/test_components.h"

#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/time.h"

namespace {
constexpr float TURN_DEGREES_PER_SECOND = 10;
}

void TestMove::Update() {
  // True only on the frame the key goes down, so holding A adds a single impulse.
  if (!eng::Input::GetKeyDown(eng::Key::A)) return;
  eng::Log::Info("AAA");
  if (auto* body = object().GetBehaviour<eng::Rigidbody>()) body->AddForce(-eng::RIGHT, eng::ForceMode::Impulse);
}

void TestShader::Awake() { _skinnedMeshRenderer = object().GetBehaviour<eng::SkinnedMeshRenderer>(); }

void TestShader::Describe(eng::FieldVisitor& v) { v("dirTran", dirTran); }

void TestShader::Update() {
  eng::SceneObject* source = dirTran.Get();
  if (!source) return;
  // Scaled by frame time: a 0.02 s frame turns 0.2 degrees. Holding both keys cancels out.
  float turn = TURN_DEGREES_PER_SECOND * eng::Time::deltaTime();
  if (eng::Input::GetKey(eng::Key::A)) source->Rotate(eng::UP, turn);
  if (eng::Input::GetKey(eng::Key::D)) source->Rotate(-eng::UP, turn);
  // Comes after the turns, so the material gets this frame's direction.
  if (auto* r = _skinnedMeshRenderer.Get()) Set(*r->material(), source->forward(), source->localPosition());
}

void TestShader::Set(eng::Material& material, const eng::Vec3& dir, const eng::Vec3& center) {
  material.SetVector("_Dir", {dir.x, dir.y, dir.z, 0});
  material.SetVector("_Center", {center.x, center.y, center.z, 0});
}
