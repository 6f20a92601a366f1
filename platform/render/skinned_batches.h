// What the skinned path draws this frame: every skinned renderer whose mesh
// is a model's, one batch per model part and lighting, each instance the
// character's world matrix, colour and the offset of its joints in the
// frame's palette. Knows nothing of GL. The lists are kept between frames,
// so once grown, gathering allocates nothing.
#pragma once

#include <vector>

#include "platform/anim/animation_world.h"
#include "platform/render/view_culler.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"

namespace eng {

struct SkinnedInstance {
  float rows[12];
  float color[4];
  float palette;  // first joint of the character in the palette
};

struct SkinnedBatch {
  int part = 0;  // SkinnedMeshLibrary part index
  bool lit = true;
  std::vector<SkinnedInstance> instances;
};

class SkinnedBatches {
 public:
  // Starts a frame's gathering from `animation`'s meshes and palette;
  // characters stand where `world` draws them (between ticks, when it blends).
  void Begin(const AnimationWorld& animation, const RenderWorld& world);
  // Takes a renderer whose mesh is a model's (adding it unless `culler`
  // finds it out of view); false, and nothing added, for any other mesh.
  bool Add(const SkinnedMeshRenderer& r, const ViewCuller& culler);

  const std::vector<SkinnedBatch>& batches() const { return _batches; }
  int InstanceCount() const;
  const AnimationWorld* animation() const { return _animation; }

 private:
  const AnimationWorld* _animation = nullptr;
  const RenderWorld* _world = nullptr;
  uint32_t _layoutVersion = 0;  // mesh library version of the layout, plus one
  std::vector<SkinnedBatch> _batches;
};

}  // namespace eng
