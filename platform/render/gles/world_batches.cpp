/*
 * Sorts renderers, trails and particle bursts into a fixed set of batches, as instances of a
 * matrix and a colour. Collect empties the batches, then sends enabled renderers to AddTrail or
 * AddRenderer and playing particle systems to AddParticles; all three end in the colour form of
 * Add, which picks the batch. The constructor lays the batches out and BatchFor finds them again
 * by arithmetic, so the two index formulas must stay the same.
 */
#include "platform/render/gles/world_batches.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace eng::gles {

namespace {

// Bosses light up while they are hit.
constexpr float kEmissionWhiteness = 0.4f;

const std::string kEmission = "_EMISSION";

// A shader name not listed here, an empty one included, counts as lit.
bool IsLit(const Material& m) { return m.shader != "unlit" && m.shader != "particle" && m.shader != "sky"; }

Color LookOf(const Material& m) {
  Color c = m.color;
  if (m.IsKeywordEnabled(kEmission)) {
    c.r = Lerp(c.r, 1, kEmissionWhiteness);
    c.g = Lerp(c.g, 1, kEmissionWhiteness);
    c.b = Lerp(c.b, 1, kEmissionWhiteness);
  }
  return c;
}

// glm stores columns, hence m[c][r]. The bottom row is dropped, which is right only for affine
// matrices; the translation ends up in elements 3, 7 and 11.
void SetRows(Instance& inst, const glm::mat4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) inst.rows[r * 4 + c] = m[c][r];
}

}  // namespace

glm::mat4 WorldBatches::FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& at) {
  return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(at, 1));
}

glm::mat4 WorldMatrix(const SceneObject& o) {
  glm::mat4 m = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::scale(m, o.lossyScale());
}

WorldBatches::WorldBatches(const MeshLibrary& meshes) : _meshes(meshes) {
  // Opaque batches first, then the blended ones; each holds one part with one lighting.
  int parts = meshes.TotalParts();
  _batches.resize(static_cast<size_t>(parts * 4));
  for (int transparent = 0; transparent < 2; ++transparent)
    for (int part = 0; part < parts; ++part)
      for (int lit = 0; lit < 2; ++lit) {
        Batch& b = _batches[static_cast<size_t>((transparent * parts + part) * 2 + lit)];
        b.part = part;
        b.lit = lit != 0;
        b.transparent = transparent != 0;
      }
}

// With 10 parts, part 3 lit and blended is (1 * 10 + 3) * 2 + 1 = 27 of 40. The library's part
// count must still be what it was at construction, or the index no longer matches the layout.
Batch& WorldBatches::BatchFor(int part, bool lit, bool transparent) {
  int parts = _meshes.TotalParts();
  return _batches[static_cast<size_t>(((transparent ? 1 : 0) * parts + part) * 2 + (lit ? 1 : 0))];
}

int WorldBatches::InstanceCount() const {
  size_t n = 0;
  for (const Batch& b : _batches) n += b.instances.size();
  return static_cast<int>(n);
}

void WorldBatches::Collect(const Scene& scene, const Camera& camera, double time) {
  _scene = &scene;
  for (Batch& b : _batches) b.instances.clear();
  scene.ForEachActive<Renderer>([&](Renderer* r) {
    if (!r->enabled()) return;
    if (auto* trail = dynamic_cast<TrailRenderer*>(r))
      AddTrail(*trail, time);
    else
      AddRenderer(*r);
  });
  scene.ForEachActive<ParticleSystem>([&](ParticleSystem* p) {
    // Effects under a canvas belong to the interface, which draws them flat.
    if (p->enabled() && p->isPlaying() && !p->object().GetBehaviourInParent<Canvas>()) AddParticles(*p, camera);
  });
  // A zero count on a trail that no longer exists lets HistoryFor hand its slot to a new trail.
  for (TrailHistory& h : _trails)
    if (!scene.ResolveBehaviour(h.id)) h.count = 0;
}

void WorldBatches::Add(int part, const Material* material, const glm::mat4& world, float alphaScale) {
  static const Material kDefault;
  const Material& m = material ? *material : kDefault;
  Color c = LookOf(m);
  c.a *= alphaScale;
  Add(part, c, IsLit(m), world);
}

// Setting blended puts an instance among the transparent batches even at full alpha; otherwise an
// alpha below 0.999 decides. Nearly invisible instances are dropped.
void WorldBatches::Add(int part, const Color& c, bool lit, const glm::mat4& world, bool blended) {
  if (c.a <= 0.004f) return;
  Instance& inst = BatchFor(part, lit, blended || c.a < 0.999f).instances.emplace_back();
  SetRows(inst, world);
  inst.color[0] = c.r;
  inst.color[1] = c.g;
  inst.color[2] = c.b;
  inst.color[3] = c.a;
}

void WorldBatches::AddRenderer(Renderer& r) {
  MeshKind kind = MeshKindFromName(r.mesh);
  if (kind == MeshKind::None) return;
  const SceneObject& o = r.object();
  glm::mat4 world = WorldMatrix(o);
  // A box's renderer shows the box: content sizes road pieces, rails and
  // ramps by their colliders.
  if (const BoxCollider* box = o.GetBehaviour<BoxCollider>())
    world = glm::scale(glm::translate(world, box->center), box->size);
  int first = _meshes.FirstPart(kind);
  int parts = _meshes.PartCount(kind);
  const auto& slots = r.sharedMaterials;
  for (int i = 0; i < parts; ++i) {
    const Material* m = nullptr;
    // The last slot serves all remaining parts: with 2 materials and 4 parts, parts 1 to 3 share
    // slot 1. With no slots m stays null, and Add uses a default Material.
    if (!slots.empty()) m = slots[std::min(static_cast<size_t>(i), slots.size() - 1)].get();
    Add(first + i, m, world);
  }
}

}  // namespace eng::gles
