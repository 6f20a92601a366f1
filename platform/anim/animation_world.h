// The animation world: what one engine animates. It holds the models and
// controllers its content loaded, the calls animation events may make, and
// every playing character's joint matrices and palette entries in flat
// arrays (parents before children within each character). Its step runs in
// the frame loop's after-update hook: for each Animator, the state machine
// and what the pose is made of (which clips at which times, the fades and
// the layers' weights), then the children that follow joints, then the
// events those clips passed.
//
// Poses wait until something asks for them (see "The frame's pose"), so a
// headless run pays only for the state machines. A pose is worked out in
// passes over flat joint arrays: clip sampling into lanes of four joints
// (clip_sampler.h), layer and fade blending, then local to model and the
// palette (pose_lanes.h), four characters of one model at a time when the
// whole palette is asked for. Clips are laid out for the sampler when their
// model is added, and each playing clip keeps where it found its keys, so a
// frame reads its keys without searching for them. A pose worked out late
// is the one the step would have made then, to the bit.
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
  // Poses and joint matrices are worked out when first asked for after a
  // step (a drawing backend asks for the palette; joints that carry children
  // are worked out at once). While the palette is read every frame, the
  // step works each character's entries out as it goes.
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
    size_t joints = 0;
    std::vector<Affine> inverseBind;
    // Joints whose inverse bind only moves (no turn or scale): a cheaper product.
    std::vector<uint8_t> bindMovesOnly;
    std::vector<Float4> bindShift;  // three a joint
    std::vector<PoseLanes> rest;
    std::vector<int> parents;      // per joint, as in the model, kept close together
    std::vector<LanedClip> clips;  // per clip
    // The most tracks (lists of key times) a clip has: cursors a playing clip keeps.
    size_t tracks = 1;
    // Joints some clip moves (itself or a joint above it); the others hold
    // their rest placement whatever plays.
    std::vector<uint8_t> moves;
    SkeletonLanes Skeleton() const {
      return {parents.data(), inverseBind.data(), bindMovesOnly.data(), bindShift.data(), joints};
    }
  };
  struct Pending {
    Id animator;
    const Call* call;
    float argument;
  };

  // Blocks of the joint arrays handed to characters: first entry and count.
  struct Blocks {
    std::vector<std::pair<uint32_t, uint32_t>> free;  // released blocks
    uint32_t end = 0;
    uint32_t Take(uint32_t count);
    void Give(uint32_t first, uint32_t count) { free.emplace_back(first, count); }
  };

  const ModelData* DataOf(const Model* m) const;
  const ModelData& DataOf(const Animator& a) const { return _modelData[static_cast<size_t>(a._modelData)]; }
  void Allocate(Animator& a, const ModelData& d);
  void Release(Animator& a);
  void Step(Animator& a, float dt);
  void StepLayer(Animator& a, int layerIndex, float dt);
  void Pose(Animator& a);
  void SampleState(const Animator& a, const ModelData& d, int layerIndex, bool current, PoseLanes* out) const;
  void SampleLayer(const Animator& a, const ModelData& d, int layerIndex, PoseLanes* out) const;
  const Mask4* MaskLanes(const AnimLayer& layer, size_t joints) const;
  // A character's local poses as its last step left them (see Pose).
  void PoseInto(const Animator& a, PoseLanes* out) const;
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
  Blocks _jointBlocks;  // joint matrices and palette entries; the bind-pose block comes first
  uint32_t _jointEnd = MAX_MODEL_JOINTS;
  void EnsureMatrices(const Animator& a) const;
  void EnsurePalette() const;
  void QueuePalette(const Animator& a) const;
  void FlushPalette() const;
  // Keeps the palette as the last step left it, before the next step.
  void KeepLastPalette();

  // The step before the last one's palette, kept while drawing blends.
  std::vector<float> _lastPalette;
  mutable std::vector<float> _drawnPalette;

  // Joint matrices, in the object's space and for skinning; worked out lazily.
  mutable std::vector<Affine> _model;
  mutable Affine _modelScratch[MAX_MODEL_JOINTS];
  // Characters waiting for the palette pass four at a time, one list a model.
  struct Quad {
    std::vector<PoseLanes> poses;  // room for four poses
    uint32_t joints[4] = {};       // each member's first joint
    int count = 0;
  };
  mutable std::vector<Quad> _quads;
  mutable AffineLanes _quadScratch[MAX_MODEL_JOINTS];
  mutable std::vector<float> _palette;
  uint64_t _steps = 0;                 // Advance calls so far
  mutable uint64_t _paletteAt = 0;     // the step the whole palette is from
  mutable bool _paletteRead = false;   // since the last step
  static constexpr size_t MAX_GROUPS = (MAX_MODEL_JOINTS + 3) / 4;
  mutable PoseLanes _pose[MAX_GROUPS];  // one character's, on its way to its joint matrices
  mutable PoseLanes _scratch[2][MAX_GROUPS];
  mutable Mask4 _masks[MAX_GROUPS];
  mutable std::vector<KeySpan> _spans;  // room for the most tracks a clip has
  std::vector<Pending> _pending;
};

}  // namespace eng
