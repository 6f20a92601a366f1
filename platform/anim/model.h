// A rigged model as the animation service keeps it: a skeleton of joints in
// one flat list (parents before children), the mesh parts drawn over it and
// the clips that move it. Loaded once from a glTF 2.0 file (model_gltf.h)
// and shared read-only by every character that wears it.
//
// Every node of the file's scene becomes a joint, so meshes hung on plain
// nodes (a wheel, a hat) follow their node as rigidly skinned parts.
// Coordinates are the engine's: glTF's right-handed axes are mirrored in x on
// loading (the model's front stays +z, its right hand stays on its right).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace eng {

// Joints a model may have: the renderer's per-character palette holds this
// many matrices.
inline constexpr int MAX_MODEL_JOINTS = 64;

struct JointPose {
  Vec3 t{0, 0, 0};
  Quat r{1, 0, 0, 0};
  Vec3 s{1, 1, 1};
};

struct ModelJoint {
  std::string name;
  int parent = -1;  // index of an earlier joint, -1 for a top joint
  JointPose rest;
  // From the model's bind-pose space into this joint's space.
  glm::mat4 inverseBind{1};
};

// A vertex bound to up to four joints (weights sum to 1).
struct SkinVertex {
  float pos[3];
  float normal[3];
  // Multiplies the material colour (the file's COLOR_0), as plain meshes do.
  float shade;
  uint8_t joints[4];
  float weights[4];
};

// One mesh node of the file: its primitives in order, one material slot each.
struct ModelMesh {
  std::string name;  // the node's name
  struct Part {
    uint32_t firstIndex = 0;  // into Model::indices
    uint32_t indexCount = 0;
    Color color{1, 1, 1, 1};  // the material's base colour
  };
  std::vector<Part> parts;
};

enum class Interpolation : uint8_t { Step, Linear, CubicSpline };
enum class ChannelPath : uint8_t { Translation, Rotation, Scale };

// Keyframes of one property of one joint. Values hold 3 (t, s) or 4 (r, as
// x y z w) floats a key; cubic splines hold in-tangent, value, out-tangent.
struct ClipChannel {
  int joint = 0;
  ChannelPath path = ChannelPath::Rotation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;
  std::vector<float> values;
};

struct Clip {
  std::string name;
  float duration = 0;  // seconds, the last key of any channel
  std::vector<ClipChannel> channels;
};

class Model {
 public:
  std::string name;
  std::vector<ModelJoint> joints;
  std::vector<SkinVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<ModelMesh> meshes;
  std::vector<Clip> clips;

  // -1 when missing.
  int FindJoint(std::string_view jointName) const;
  int FindClip(std::string_view clipName) const;
  int FindMesh(std::string_view meshName) const;
  // The rest pose of every joint, in joint order.
  void RestPose(std::vector<JointPose>& out) const;
};
using ModelPtr = std::shared_ptr<const Model>;

}  // namespace eng
