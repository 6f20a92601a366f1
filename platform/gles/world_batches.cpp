/*
 * Turns the scene's active renderers, trails and particle systems into instance lists, grouped so
 * that one batch holds one mesh part with one lighting and one blend mode. The constructor lays
 * out the batches once; Collect empties and refills them, and everything ends in the colour
 * overload of Add, which picks the batch and writes matrix and colour. Particles keep no state
 * here and are recomputed from play time and id, while trails keep a point history from one
 * Collect to the next. Collect stores the scene first, because HistoryFor resolves ids through it.
 */
#include "platform/gles/world_batches.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics.h"
#include "platform/ui.h"

namespace eng::gles {

namespace {

// Particles: a burst thrown up and out, falling back and fading.
constexpr int kMaxParticlesPerSystem = 200;
// Multiplied by t * t without the usual half, so the real downward acceleration is 8.
constexpr float kParticleGravity = 4.f;
constexpr float kParticleSize = 0.28f;
// Bosses light up while they are hit.
constexpr float kEmissionWhiteness = 0.4f;
// A trail gets a new point once its end has moved this far.
constexpr float kTrailStep = 0.25f;

const std::string kEmission = "_EMISSION";

// Advances the caller's state and returns a number in [0, 1). The top 24 bits are used because a
// float holds them exactly, so rounding can't reach 1.
float Unit(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.f;
}

bool IsLit(const Material& m) { return m.shader != "unlit" && m.shader != "particle" && m.shader != "sky"; }

// Moves the colour 40% of the way to white while the emission keyword is on, so 0.5 becomes 0.7.
// Alpha stays as it is, so the flash can't change which batch is picked.
Color LookOf(const Material& m) {
  Color c = m.color;
  if (m.IsKeywordEnabled(kEmission)) {
    c.r = Lerp(c.r, 1, kEmissionWhiteness);
    c.g = Lerp(c.g, 1, kEmissionWhiteness);
    c.b = Lerp(c.b, 1, kEmissionWhiteness);
  }
  return c;
}

// glm indexes by column first, hence m[c][r]. The fourth row is dropped, which is harmless while
// the matrices are affine.
void SetRows(Instance& inst, const glm::mat4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) inst.rows[r * 4 + c] = m[c][r];
}

glm::mat4 FromAxes(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& at) {
  return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(at, 1));
}

}  // namespace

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

// Uses the same index formula as the constructor, so the two must change together. With 10 parts,
// part 3 lit and transparent is (10 + 3) * 2 + 1 = 27 of 40.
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
  // Emptying the history of a renderer that is gone lets HistoryFor hand its slot to a new trail.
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

// Nearly invisible instances are dropped, and alpha below 0.999 selects the blended batch. Passing
// blended as true forces that batch even at full alpha, as the particles do.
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
    // With fewer materials than parts the last one is repeated: 3 parts and 2 slots use 0, 1, 1.
    // An empty list or a null slot leads to the default material in Add.
    if (!slots.empty()) m = slots[std::min(static_cast<size_t>(i), slots.size() - 1)].get();
    Add(first + i, m, world);
  }
}

void WorldBatches::AddParticles(const ParticleSystem& p, const Camera& camera) {
  // The lower bound keeps fmod and the division below away from zero.
  float duration = std::max(p.duration, 0.05f);
  // A burst that doesn't loop runs on past its duration; life then stays at 1, alpha becomes 0 and
  // Add drops its particles.
  float t = p.loop ? std::fmod(p.playTime(), duration) : p.playTime();
  float life = Clamp01(t / duration);
  Quat look = camera.object().rotation();
  Vec3 right = look * kRight, up = look * kUp, forward = look * kForward;
  Vec3 origin = p.object().position();
  int quad = _meshes.FirstPart(MeshKind::Quad);
  uint32_t seed = p.id().index * 2654435761u + p.id().gen;
  int count = std::clamp(p.burstCount, 0, kMaxParticlesPerSystem);
  for (int i = 0; i < count; ++i) {
    // Each particle restarts from its own seed, so it gets the same direction, speed and size in
    // every frame. The order of the Unit calls below is part of that result.
    uint32_t s = seed + static_cast<uint32_t>(i) * 747796405u;
    float theta = Unit(s) * 6.2831853f;
    float y = 0.25f + 0.75f * Unit(s);
    // Gives the direction unit length: y = 0.6 leaves a ring radius of 0.8. Since y is at least
    // 0.25, particles always start upwards.
    float ring = std::sqrt(std::max(0.f, 1 - y * y));
    Vec3 dir{std::cos(theta) * ring, y, std::sin(theta) * ring};
    float speed = 2.5f + 3.f * Unit(s);
    Vec3 at = origin + dir * (speed * t) - Vec3{0, kParticleGravity * t * t, 0};
    float size = kParticleSize * (1 - 0.7f * life) * (0.6f + 0.8f * Unit(s));
    Color c = p.startColor;
    c.a *= 1 - life * life;
    Add(quad, c, false, FromAxes(right * size, up * size, forward * size, at), true);
  }
}

// Looks for the trail's own history first, then for an empty one whose renderer is gone, and grows
// the list last. An empty history of a living trail is not taken over.
WorldBatches::TrailHistory& WorldBatches::HistoryFor(const TrailRenderer& t) {
  for (TrailHistory& h : _trails)
    if (h.id == t.id()) return h;
  for (TrailHistory& h : _trails)
    if (h.count == 0 && !_scene->ResolveBehaviour(h.id)) {
      h.id = t.id();
      return h;
    }
  TrailHistory& h = _trails.emplace_back();
  h.id = t.id();
  return h;
}

void WorldBatches::AddTrail(const TrailRenderer& t, double time) {
  TrailHistory& h = HistoryFor(t);
  Vec3 end = t.object().position();
  // Forget what is older than the trail's length in time.
  int keep = 0;
  // Compacts in place, oldest point first; keep never passes i, so no unread point is overwritten.
  for (int i = 0; i < h.count; ++i)
    if (time - h.times[static_cast<size_t>(i)] <= t.time) {
      h.points[static_cast<size_t>(keep)] = h.points[static_cast<size_t>(i)];
      h.times[static_cast<size_t>(keep)] = h.times[static_cast<size_t>(i)];
      ++keep;
    }
  h.count = keep;
  bool moved = h.count == 0 || Magnitude(end - h.points[static_cast<size_t>(h.count - 1)]) >= kTrailStep;
  if (moved) {
    // A full history loses its oldest point to make room for the new one.
    if (h.count == TrailHistory::kPoints) {
      std::move(h.points.begin() + 1, h.points.end(), h.points.begin());
      std::move(h.times.begin() + 1, h.times.end(), h.times.begin());
      --h.count;
    }
    h.points[static_cast<size_t>(h.count)] = end;
    h.times[static_cast<size_t>(h.count)] = time;
    ++h.count;
  }
  const Material* m = t.sharedMaterial().get();
  int quad = _meshes.FirstPart(MeshKind::Quad);
  for (int i = 0; i < h.count; ++i) {
    Vec3 a = h.points[static_cast<size_t>(i)];
    // The newest point is joined to the current end, so the ribbon reaches the object even between
    // stored points.
    Vec3 b = i + 1 < h.count ? h.points[static_cast<size_t>(i + 1)] : end;
    Vec3 d = b - a;
    if (Magnitude(d) < 1e-4f) continue;
    // At right angles to d in the horizontal plane: d = (3, 0, 4) gives (0.8, 0, -0.6) before the
    // width is applied.
    Vec3 side = Normalized(Vec3{d.z, 0, -d.x}) * t.width;
    // Runs from 0 for a new point to 1 at the end of the trail's time, and alpha is scaled by what
    // remains. A time of zero counts as fully aged, so nothing is drawn.
    float age = t.time > 0 ? static_cast<float>((time - h.times[static_cast<size_t>(i)]) / t.time) : 1.f;
    Add(quad, m, FromAxes(side, d, kUp * 0.01f, (a + b) * 0.5f), Clamp01(1 - age));
  }
}

}  // namespace eng::gles
