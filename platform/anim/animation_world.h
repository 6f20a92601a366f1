// The animation world: what one engine animates. It holds the models and
// controllers its content loaded, the calls animation events may make, and
// every playing character's joints in flat arrays (parents before children
// within each character). Its step runs in the frame loop's after-update
// hook: for each Animator, state machine, clip sampling and layer blending,
// then the children that follow joints, then the events those clips passed.
// Sampling and joint matrices wait until something asks for them (see "The
// frame's pose"): a headless run, which draws nothing, samples only the
// characters that carry children on moving joints.
//
// The palette is every joint matrix of the frame in one list, twelve floats
// a joint: its four columns (x axis, y axis, z axis, place) of three floats
// each, so three RGBA texels hold one joint. It is laid out in rows of
// PALETTE_ROW_JOINTS joints so a renderer can upload it as one float
// texture. Its first MAX_MODEL_JOINTS entries are identities: any model
// drawn there stands in its bind pose.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip_sampler.h"
#include "platform/anim/controller.h"
#include "platform/anim/model.h"
#include "platform/core/engine_module.h"

namespace eng {

inline constexpr uint32_t PALETTE_ROW_JOINTS = 256;
inline constexpr uint32_t BIND_POSE_PALETTE = 0;

// Four floats the compiler works on at once (GCC and Clang vector
// extensions; plain code where the target has no vector unit).
typedef float Float4 __attribute__((vector_size(16)));

// An affine transform as four columns: the three axes (rotation and scale,
// last entry 0), then the place (last entry 1).
struct Affine {
  Float4 c[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  glm::mat4 Matrix() const;
};

// Every model's mesh parts in one vertex and index list, for one upload.
class SkinnedMeshLibrary {
 public:
  struct Part {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Color color{1, 1, 1, 1};
  };
  struct Entry {
    std::string name;  // "model/mesh"
    const Model* model = nullptr;
    int firstPart = 0;
    int partCount = 0;
    // A sphere around the mesh in its rest pose, widened so that the
    // model's own motions (an arm swung out, a fall) stay inside it: what
    // a renderer may cull by.
    Vec3 boundsCenter{0, 0, 0};
    float boundsRadius = 0;
  };

  void Add(const Model& model);
  // -1 for a name no model has.
  int Find(std::string_view name) const;
  const Entry& entry(int id) const { return _entries[static_cast<size_t>(id)]; }
  const Part& part(int index) const { return _parts[static_cast<size_t>(index)]; }
  int TotalParts() const { return static_cast<int>(_parts.size()); }
  const std::vector<SkinVertex>& vertices() const { return _vertices; }
  const std::vector<uint32_t>& indices() const { return _indices; }
  // Grows with every model added, so a backend knows to upload again.
  uint32_t version() const { return _version; }

 private:
  void MeasureBounds(Entry& e) const;

  std::vector<SkinVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<Part> _parts;
  std::vector<Entry> _entries;
  uint32_t _version = 0;
};

class AnimationWorld : public EngineModule {
 public:
  explicit AnimationWorld(Engine& engine);
  static AnimationWorld& Of(const Scene& scene);

  // ---- Content (the content loader fills these)
  void AddModel(ModelPtr model);
  ModelPtr FindModel(const std::string& name) const;
  void AddController(AnimControllerPtr controller);
  AnimControllerPtr FindController(const std::string& name) const;
  std::vector<std::string> ControllerNames() const;
  // Files that were read, whether or not they loaded: whoever names a broken
  // one need not be told again what its own file's problems already say.
  void NoteContentFile(const std::string& name) { _files.insert(name); }
  bool HadContentFile(const std::string& name) const { return _files.count(name) != 0; }
  // Joints the game finds by name in the model `model`: a model file without
  // one of them still loads, and the content check names what it lacks.
  void RequireJoints(const std::string& model, std::vector<std::string> joints) {
    _requiredJoints[model] = std::move(joints);
  }
  const std::vector<std::string>* RequiredJoints(const std::string& model) const {
    auto it = _requiredJoints.find(model);
    return it == _requiredJoints.end() ? nullptr : &it->second;
  }
  const SkinnedMeshLibrary& meshes() const { return _meshes; }

  // ---- Calls animation events make, by name ("Robot.Beep"): run on the
  // animator's object with the event's argument. The game registers them
  // before its content is loaded, so controllers can be checked.
  using Call = std::function<void(SceneObject& animatorObject, float argument)>;
  // What arguments a call takes: any float, or whole numbers a 32-bit int holds.
  enum class CallArgument : uint8_t { AnyNumber, WholeNumber };
  void RegisterCall(const std::string& name, Call call, CallArgument takes = CallArgument::AnyNumber);
  bool KnowsCall(const std::string& name) const { return _calls.count(name) != 0; }
  // What a known call needs its argument to be when it cannot take
  // `argument` (controllers are checked with it); empty when it can.
  std::string ArgumentProblem(const std::string& name, float argument) const;

  // ---- The frame's pose
  // A character's pose (its clips sampled and blended) and joint matrices
  // are worked out when first asked for after a step, from the state the
  // step left (a drawing backend asks for the palette; a character whose
  // children follow moving joints is posed at once, to place them), so a
  // run that draws nothing pays for neither.
  const std::vector<float>& palette() const {
    EnsurePalette();
    return _palette;
  }
  // Joints in use, from the start of the palette (a renderer uploads this many).
  uint32_t paletteJoints() const { return _jointEnd; }
  // The palette to draw: while the clock blends drawing (engine_ticks.h),
  // each character's joints part of the way from the step before to the
  // last one by the clock's draw blend (a character posed first at the last
  // step stands as it is); otherwise palette() itself.
  const std::vector<float>& DrawnPalette() const;
  int AnimatorCount() const { return static_cast<int>(_animators.size()); }
  // Steps and poses every playing animator by `dt` seconds of game time.
  void Advance(float dt);
  void AfterUpdate() override;

  // ---- Bookkeeping by the animators themselves
  void Add(Animator* a);
  void Remove(Animator* a);
  // Joint `joint` of `a`'s model, in the animator's object space.
  const Affine& JointModel(const Animator& a, uint32_t joint) const {
    EnsureMatrices(a);
    return _model[a._firstJoint + joint];
  }

 private:
  struct ModelData {
    ModelPtr model;
    std::vector<Affine> inverseBind;
    // Joints whose inverse bind only moves (no turn or scale): a cheaper product.
    std::vector<uint8_t> bindMovesOnly;
    std::vector<JointPose> rest;
    std::vector<int> parents;        // per joint, as in the model, kept close together
    std::vector<ClipTracks> tracks;  // per clip
    // Joints some clip moves (itself or a joint above it); the others hold
    // their rest placement whatever plays.
    std::vector<uint8_t> moves;
  };
  struct Pending {
    Id animator;
    const Call* call;
    float argument;
  };

  const ModelData* DataOf(const Model* m) const;
  uint32_t Allocate(uint32_t count);
  void Release(uint32_t first, uint32_t count);
  void Step(Animator& a, float dt);
  void StepLayer(Animator& a, int layerIndex, float dt);
  // Marks the step's pose as due (placing joint children at once).
  void Pose(Animator& a);
  // Samples and blends a due pose into _locals.
  void Sample(const Animator& a, const ModelData& d) const;
  void SampleLayer(const Animator& a, const ModelData& d, int layerIndex, JointPose* out) const;
  void Matrices(const Animator& a, const ModelData& d) const;
  void Follow(Animator& a);
  void QueueEvents(const Animator& a, const AnimState& s, float from, float to, float duration);
  bool Holds(const Animator& a, const AnimTransition& t) const;
  void ExpireTriggers(Animator& a);

  Engine& _engine;
  std::map<std::string, ModelPtr> _models;
  std::vector<ModelData> _modelData;
  std::map<std::string, AnimControllerPtr> _controllers;
  std::map<std::string, Call> _calls;
  std::map<std::string, CallArgument> _callArguments;
  std::set<std::string> _files;
  std::map<std::string, std::vector<std::string>> _requiredJoints;
  SkinnedMeshLibrary _meshes;

  std::vector<Animator*> _animators;
  std::vector<std::pair<uint32_t, uint32_t>> _free;  // released blocks: first, count
  uint32_t _jointEnd = MAX_MODEL_JOINTS;             // the bind-pose block comes first
  mutable std::vector<JointPose> _locals;
  void EnsureMatrices(const Animator& a) const;
  void EnsurePalette() const;
  // Keeps the palette as the last step left it, before the next step.
  void KeepLastPalette();

  // The step before the last one's palette, kept while drawing blends.
  std::vector<float> _lastPalette;
  mutable std::vector<float> _drawnPalette;

  // Joint matrices, in the object's space and for skinning; worked out lazily.
  mutable std::vector<Affine> _model;
  mutable std::vector<float> _palette;
  uint64_t _steps = 0;                 // Advance calls so far
  mutable uint64_t _paletteAt = 0;     // the step the whole palette is from
  mutable JointPose _scratch[2][MAX_MODEL_JOINTS];
  std::vector<Pending> _pending;
};

}  // namespace eng
