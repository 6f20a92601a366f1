// What the 3D pass draws this frame, gathered from a render world: one
// batch of instances per mesh part, lighting and blending, so each batch is a
// single instanced draw. Knows nothing of GL, so it can be checked without a
// context. The lists are kept between frames: once they have grown to the
// world's size, gathering allocates nothing.
#pragma once

#include <vector>

#include "platform/core/scene.h"
#include "platform/render/skinned_batches.h"
#include "platform/render/view_culler.h"
#include "platform/render/mesh_library.h"
#include "platform/render/render_world.h"

namespace eng {

// One drawn copy of a mesh part: the object's world matrix (its top three
// rows) and its colour.
struct Instance {
  float rows[12];
  float color[4];
};

// Instances of one mesh part with one lighting and blending. Skinned model
// parts have batches of their own (skinned_batches.h).
struct Batch {
  int part = 0;  // MeshLibrary part index
  bool lit = true;
  bool transparent = false;
  // A particle shape (ParticleShape) the sprite program draws on the quad
  // part; -1 for a mesh part drawn as it is.
  int sprite = -1;
  std::vector<Instance> instances;
};

// Sprite shapes the 3D pass draws, one batch each.
inline constexpr int SPRITE_SHAPES = 5;

class WorldBatches {
 public:
  WorldBatches() = default;

  // Gathers every mesh renderer, playing particle system and trail of the
  // world. `camera` turns particles toward it and, with the frame's
  // `aspect` (width over height), decides what it cannot see; `time` is the
  // game clock that trails age by.
  void Collect(const RenderWorld& world, const Camera& camera, double time, float aspect);

  // Batches in drawing order: opaque ones first, then the blended ones,
  // within each by mesh part; then the sprites, by shape. A renderer whose
  // material's shader is "soft" is drawn as a soft round spot filling its
  // square (a blob shadow, a glow), whatever its mesh.
  const std::vector<Batch>& batches() const { return _batches; }
  int InstanceCount() const;
  // Skinned model parts of the same gathering.
  const SkinnedBatches& skinned() const { return _skinned; }
  // The library of the last Collect (its parts are what batches name).
  const MeshLibrary* meshes() const { return _meshes; }

 private:
  void AddRenderer(Renderer& r);
  void AddParticles(const ParticleSystem& p, const Camera& camera);
  void AddSprite(ParticleShape shape, const Color& color, const glm::mat4& world);
  // False when a renderer cannot be seen: wholly behind the camera, beside
  // the view, or beyond the distance where fog has turned everything into
  // the sky's colour.
  bool MaybeVisible(const glm::mat4& world, int firstPart, int parts) const;
  void AddTrail(const TrailRenderer& t, double time);
  void Add(int part, const Material* material, const glm::mat4& world, float alphaScale = 1.f);
  // `blended` puts it among the blended things whatever its alpha (a fading particle).
  void Add(int part, const Color& color, bool lit, const glm::mat4& world, bool blended = false);
  Batch& BatchFor(int part, bool lit, bool transparent);
  // Lays out one batch per part, lighting and blending of the library, again
  // whenever the library has grown.
  void Layout(const MeshLibrary& meshes);
  void MeasureParts(const MeshLibrary& meshes);
  // A matrix whose columns are the given axes, placed at `at`.
  static glm::mat4 FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& at);

  // A sphere around each mesh part, in the part's own units.
  struct PartBounds {
    Vec3 center{0, 0, 0};
    float radius = 0;
  };

  const MeshLibrary* _meshes = nullptr;
  const RenderWorld* _world = nullptr;  // of the last Collect
  std::vector<PartBounds> _bounds;
  uint32_t _layoutVersion = 0;  // library version of the layout, plus one
  const Scene* _scene = nullptr;
  std::vector<Batch> _batches;
  ViewCuller _culler;
  SkinnedBatches _skinned;
};

// How a material shows: its colour (blended toward the emission colour
// while "_EMISSION" is on), and whether light falls on it.
Color MaterialLook(const Material& m);
bool MaterialLit(const Material& m);

// The object's world matrix as the engine places it: world position, world
// rotation and the product of the local scales.
glm::mat4 WorldMatrix(const SceneObject& o);
// The rows of a world matrix into an instance's twelve floats.
void SetRows(float rows[12], const glm::mat4& m);

}  // namespace eng
