// Render data: materials, renderers, particle systems, trails and cameras.
// This layer only holds the data; each enabled piece joins its engine's
// render world (render_world.h), which a drawing backend (GLES3) reads. The
// headless build draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/render/tick_placement.h"

namespace eng {

class TweenHandle;

class RenderWorld;
class MeshLibrary;
class Animator;
class SkinnedMeshLibrary;

class Material : public Asset {
 public:
  Color color{1, 1, 1, 1};
  // Look of the surface for the backend: "lit", "unlit", "sky", "particle", "soft" (a soft round spot).
  std::string shader = "lit";
  // While the "_EMISSION" keyword is on the surface blends toward this
  // colour by its alpha (a hit flash).
  Color emission{1, 1, 1, 0.4f};

  void EnableKeyword(const std::string& k) { _keywords.insert(k); }
  void DisableKeyword(const std::string& k) { _keywords.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return _keywords.count(k) != 0; }
  void SetVector(const std::string& name, const Vec4& v) { _vectors[name] = v; }
  Vec4 GetVector(const std::string& name) const;
  // A private copy (for an object's own instance).
  std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

 private:
  std::set<std::string> _keywords;
  std::map<std::string, Vec4> _vectors;
};
using MaterialPtr = std::shared_ptr<Material>;

// A renderer with material slots. material() gives the object's own instance
// of slot 0, made on the first request, so changes show on this object alone;
// sharedMaterials are the authored assets (or the instance, once made).
// The mesh is drawn in the object's frame, scaled by `size` and moved by
// `center` (both in the object's local units), so a shape of unit size
// fills any box.
class Renderer : public Behaviour {
 public:
  std::vector<MaterialPtr> sharedMaterials;
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};

  // Shape by its name in the mesh library ("cube", "sphere", ..., "none").
  const std::string& mesh() const { return _mesh; }
  void SetMesh(std::string name);
  // The shape's id in `meshes`: NO_MESH for "none", a cube for a name the
  // library lacks. Worked out once per name and library version.
  int32_t MeshIn(const MeshLibrary& meshes) const;

  MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void SetSharedMaterial(MaterialPtr m);
  // The object's own instance of slot 0 (made on first request).
  MaterialPtr material();
  // Assigning puts `m` itself in slot 0. Unless `m` is already this object's
  // instance, the next material() call makes a fresh copy of it, so a shared
  // asset assigned here is never changed through material().
  void SetMaterial(MaterialPtr m);
  void SetMaterialAt(size_t slot, MaterialPtr m);
  void Describe(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The last two ticks of the object it is drawn at, kept by the render
  // world while drawing blends between ticks.
  TickPlacement tickPlacement;

 protected:
  Renderer() = default;
  // A clone starts from the same slots but owns no instance: its first
  // material() request copies whatever slot 0 holds.
  Renderer(const Renderer& o);

 private:
  friend class RenderWorld;
  std::string _mesh = "cube";
  // The copy material() made; slot 0 is ours only while it still holds it.
  std::weak_ptr<Material> _instance;
  mutable int32_t _meshId = 0;
  mutable uint32_t _meshVersion = 0;  // library version _meshId was found in; 0: not yet
  int _worldSlot = -1;
};

class MeshRenderer : public BehaviourOf<MeshRenderer, Renderer> {};
// A mesh posed by a character's joints. Its mesh may be a model's
// ("robot/Body", see platform/anim/): it is then drawn where the first
// Animator on its object or above stands, in that animator's pose (its own
// placement is the model's business). Any other mesh draws as a plain one.
class SkinnedMeshRenderer : public BehaviourOf<SkinnedMeshRenderer, Renderer> {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& o) : BehaviourOf(o) {}
  // The animator that poses it (found when it is switched on); null when none.
  Animator* animator() const;
  // The model mesh's id in `meshes`, -1 when the mesh is no model's.
  // Worked out once per name and library version.
  int SkinnedMeshIn(const SkinnedMeshLibrary& meshes) const;
  void OnEnable() override;

 private:
  Ref<Animator> _animator;
  mutable int _skinnedMesh = -1;
  mutable uint32_t _skinnedVersion = 0;  // library version plus one; 0: not yet
  mutable std::string _skinnedName;
};
// A streak left behind a moving object: it reaches back `time` seconds of
// game time along the object's path, and no farther than `length` world
// units (0: no limit), so a burst of speed does not stretch it; it is
// `width` wide at the object and narrows to `endWidth` at its end while it
// fades out. The points it passed are kept every frame after the frame's
// movement (LateUpdate), whether or not anything draws it, so a picture of
// any frame shows the streak that frame has.
class TrailRenderer : public BehaviourOf<TrailRenderer, Renderer> {
 public:
  // A point is kept once the object has moved this far from the last one.
  static constexpr float STEP = 0.25f;
  static constexpr int MAX_POINTS = 40;
  struct Point {
    Vec3 at{0, 0, 0};
    double time = 0;  // game seconds when the object passed it
  };

  float time = 0.5f;
  float length = 0;
  float width = 0.3f;
  float endWidth = 0;

  TrailRenderer() = default;
  // A clone gets the authored settings and starts without a streak.
  TrailRenderer(const TrailRenderer& o);

  // The kept points, oldest first, none older than `time`; the streak runs
  // from them to where the object is now.
  int pointCount() const { return _count; }
  const Point& point(int i) const { return _points[static_cast<size_t>(i)]; }
  // How far along the streak a place `age` game seconds and `distance`
  // units (along the path) behind the object is: 0 at the object, 1 at the
  // streak's end, whichever of its time and its length ends it first.
  float ShareAlong(double age, float distance) const;
  // The streak's width and how much of its colour shows at a share along it.
  float WidthAt(float share) const { return width + (endWidth - width) * share; }
  // Faster toward the end than a straight line, so the streak reads as
  // thinning out rather than stopping at a hard edge.
  static float FadeAt(float share) { return (1 - share) * (1 - share); }

  void OnEnable() override;
  void LateUpdate() override;
  void Describe(FieldVisitor& v) override;

 private:
  std::array<Point, MAX_POINTS> _points{};
  int _count = 0;
};

// What a particle looks like.
enum class ParticleShape : int32_t {
  Soft = 0,   // a round puff fading out toward its edge (dust, smoke, glow)
  Disc = 1,   // a round drop with a crisp edge (paint, splashes)
  Star = 2,   // a five-pointed star
  Paper = 3,  // a small sheet that flutters as it spins (confetti)
  Rays = 4,   // a wheel of light rays fading out from its middle (a winner's glow)
};

// How a burst throws its particles.
enum class ParticleEmitter : int32_t {
  Burst = 0,  // up and out in a wide cone, falling back
  Ring = 1,   // flat along the ground in every direction, barely rising
  Rain = 2,   // from above, spread across a band `area` wide, falling and drifting
  Still = 3,  // stays where it is (a glow, a mark on the ground)
  Sphere = 4, // out in every direction alike
};

// The look and motion of a burst. Distances are world units in the 3D world;
// under a canvas the same numbers are read as hundreds of canvas units (a
// particle of size 0.3 is 30 units of a 750 x 1334 layout).
struct ParticleLook {
  ParticleShape shape = ParticleShape::Soft;
  ParticleEmitter emitter = ParticleEmitter::Burst;
  float speedMin = 2.5f, speedMax = 5.5f;  // units per second
  float gravity = 8.f;                     // units per second squared, downward
  float startSize = 0.28f, endSize = 0.084f;
  float sizeJitter = 0.4f;   // each particle's size varies by this share either way
  float spin = 0;            // degrees per second, each particle turning its own way
  float area = 0;            // width of the band Rain falls from
  float colorJitter = 0;     // each particle's brightness varies by this share either way
  bool onGround = false;     // lies flat on the ground instead of facing the camera
  std::vector<Color> colors; // each particle takes one in turn; empty: the start colour
  void Describe(FieldVisitor& v);
};

class ParticleSystem : public BehaviourOf<ParticleSystem> {
 public:
  Color startColor{1, 1, 1, 1};
  float duration = 1.f;
  int32_t burstCount = 20;
  bool playOnAwake = true;
  bool loop = false;
  ParticleLook look;  // authored beside the other fields, not as a record of its own

  ParticleSystem() = default;
  // A clone gets the authored settings; its own run starts from nothing.
  ParticleSystem(const ParticleSystem& o);

  void Play();
  void Stop();
  bool isPlaying() const { return _playing; }
  // Under a canvas, the interface draws it flat instead of the 3D pass
  // (asked of the render world's interface when it is switched on).
  bool underCanvas() const { return _underCanvas; }
  float playTime() const { return _playTime; }
  int playCount() const { return _playCount; }
  // The emitter's last two ticks (see Renderer::tickPlacement).
  TickPlacement tickPlacement;

  // playOnAwake starts it each time it is switched on; switching off stops it.
  void OnEnable() override;
  void OnDisable() override;
  // Without `loop` it stops once `duration` seconds of game time have run.
  void Update() override;
  void Describe(FieldVisitor& v) override;

 private:
  friend class RenderWorld;
  bool _playing = false;
  bool _underCanvas = false;
  float _playTime = 0;
  int _playCount = 0;
  int _worldSlot = -1;
};

class Camera : public BehaviourOf<Camera> {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.f;
  Color background{0.5f, 0.7f, 0.9f, 1};

  // The current engine's main camera (RenderWorld::MainCamera); null when none.
  static Camera* main();
  // Pixels (origin bottom-left) of a frame `screen` pixels large (for the
  // screen the player touches, the input's screen size) and z = depth along
  // the view direction.
  Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screen) const;
  // The way back: point.z is the depth along the view direction.
  Vec3 ScreenToWorldPoint(const Vec3& point, const Vec2& screen) const;
  // World to camera space (x right, y up, z along the view direction).
  glm::mat4 ViewMatrix() const;
  // Camera space to clip space, depth -1 (near) to 1 (far).
  glm::mat4 ProjectionMatrix(float aspect) const;
  // The view as drawn: between the last two ticks while drawing blends
  // (see RenderWorld::DrawnMatrix), else ViewMatrix.
  glm::mat4 DrawnViewMatrix() const;
  // The camera's last two ticks (see Renderer::tickPlacement).
  TickPlacement tickPlacement;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;
};

// Animates a camera's field of view (degrees) on game time.
TweenHandle TweenFieldOfView(Camera* camera, float to, float duration);

}  // namespace eng
