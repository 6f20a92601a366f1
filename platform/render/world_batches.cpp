/*
 * Sorts a render world's visible things into lists of instances, one list per batch. Collect lays
 * the batches out again when the library or its version changes, empties them, readies the culler,
 * then passes renderers, trails and playing particle systems on to be added. The Add functions
 * find their batch by arithmetic on part, lighting and blending, so Layout, BatchFor and AddSprite
 * must agree on the order of batches. Layout also has to run before anything is added, since it
 * sets the part bounds and library pointer that the rest read.
 */
#include "platform/render/world_batches.h"

#include <algorithm>
#include <cmath>


#include <glm/gtc/matrix_transform.hpp>


namespace eng {

namespace {

const std::string EMISSION = "_EMISSION";
const std::string SOFT = "soft";

}  // namespace

void SetRows(float rows[12], const glm::mat4& m) {
  // glm indexes by column first, so this transposes: the translation lands in rows[3], rows[7] and
  // rows[11], and the constant fourth row is dropped.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) rows[r * 4 + c] = m[c][r];
}

bool MaterialLit(const Material& m) {
  return m.shader != "unlit" && m.shader != "particle" && m.shader != "sky" && m.shader != SOFT;
}

Color MaterialLook(const Material& m) {
  Color c = m.color;
  if (m.IsKeywordEnabled(EMISSION)) {
    // The emission's alpha is the weight of the blend: red 0.2 with emission red 1 at alpha 0.5
    // gives 0.6. The material's own alpha is left alone, so emission never changes opacity.
    c.r = Lerp(c.r, m.emission.r, m.emission.a);
    c.g = Lerp(c.g, m.emission.g, m.emission.a);
    c.b = Lerp(c.b, m.emission.b, m.emission.a);
  }
  return c;
}

glm::mat4 WorldBatches::FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& at) {
  return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(at, 1));
}

glm::mat4 WorldMatrix(const SceneObject& o) {
  // Read right to left: a point is scaled, then rotated, then moved.
  glm::mat4 m = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::scale(m, o.lossyScale());
}

void WorldBatches::Layout(const MeshLibrary& meshes) {
  // Opaque batches first, then the blended ones; each holds one part with
  // one lighting. The sprites come last, one batch per shape.
  int parts = meshes.TotalParts();
  // Four batches a part (two lightings, opaque or blended) and then the sprites: 10 parts make 40
  // + 5 = 45.
  _batches.resize(static_cast<size_t>(parts * 4 + SPRITE_SHAPES));
  for (int transparent = 0; transparent < 2; ++transparent)
    for (int part = 0; part < parts; ++part)
      for (int lit = 0; lit < 2; ++lit) {
        // With 10 parts, part 3 has its opaque batches at 6 (unlit) and 7 (lit), its blended ones
        // at 26 and 27.
        Batch& b = _batches[static_cast<size_t>((transparent * parts + part) * 2 + lit)];
        b.part = part;
        b.lit = lit != 0;
        b.transparent = transparent != 0;
        b.sprite = -1;
        b.instances.clear();
      }
  int quad = meshes.FirstPart(meshes.quad());
  for (int shape = 0; shape < SPRITE_SHAPES; ++shape) {
    Batch& b = _batches[static_cast<size_t>(parts * 4 + shape)];
    b.part = quad;
    b.lit = false;
    b.transparent = true;
    b.sprite = shape;
    b.instances.clear();
  }
  MeasureParts(meshes);
  _meshes = &meshes;
  // The added one keeps a library at version 0 distinct from the starting value 0, which stands
  // for no layout yet.
  _layoutVersion = meshes.version() + 1;
}

void WorldBatches::MeasureParts(const MeshLibrary& meshes) {
  _bounds.assign(static_cast<size_t>(meshes.TotalParts()), PartBounds{});
  const auto& vertices = meshes.vertices();
  const auto& indices = meshes.indices();
  for (int i = 0; i < meshes.TotalParts(); ++i) {
    const MeshPart& part = meshes.Part(i);
    // An empty part keeps a zero sphere; going on would turn the untouched 1e30 limits into a
    // meaningless radius.
    if (part.indexCount == 0) continue;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (uint32_t k = part.firstIndex; k < part.firstIndex + part.indexCount; ++k) {
      const float* p = vertices[indices[k]].pos;
      lo = glm::min(lo, Vec3{p[0], p[1], p[2]});
      hi = glm::max(hi, Vec3{p[0], p[1], p[2]});
    }
    PartBounds& b = _bounds[static_cast<size_t>(i)];
    b.center = (lo + hi) * 0.5f;
    // Half the box's diagonal reaches its corners: a 2 by 2 by 1 box has diagonal 3, so radius
    // 1.5.
    b.radius = Magnitude(hi - lo) * 0.5f;
  }
}

bool WorldBatches::MaybeVisible(const glm::mat4& world, int firstPart, int parts) const {
  // One scale for all the parts: the largest axis scale carries each sphere.
  const float scale = ViewCuller::LargestScale(world);
  // One part that may be seen keeps the whole renderer; its other parts are then drawn without a
  // test of their own.
  for (int i = firstPart; i < firstPart + parts; ++i) {
    const PartBounds& b = _bounds[static_cast<size_t>(i)];
    if (_culler.MaybeVisibleScaled(world, b.center, b.radius * scale)) return true;
  }
  return false;
}

Batch& WorldBatches::BatchFor(int part, bool lit, bool transparent) {
  int parts = _meshes->TotalParts();
  return _batches[static_cast<size_t>(((transparent ? 1 : 0) * parts + part) * 2 + (lit ? 1 : 0))];
}

int WorldBatches::InstanceCount() const {
  size_t n = 0;
  for (const Batch& b : _batches) n += b.instances.size();
  return static_cast<int>(n);
}

void WorldBatches::Collect(const RenderWorld& world, const Camera& camera, double time, float aspect) {
  const MeshLibrary& meshes = world.meshes();
  if (_meshes != &meshes || _layoutVersion != meshes.version() + 1) Layout(meshes);
  _scene = &camera.object().scene();
  _world = &world;
  _culler.Prepare(world, camera, aspect);
  // Clearing keeps each list's capacity, which is what spares later frames the allocations.
  for (Batch& b : _batches) b.instances.clear();
  _skinned.Begin(AnimationWorld::Of(*_scene), world);
  for (Renderer* r : world.meshRenderers()) AddRenderer(*r);
  // False means the mesh is not a model's, so it is drawn as a rigid one. A model out of view
  // still returns true and is not added here.
  for (SkinnedMeshRenderer* r : world.skinnedRenderers())
    if (!_skinned.Add(*r, _culler)) AddRenderer(*r);
  for (TrailRenderer* t : world.trails()) AddTrail(*t, time);
  // Effects under a canvas belong to the interface, which draws them flat.
  for (ParticleSystem* p : world.particleSystems())
    if (p->isPlaying() && !p->underCanvas()) AddParticles(*p, camera);
}

void WorldBatches::Add(int part, const Material* material, const glm::mat4& world, float alphaScale) {
  static const Material DEFAULT;
  const Material& m = material ? *material : DEFAULT;
  Color c = MaterialLook(m);
  c.a *= alphaScale;
  Add(part, c, MaterialLit(m), world);
}

void WorldBatches::Add(int part, const Color& c, bool lit, const glm::mat4& world, bool blended) {
  if (c.a <= 0.004f) return;
  // Alpha below 0.999 sends a colour to the blended batches even when the caller did not ask for
  // it.
  Instance& inst = BatchFor(part, lit, blended || c.a < 0.999f).instances.emplace_back();
  SetRows(inst.rows, world);
  inst.color[0] = c.r;
  inst.color[1] = c.g;
  inst.color[2] = c.b;
  inst.color[3] = c.a;
}

void WorldBatches::AddSprite(ParticleShape shape, const Color& c, const glm::mat4& world) {
  if (c.a <= 0.004f) return;
  // Keeps the index within the sprite batches at the end of the list, whatever value the shape
  // holds.
  int index = std::clamp(static_cast<int>(shape), 0, SPRITE_SHAPES - 1);
  Instance& inst = _batches[static_cast<size_t>(_meshes->TotalParts() * 4 + index)].instances.emplace_back();
  SetRows(inst.rows, world);
  inst.color[0] = c.r;
  inst.color[1] = c.g;
  inst.color[2] = c.b;
  inst.color[3] = c.a;
}

void WorldBatches::AddRenderer(Renderer& r) {
  MeshId mesh = r.MeshIn(*_meshes);
  if (mesh == NO_MESH) return;
  glm::mat4 world = _world->DrawnMatrix(r.object(), r.tickPlacement);
  // Centre and size are in the object's own units: size scales the mesh about its origin, then
  // centre shifts it, and the object's matrix applies last.
  if (r.center != ZERO || r.size != ONE) world = glm::scale(glm::translate(world, r.center), r.size);
  int first = _meshes->FirstPart(mesh);
  int parts = _meshes->PartCount(mesh);
  const auto& slots = r.sharedMaterials;
  // Only the first slot decides this, and the whole renderer becomes one sprite, added without the
  // visibility test below.
  if (!slots.empty() && slots[0] && slots[0]->shader == SOFT) {
    AddSprite(ParticleShape::Soft, MaterialLook(*slots[0]), world);
    return;
  }
  if (!MaybeVisible(world, first, parts)) return;
  for (int i = 0; i < parts; ++i) {
    const Material* m = nullptr;
    // Parts beyond the last slot share its material: two slots over four parts give 0, 1, 1, 1. An
    // empty slot falls back to the default material in Add.
    if (!slots.empty()) m = slots[std::min(static_cast<size_t>(i), slots.size() - 1)].get();
    Add(first + i, m, world);
  }
}

}  // namespace eng
