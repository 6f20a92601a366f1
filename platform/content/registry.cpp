/*
 * Links type names written in content to code. Register files a factory under a name and that name
 * under a type index, so Make goes from name to object and NameOf goes back. The constructor
 * registers the engine's own types before a game can add to them. A lookup that finds nothing
 * returns null or an empty string, which the caller has to test for.
 */
#include "platform/content/registry.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/content/animation_content.h"
#include "platform/core/engine.h"
#include "platform/core/excerpt.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_library.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace eng {

BehaviourRegistry::BehaviourRegistry() { RegisterEngineTypes(*this); }

BehaviourRegistry& BehaviourRegistry::Of(Scene& scene) { return scene.engine().Module<BehaviourRegistry>(); }

std::unique_ptr<Behaviour> BehaviourRegistry::Make(const std::string& name) const {
  auto it = _factories.find(name);
  return it == _factories.end() ? nullptr : it->second();
}

std::string BehaviourRegistry::NameOf(const Behaviour& b) const {
  // The list reaches only to the highest index registered and holds empty names in its gaps, so an
  // unregistered type gives an empty string either way.
  const uint16_t type = b.ClassTypeIndex();
  return type < _names.size() ? _names[type] : std::string();
}

const std::vector<BehaviourRegistry::Check>* BehaviourRegistry::ChecksOf(const Behaviour& b) const {
  // Null covers both an index past the list and an empty slot left when a higher index grew it.
  // The result points into the list, so an AddCheck that resizes it leaves the pointer dangling.
  const uint16_t type = b.ClassTypeIndex();
  return type < _checks.size() && !_checks[type].empty() ? &_checks[type] : nullptr;
}

const std::vector<std::pair<std::string, int32_t>>* BehaviourRegistry::EnumMembers(const std::type_info& t) const {
  auto it = _enums.find(std::type_index(t));
  return it == _enums.end() ? nullptr : &it->second;
}

namespace {

// A renderer names a shape of its engine's mesh library; an unknown name
// would draw a cube in its place.
template <class R>
void CheckMeshName(BehaviourRegistry& r) {
  r.AddCheck<R>([](const R& renderer, std::string& field) -> std::string {
    const MeshLibrary& meshes = RenderWorld::Of(renderer.object().scene()).meshes();
    if (meshes.Knows(renderer.mesh())) return "";
    // "model/mesh" names a model's mesh: the animation checks look at those.
    if (IsA<SkinnedMeshRenderer>(&renderer) && renderer.mesh().find('/') != std::string::npos) return "";
    std::string names;
    for (const std::string& n : meshes.Names()) names += (names.empty() ? "" : ", ") + n;
    field = "mesh";
    return "one of the meshes " + names + " (\"" + Excerpt(renderer.mesh()) + "\" is not one)";
  });
}

}  // namespace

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
  // ChecksOf looks at one type index only, so the skinned renderer needs the check added under its
  // own.
  CheckMeshName<MeshRenderer>(r);
  CheckMeshName<SkinnedMeshRenderer>(r);
  // Nothing here ties these numbers to the enumerators, so renumbering an enum means changing its
  // list too.
  r.RegisterEnum<TextAlignment>({{"Center", 0}, {"Left", 1}, {"Right", 2}});
  r.RegisterEnum<ParticleShape>({{"Soft", 0}, {"Disc", 1}, {"Star", 2}, {"Paper", 3}, {"Rays", 4}});
  r.RegisterEnum<ParticleEmitter>({{"Burst", 0}, {"Ring", 1}, {"Rain", 2}, {"Still", 3}, {"Sphere", 4}});
  AddAnimationChecks(r);
}

}  // namespace eng
