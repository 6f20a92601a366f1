/*
 * Gathers visible skinned meshes into instance lists, one list per mesh part and lighting kind.
 * Begin must run before Add in each frame: it sizes the lists to the mesh library, empties them
 * and remembers the world that supplies placements.
 */
#include "platform/render/skinned_batches.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/world_batches.h"

namespace eng {

void SkinnedBatches::Begin(const AnimationWorld& animation, const RenderWorld& world) {
  _world = &world;
  const SkinnedMeshLibrary& meshes = animation.meshes();
  if (_animation != &animation || _layoutVersion != meshes.version() + 1) {
    // Each part owns two neighbouring batches, unlit then lit: part 3 has 6 and 7. They are laid
    // out again only for another animation world or a changed library.
    _batches.resize(static_cast<size_t>(meshes.TotalParts() * 2));
    for (size_t i = 0; i < _batches.size(); ++i) {
      _batches[i].part = static_cast<int>(i / 2);
      _batches[i].lit = i % 2 == 1;
    }
    _animation = &animation;
    _layoutVersion = meshes.version() + 1;
  }
  for (SkinnedBatch& b : _batches) b.instances.clear();
}

int SkinnedBatches::InstanceCount() const {
  // Counts drawn parts, not characters: a visible mesh with three opaque parts adds 3.
  size_t n = 0;
  for (const SkinnedBatch& b : _batches) n += b.instances.size();
  return static_cast<int>(n);
}

bool SkinnedBatches::Add(const SkinnedMeshRenderer& r, const ViewCuller& culler) {
  if (!_animation) return false;
  const SkinnedMeshLibrary& meshes = _animation->meshes();
  const int mesh = r.SkinnedMeshIn(meshes);
  // False means the mesh is no model's and was not handled here; a culled mesh still returns true.
  if (mesh < 0) return false;
  const SkinnedMeshLibrary::Entry& e = meshes.entry(mesh);
  // Posed meshes stand where their character stands; one with no
  // character of its model stands in its bind pose where it is.
  const Animator* a = r.animator();
  // The pose is used only if the animator runs the very model this mesh came from, since the
  // palette belongs to that model's joints.
  const bool posed = a && a->posed() && a->boundController()->model.get() == e.model;
  const glm::mat4 world = _world->DrawnMatrix(posed ? a->object() : r.object(), r.tickPlacement);
  if (!culler.MaybeVisible(world, e.boundsCenter, e.boundsRadius)) return true;
  const float palette = static_cast<float>(posed ? a->paletteOffset() : BIND_POSE_PALETTE);
  const auto& slots = r.sharedMaterials;
  for (int i = 0; i < e.partCount; ++i) {
    const int part = e.firstPart + i;
    // Parts beyond the last slot reuse it: with two slots, four parts take 0, 1, 1, 1. With no
    // material the part's own colour is used, and it is drawn lit.
    const Material* m = slots.empty() ? nullptr : slots[std::min(static_cast<size_t>(i), slots.size() - 1)].get();
    Color c = m ? MaterialLook(*m) : meshes.part(part).color;
    if (c.a <= 0.004f) continue;
    SkinnedBatch& b = _batches[static_cast<size_t>(part * 2 + ((!m || MaterialLit(*m)) ? 1 : 0))];
    SkinnedInstance& inst = b.instances.emplace_back();
    SetRows(inst.rows, world);
    inst.color[0] = c.r;
    inst.color[1] = c.g;
    inst.color[2] = c.b;
    inst.color[3] = c.a;
    inst.palette = palette;
  }
  return true;
}

}  // namespace eng
