#include "platform/content/registry.h"

#include "platform/anim/animator.h"
#include "platform/content/animation_content.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace eng {

BehaviourRegistry::BehaviourRegistry() { RegisterEngineTypes(*this); }

BehaviourRegistry& BehaviourRegistry::Of(Scene& scene) { return scene.engine().Module<BehaviourRegistry>(); }

std::unique_ptr<Behaviour> BehaviourRegistry::Make(const std::string& name) const {
  auto it = _factories.find(name);
  return it == _factories.end() ? nullptr : it->second();
}

std::string BehaviourRegistry::NameOf(const Behaviour& b) const {
  auto it = _names.find(std::type_index(typeid(b)));
  return it == _names.end() ? std::string() : it->second;
}

const std::vector<BehaviourRegistry::Check>* BehaviourRegistry::ChecksOf(const Behaviour& b) const {
  auto it = _checks.find(std::type_index(typeid(b)));
  return it == _checks.end() ? nullptr : &it->second;
}

const std::vector<std::pair<std::string, int32_t>>* BehaviourRegistry::EnumMembers(const std::type_info& t) const {
  auto it = _enums.find(std::type_index(t));
  return it == _enums.end() ? nullptr : &it->second;
}

void RegisterEngineTypes(BehaviourRegistry& r) {
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.Register<TrailRenderer>("TrailRenderer");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<Camera>("Camera");
  r.Register<Animator>("Animator");
  r.Register<AudioSource>("AudioSource");
  r.Register<Canvas>("Canvas");
  r.Register<UIRect>("UIRect");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  AddAnimationChecks(r);
}

}  // namespace eng
