/*
 * Turns a glTF 2.0 file into the engine's Model. LoadGltfModel reads the bytes and tells text from
 * binary; ParseGltfModel has CheckGltfDocument look them over, lets tinygltf parse them with file
 * access routed through callbacks tied to a root folder, then runs Builder on the result. Builder
 * numbers and places the joints first, because inverse binds, meshes and clips all find their
 * joints through its node-to-joint table. Accessor data is reached through Locate, which checks
 * the range before a read. The first problem ends the load with its text in `error`, and the
 * caller's Model is replaced only on success.
 */
#include "platform/anim/model_gltf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <unordered_set>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/anim/gltf_document.h"
#include "platform/content/json_file.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

namespace tg = tinygltf;

// ---- Mirroring glTF's right-handed axes into the engine's (x flipped) ------------

Vec3 Mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// The rotation seen in the mirror turns the other way about y and z.
Quat Mirror(const Quat& q) { return Quat(q.w, q.x, -q.y, -q.z); }
// Mirrors on both sides of the matrix, which negates the entries where exactly one of row and
// column is x. m[0][0] would flip twice and so stays; m[3][0], the x of the place, changes sign.
glm::mat4 Mirror(glm::mat4 m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if ((r == 0) != (c == 0)) m[c][r] = -m[c][r];
  return m;
}

// Scaling the rotation's columns gives translation * rotation * scale: a point is scaled first,
// then turned, then moved.
glm::mat4 Compose(const JointPose& p) {
  glm::mat4 m = glm::mat4_cast(p.r);
  m[0] *= p.s.x;
  m[1] *= p.s.y;
  m[2] *= p.s.z;
  m[3] = glm::vec4(p.t, 1);
  return m;
}

// ---- Accessors ------------------------------------------------------------------------

// An accessor with no buffer stands for zeros; this many at most.
constexpr size_t MAX_ACCESSOR_ELEMENTS = 1u << 20;

bool Finite(float v) { return std::isfinite(v); }
// Guards the narrowing to float: 1e39 is a finite double but lies past the largest float, about
// 3.4e38.
bool FiniteFloat(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

// Where an accessor's elements lie in its buffer: a start and a stride
// worked out so that no number in the file can overflow the sums, checked
// against the view and the buffer before anything is read or allocated.
struct AccessorBytes {
  const unsigned char* first = nullptr;  // null: the accessor stands for zeros
  size_t stride = 0;
};

// `accessorIndex` must already have passed AccessorOf, as it is used here unchecked. `row` is the
// size in bytes of one packed element. True with `first` left null means there is nothing to read
// and the values are zeros.
bool Locate(const tg::Model& m, int accessorIndex, size_t row, AccessorBytes& out, std::string& error) {
  const tg::Accessor& a = m.accessors[static_cast<size_t>(accessorIndex)];
  const std::string which = "accessor " + std::to_string(accessorIndex);
  if (a.bufferView < 0) {
    // All zeros, as the format says; but no more of them than a model may hold.
    if (a.count > MAX_ACCESSOR_ELEMENTS) {
      error = which + " of at most " + std::to_string(MAX_ACCESSOR_ELEMENTS) + " elements";
      return false;
    }
    return true;
  }
  // The library takes these indices as they are written: check them before use.
  if (a.bufferView >= static_cast<int>(m.bufferViews.size())) {
    error = which + " with a buffer view inside the file";
    return false;
  }
  const tg::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
    error = which + " with a buffer inside the file";
    return false;
  }
  const tg::Buffer& buffer = m.buffers[static_cast<size_t>(view.buffer)];
  // Elements closer together than one element would overlap (a mesh of spikes).
  if (view.byteStride != 0 && view.byteStride < row) {
    error = which + " with a byte stride of at least its element's " + std::to_string(row) + " bytes (" +
            std::to_string(view.byteStride) + " found)";
    return false;
  }
  // A stride of 0 means packed elements: three floats then lie 12 bytes apart.
  const size_t stride = view.byteStride != 0 ? view.byteStride : row;
  const size_t size = buffer.data.size();
  // Every number here is at most 2^32 - 1 (the document check saw to
  // that), so these sums fit a size_t; the view must lie in the buffer and
  // each element in the view.
  const bool viewInside = view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
  // `end` and `start` mean something only when viewInside holds, which is why the test below asks
  // for that first.
  const size_t end = view.byteOffset + view.byteLength;
  const size_t start = view.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a whole stride. With a 36-byte view, row 12 and
  // stride 12, (36 - 12) / 12 = 2, so a count of 3 fits (3 - 1 = 2) and a count of 4 does not. A
  // count of 0 is let through before count - 1 could wrap.
  const bool inside = viewInside && (a.count == 0 || (start <= end && row <= end - start &&
                                                       (a.count - 1) <= (end - start - row) / stride));
  if (!inside) {
    error = which + " inside its buffer";
    return false;
  }
  // With no elements the pointer stays null, so the readers stop once they have sized their output
  // to nothing.
  out.first = a.count == 0 ? nullptr : buffer.data.data() + start;
  out.stride = stride;
  return true;
}

// The gate for an accessor index from the file: Locate and ComponentTypeIn index the list directly
// and depend on this having run. The pointer returned points into `m`. A negative index, such as
// Attribute gives for a missing attribute, is refused here.
const tg::Accessor* AccessorOf(const tg::Model& m, int accessorIndex, int components, std::string& error) {
  if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
    error = "an accessor index inside the file";
    return nullptr;
  }
  const tg::Accessor& a = m.accessors[static_cast<size_t>(accessorIndex)];
  if (tg::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components) {
    error = "accessor " + std::to_string(accessorIndex) + " with " + std::to_string(components) + " components";
    return nullptr;
  }
  return &a;
}

// The component types an accessor may have where it is used; any other is refused.
bool ComponentTypeIn(const tg::Model& m, int accessorIndex, std::initializer_list<int> types, const char* what,
                     std::string& error) {
  // Indexes without a check, so AccessorOf must have accepted the index first.
  const int type = m.accessors[static_cast<size_t>(accessorIndex)].componentType;
  if (std::find(types.begin(), types.end(), type) != types.end()) return true;
  error = "accessor " + std::to_string(accessorIndex) + " of " + what + " (component type " + std::to_string(type) +
          " found)";
  return false;
}

// Reads one number at `p`, which the caller has shown to lie inside the buffer. Wider types are
// copied out byte by byte because the file's offsets need not suit their alignment.
float ReadComponent(int componentType, bool normalized, const unsigned char* p) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p / (normalized ? 255.f : 1.f);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      float v = static_cast<float>(static_cast<int8_t>(*p));
      // The signed range has one step more below zero than above: -128 / 127 is about -1.008, so
      // it is held at -1.
      return normalized ? std::max(v / 127.f, -1.f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      return s / (normalized ? 65535.f : 1.f);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p, 2);
      float v = static_cast<float>(s);
      // As with signed bytes, -32768 would land just under -1 without the clamp.
      return normalized ? std::max(v / 32767.f, -1.f) : v;
    }
    default: {  // unsigned int, the only other type Locate lets through
      uint32_t u;
      std::memcpy(&u, p, 4);
      return static_cast<float>(u);
    }
  }
}

// Every element of an accessor as floats (normalised integers scaled to
// 0..1 or -1..1), `components` a row. A float that is not a finite number
// is refused: nothing drawn or posed from it would show.
bool ReadFloats(const tg::Model& m, int accessorIndex, int components, std::vector<float>& out, std::string& error) {
  const tg::Accessor* a = AccessorOf(m, accessorIndex, components, error);
  if (!a) return false;
  const std::string which = "accessor " + std::to_string(accessorIndex);
  const int size = tg::GetComponentSizeInBytes(static_cast<uint32_t>(a->componentType));
  // Unknown types have no positive size, and ReadComponent has no case for doubles, so both are
  // stopped before a byte is read.
  if (size <= 0 || a->componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) {
    error = which + " of a known component type";
    return false;
  }
  AccessorBytes bytes;
  // Must come before the assign below: a count claiming billions of elements over a small buffer
  // is refused here instead of being allocated.
  if (!Locate(m, accessorIndex, static_cast<size_t>(components * size), bytes, error)) return false;
  out.assign(a->count * static_cast<size_t>(components), 0.f);
  // The output is already filled with zeros, which is what an accessor without a view stands for.
  if (!bytes.first) return true;
  for (size_t i = 0; i < a->count; ++i) {
    const unsigned char* at = bytes.first + i * bytes.stride;
    for (int c = 0; c < components; ++c) {
      const float v = ReadComponent(a->componentType, a->normalized, at + c * size);
      // Checked after conversion, though only the float type can bring in a NaN or an infinity.
      if (!Finite(v)) {
        error = which + " of finite numbers (element " + std::to_string(i) + " is not)";
        return false;
      }
      out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
    }
  }
  return true;
}

// Indices are unsigned bytes, shorts or ints, read as they are (a float
// cannot hold every 32-bit index).
bool ReadIndices(const tg::Model& m, int accessorIndex, std::vector<uint32_t>& out, std::string& error) {
  const tg::Accessor* a = AccessorOf(m, accessorIndex, 1, error);
  if (!a || !ComponentTypeIn(m, accessorIndex,
                             {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                             "indices as unsigned bytes, shorts or ints", error))
    return false;
  // 1, 2 or 4, as the type check above leaves no other size; the last branch of the loop counts on
  // that.
  const size_t size = static_cast<size_t>(tg::GetComponentSizeInBytes(static_cast<uint32_t>(a->componentType)));
  AccessorBytes bytes;
  if (!Locate(m, accessorIndex, size, bytes, error)) return false;
  out.assign(a->count, 0);
  // Without bytes to read, the indices all stay 0, as the format's zeros.
  if (!bytes.first) return true;
  for (size_t i = 0; i < a->count; ++i) {
    const unsigned char* p = bytes.first + i * bytes.stride;
    if (size == 1) {
      out[i] = *p;
    } else if (size == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      out[i] = v;
    } else {
      std::memcpy(&out[i], p, 4);
    }
  }
  return true;
}

// ---- Building the model --------------------------------------------------------------

class Builder {
 public:
  // Keeps references to both models, so they must outlive the builder. `out` is filled piece by
  // piece and is left half built when Build fails.
  Builder(const tg::Model& src, Model& out) : _src(src), _out(out) {}

  // The order matters: Joints fills the tables the other steps read, and InverseBinds both needs
  // the rest places and proves that the skins' joints exist before Mesh uses them.
  bool Build(std::string& error) {
    if (!Joints(error)) return false;
    if (!InverseBinds(error)) return false;
    // Goes by joint, not by the file's mesh list, so a mesh worn by two nodes is built twice, each
    // copy tied to its own joint.
    for (size_t j = 0; j < _order.size(); ++j) {
      const tg::Node& n = _src.nodes[static_cast<size_t>(_order[j])];
      if (n.mesh >= 0 && !Mesh(static_cast<int>(j), n, error)) return false;
    }
    for (size_t a = 0; a < _src.animations.size(); ++a)
      if (!Animation(_src.animations[a], a, error)) return false;
    return true;
  }

 private:
  // Every node below the scene's roots, depth first: parents come first.
  bool Joints(std::string& error) {
    std::vector<int> roots;
    // A file that names no default scene gets its first one.
    int scene = _src.defaultScene >= 0 ? _src.defaultScene : 0;
    if (scene < static_cast<int>(_src.scenes.size())) {
      roots = _src.scenes[static_cast<size_t>(scene)].nodes;
    } else {
      // With no such scene, the roots are the nodes that no other node lists as a child.
      std::vector<bool> isChild(_src.nodes.size(), false);
      for (const tg::Node& n : _src.nodes)
        for (int c : n.children)
          if (c >= 0 && c < static_cast<int>(isChild.size())) isChild[static_cast<size_t>(c)] = true;
      for (size_t i = 0; i < _src.nodes.size(); ++i)
        if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
    // Serves twice: -1 marks a node not yet visited during the walk, and afterwards a node outside
    // the scene.
    _jointOf.assign(_src.nodes.size(), -1);
    for (int r : roots)
      if (!Visit(r, -1, error)) return false;
    // Counted after the walk so that the message can give a number. Visit stops adding at 257
    // joints, so that is the most it can report.
    if (static_cast<int>(_order.size()) > MAX_MODEL_JOINTS) {
      error = "/nodes: at most " + std::to_string(MAX_MODEL_JOINTS) +
              " nodes, each a joint the renderer poses, so no skin can have more (" + std::to_string(_order.size()) +
              " found)";
      return false;
    }
    // One forward pass is enough: a parent has a lower index than its children, so its world
    // matrix is ready when theirs is worked out.
    _restWorld.resize(_order.size());
    for (size_t j = 0; j < _order.size(); ++j) {
      const ModelJoint& joint = _out.joints[j];
      glm::mat4 local = Compose(joint.rest);
      _restWorld[j] = joint.parent < 0 ? local : _restWorld[static_cast<size_t>(joint.parent)] * local;
    }
    return true;
  }

  // Gives the node the next joint number before going down to its children, which is what puts
  // parents first. _order and _out.joints grow together, so entry j of both stands for the same
  // node.
  bool Visit(int node, int parent, std::string& error) {
    if (node < 0 || node >= static_cast<int>(_src.nodes.size())) {
      error = "node indices inside the file";
      return false;
    }
    // Also catches a loop: the number is set before the children are walked, so coming back to a
    // node already above finds it taken.
    if (_jointOf[static_cast<size_t>(node)] >= 0) {
      error = "a node tree (node " + std::to_string(node) + " has two parents)";
      return false;
    }
    // Bounds the recursion as well as the count: past 64 * 4 = 256 joints each further visit
    // returns at once, so a very deep chain cannot use up the stack. Joints then refuses the
    // total.
    if (_order.size() > static_cast<size_t>(MAX_MODEL_JOINTS) * 4) return true;  // reported as too many
    const tg::Node& n = _src.nodes[static_cast<size_t>(node)];
    int index = static_cast<int>(_order.size());
    _jointOf[static_cast<size_t>(node)] = index;
    _order.push_back(node);
    ModelJoint joint;
    // Clips and meshes can be looked up by name, so a nameless node gets one from its index: node
    // 7 becomes "node7".
    joint.name = n.name.empty() ? "node" + std::to_string(node) : n.name;
    joint.parent = parent;
    if (!NodePose(n, joint.rest)) {
      error = "/nodes/" + std::to_string(node) + ": a placement of finite numbers (translation, rotation, scale or matrix)";
      return false;
    }
    _out.joints.push_back(joint);
    for (int c : n.children)
      if (!Visit(c, index, error)) return false;
    return true;
  }

  // False when the node's placement holds a number no float can hold.
  static bool NodePose(const tg::Node& n, JointPose& p) {
    // Looks at all four lists before a cast, since turning a double into a float that cannot hold
    // it is undefined.
    for (const std::vector<double>* values : {&n.matrix, &n.translation, &n.rotation, &n.scale})
      for (double v : *values)
        if (!FiniteFloat(v)) return false;
    // A full matrix takes precedence, and the separate translation, rotation and scale are then
    // not read.
    if (n.matrix.size() == 16) {
      glm::mat4 m;
      // Both sides store columns first, so the sixteen numbers copy straight across.
      for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
      // decompose insists on giving these two; a JointPose has no place for them.
      glm::vec3 skew;
      glm::vec4 perspective;
      // A matrix with no inverse has no placement to take apart.
      if (!glm::decompose(Mirror(m), p.s, p.r, p.t, skew, perspective)) return false;
      // A sum is enough as a test: one NaN or infinity among the parts makes the whole sum not
      // finite.
      return Finite(p.t.x + p.t.y + p.t.z) && Finite(p.r.x + p.r.y + p.r.z + p.r.w) && Finite(p.s.x + p.s.y + p.s.z);
    }
    if (n.translation.size() == 3)
      p.t = Mirror(Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                        static_cast<float>(n.translation[2])));
    if (n.rotation.size() == 4) {
      // The file stores x, y, z, w while the Quat constructor takes w first, hence index 3 at the
      // front.
      Quat q = Mirror(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                           static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
      const float length = glm::length(q);
      // Written as !(length > 0) so that a NaN length fails too; a zero rotation has no direction
      // to normalise.
      if (!(length > 0) || !Finite(length)) return false;
      p.r = q / length;
    }
    // Scale needs no mirroring, as flipping x on both sides of a diagonal matrix leaves it the
    // same.
    if (n.scale.size() == 3)
      p.s = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
    return true;
  }

  // A skin's joints take its inverse bind matrices; every other joint binds
  // at its rest place, so rigid parts hung on it follow it.
  bool InverseBinds(std::string& error) {
    // Marks the joints that a skin has already given a matrix.
    std::vector<bool> bound(_order.size(), false);
    // The starting value for every joint; the skins below replace it where they bring a matrix.
    for (size_t j = 0; j < _order.size(); ++j) _out.joints[j].inverseBind = glm::inverse(_restWorld[j]);
    for (size_t s = 0; s < _src.skins.size(); ++s) {
      const tg::Skin& skin = _src.skins[s];
      if (static_cast<int>(skin.joints.size()) > MAX_MODEL_JOINTS) {
        error = "/skins/" + std::to_string(s) + "/joints: a skin of at most " + std::to_string(MAX_MODEL_JOINTS) +
                " joints, the renderer's limit (" + std::to_string(skin.joints.size()) + " found)";
        return false;
      }
      // SkinWeights falls back on a skin's first joint, so there has to be one.
      if (skin.joints.empty()) {
        error = "/skins/" + std::to_string(s) + "/joints: a skin of at least one joint";
        return false;
      }
      std::vector<float> ibm;
      if (skin.inverseBindMatrices >= 0 && !ReadFloats(_src, skin.inverseBindMatrices, 16, ibm, error)) return false;
      for (size_t k = 0; k < skin.joints.size(); ++k) {
        int node = skin.joints[k];
        // Refusing nodes outside the scene here lets SkinWeights look up _jointOf later without a
        // check.
        int j = node >= 0 && node < static_cast<int>(_jointOf.size()) ? _jointOf[static_cast<size_t>(node)] : -1;
        if (j < 0) {
          error = "/skins/" + std::to_string(s) + "/joints: joints that are nodes of the scene";
          return false;
        }
        // A joint holds a single matrix, so the first skin to give one wins. Slot k needs (k + 1)
        // * 16 floats, 48 for slot 2; where the skin brings fewer, the inverse of the rest place
        // stays.
        if (bound[static_cast<size_t>(j)] || ibm.size() < (k + 1) * 16) continue;
        glm::mat4 m;
        std::memcpy(glm::value_ptr(m), &ibm[k * 16], 16 * sizeof(float));
        _out.joints[static_cast<size_t>(j)].inverseBind = Mirror(m);
        bound[static_cast<size_t>(j)] = true;
      }
    }
    return true;
  }

  // Build calls this only for nodes with a mesh index of 0 or more, so just the upper end is
  // checked.
  bool Mesh(int joint, const tg::Node& node, std::string& error) {
    if (node.mesh >= static_cast<int>(_src.meshes.size())) {
      error = "mesh indices inside the file";
      return false;
    }
    const tg::Mesh& mesh = _src.meshes[static_cast<size_t>(node.mesh)];
    // A skin index outside the file gives null, and the mesh is then treated as one without a
    // skin.
    const tg::Skin* skin = node.skin >= 0 && node.skin < static_cast<int>(_src.skins.size())
                               ? &_src.skins[static_cast<size_t>(node.skin)]
                               : nullptr;
    ModelMesh out;
    out.name = _out.joints[static_cast<size_t>(joint)].name;
    for (const tg::Primitive& prim : mesh.primitives) {
      // -1 is the library's value for a mode left unset and is read as triangles, the format's
      // default.
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
        error = "mesh \"" + mesh.name + "\": triangle lists only";
        return false;
      }
      ModelMesh::Part part;
      // Taken before Primitive appends, so that the growth of the shared index list afterwards is
      // this part's count.
      part.firstIndex = static_cast<uint32_t>(_out.indices.size());
      if (prim.material >= 0 && prim.material < static_cast<int>(_src.materials.size())) {
        const auto& f = _src.materials[static_cast<size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
        // Without a four-number base colour the part keeps its default, white.
        if (f.size() == 4)
          part.color = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                        static_cast<float>(f[3])};
      }
      if (!Primitive(joint, skin, prim, error)) {
        error = "mesh \"" + mesh.name + "\": " + error;
        return false;
      }
      part.indexCount = static_cast<uint32_t>(_out.indices.size()) - part.firstIndex;
      out.parts.push_back(part);
    }
    _out.meshes.push_back(std::move(out));
    return true;
  }

  // A missing attribute gives -1. ReadFloats refuses that index, which is what makes POSITION
  // compulsory; the optional attributes are tested for it first.
  static int Attribute(const tg::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  }

  // Reads the whole of every attribute and compares the lengths before the first vertex is added,
  // then appends vertices and, last, indices. A failure may leave vertices behind in _out, which
  // does no harm because the caller throws that model away.
  bool Primitive(int joint, const tg::Skin* skin, const tg::Primitive& prim, std::string& error) {
    std::vector<float> pos, normal, colour, joints, weights;
    if (!ReadFloats(_src, Attribute(prim, "POSITION"), 3, pos, error)) return false;
    const size_t n = pos.size() / 3;
    if (Attribute(prim, "NORMAL") >= 0 && !ReadFloats(_src, Attribute(prim, "NORMAL"), 3, normal, error)) return false;
    int colourAccessor = Attribute(prim, "COLOR_0");
    int colourWidth = 0;
    if (colourAccessor >= 0) {
      // Needed ahead of ReadFloats' own check, because the accessor's type is looked up directly
      // below to learn its width.
      if (colourAccessor >= static_cast<int>(_src.accessors.size())) {
        error = "a COLOR_0 accessor inside the file";
        return false;
      }
      colourWidth = tg::GetNumComponentsInType(static_cast<uint32_t>(_src.accessors[static_cast<size_t>(colourAccessor)].type));
      if (colourWidth != 3 && colourWidth != 4) {
        error = "COLOR_0 of three or four components";
        return false;
      }
      if (!ReadFloats(_src, colourAccessor, colourWidth, colour, error)) return false;
      if (colour.size() != n * static_cast<size_t>(colourWidth)) {
        error = "attributes of one length";
        return false;
      }
    }
    // Both attributes and a valid skin are needed; lacking one of them, the mesh rides its node
    // rigidly.
    bool skinned = skin && Attribute(prim, "JOINTS_0") >= 0 && Attribute(prim, "WEIGHTS_0") >= 0;
    if (skinned && !SkinAttributes(prim, joints, weights, error)) return false;
    if ((!normal.empty() && normal.size() != n * 3) || (skinned && (joints.size() != n * 4 || weights.size() != n * 4))) {
      error = "attributes of one length";
      return false;
    }
    // Compares with the room left, so the sum cannot overflow; this same test keeps the list
    // within the limit, so the subtraction does not wrap.
    if (n > MAX_MODEL_VERTICES - _out.vertices.size()) {
      error = "at most " + std::to_string(MAX_MODEL_VERTICES) + " vertices in all";
      return false;
    }
    // A mesh that no skin binds rides its node rigidly: placed at the node's rest place.
    const glm::mat4 place = skinned ? glm::mat4(1) : _restWorld[static_cast<size_t>(joint)];
    // Normals need the inverse transpose to stay square to a surface scaled unevenly: with x
    // scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is made unit length.
    const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(place)));
    // Where this primitive's vertices start in the model-wide list; it is added to each index
    // below.
    const uint32_t base = static_cast<uint32_t>(_out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
      SkinVertex v{};
      // Mirrored before it is placed, since _restWorld is already in the engine's axes. Finite
      // inputs can still overflow in the product, hence the test that follows.
      Vec3 p = Vec3(place * glm::vec4(Mirror({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]}), 1));
      if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z)) {
        error = "positions that stay finite numbers where their node places them (vertex " + std::to_string(i) +
                " does not)";
        return false;
      }
      Vec3 nn = normal.empty() ? Vec3(0, 1, 0) : Mirror({normal[i * 3], normal[i * 3 + 1], normal[i * 3 + 2]});
      nn = turn * nn;
      const float length = glm::length(nn);
      // A normal of no length (or one a squashed node crushes) faces up, as a missing one does.
      nn = length > 0 && Finite(length) ? nn / length : Vec3(0, 1, 0);
      for (int c = 0; c < 3; ++c) {
        v.pos[c] = p[c];
        v.normal[c] = nn[c];
      }
      // Only the first component of the colour is used, as a single brightness; without colours it
      // is 1 and changes nothing.
      v.shade = colour.empty() ? 1.f : colour[i * static_cast<size_t>(colourWidth)];
      // A rigid vertex hangs on its node's joint with full weight. The cast fits a byte, as there
      // are at most 64 joints.
      if (!skinned) {
        v.joints[0] = static_cast<uint8_t>(joint);
        v.weights[0] = 1;
      } else if (!SkinWeights(*skin, &joints[i * 4], &weights[i * 4], v, error)) {
        return false;
      }
      _out.vertices.push_back(v);
    }
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      if (!ReadIndices(_src, prim.indices, idx, error)) return false;
    } else {
      // Without an index list the vertices themselves are the triangles, taken three at a time in
      // file order.
      idx.resize(n);
      for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    // The loop below reads three indices a step, so a leftover one or two would run past the end.
    if (idx.size() % 3 != 0) {
      error = "whole triangles";
      return false;
    }
    if (idx.size() > MAX_MODEL_INDICES - _out.indices.size()) {
      error = "at most " + std::to_string(MAX_MODEL_INDICES) + " indices in all";
      return false;
    }
    for (size_t i = 0; i < idx.size(); i += 3) {
      // Tested against this primitive's own n before `base` is added: with 24 vertices starting at
      // 100, index 23 becomes 123, while 24 would reach into another primitive's vertices.
      if (idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n) {
        error = "indices inside the vertex list";
        return false;
      }
      // No rewinding: the mirror and the engine's left-handed view turn a
      // front face round twice, so it still faces the camera.
      _out.indices.push_back(base + idx[i]);
      _out.indices.push_back(base + idx[i + 1]);
      _out.indices.push_back(base + idx[i + 2]);
    }
    return true;
  }

  // JOINTS_0 as unsigned bytes or shorts (whole numbers a joint slot can
  // be), WEIGHTS_0 as floats or normalised bytes or shorts, as glTF has them.
  bool SkinAttributes(const tg::Primitive& prim, std::vector<float>& joints, std::vector<float>& weights,
                      std::string& error) {
    const int j = Attribute(prim, "JOINTS_0"), w = Attribute(prim, "WEIGHTS_0");
    // Comes first because the type checks after it index the accessor list directly.
    if (!AccessorOf(_src, j, 4, error) || !AccessorOf(_src, w, 4, error)) return false;
    if (!ComponentTypeIn(_src, j, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                         "JOINTS_0 as unsigned bytes or shorts", error) ||
        !ComponentTypeIn(_src, w,
                         {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                         "WEIGHTS_0 as floats, unsigned bytes or shorts", error))
      return false;
    // ReadComponent would turn normalised slots into fractions: slot 5 as a byte gives 5 / 255,
    // which cuts down to slot 0.
    if (_src.accessors[static_cast<size_t>(j)].normalized) {
      error = "accessor " + std::to_string(j) + " of JOINTS_0 as whole numbers (not normalised)";
      return false;
    }
    return ReadFloats(_src, j, 4, joints, error) && ReadFloats(_src, w, 4, weights, error);
  }

  // Joint slots are whole numbers below 65,536 (see SkinAttributes), weights finite.
  bool SkinWeights(const tg::Skin& skin, const float* j, const float* w, SkinVertex& v, std::string& error) {
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
      // With negatives refused, the sum is 0 only when all four weights are, which the fallback at
      // the end relies on.
      if (w[k] < 0) {
        error = "WEIGHTS_0 of 0 or more";
        return false;
      }
      sum += w[k];
    }
    // Four finite weights can still add up past what a float holds, and dividing by infinity would
    // wipe them out.
    if (!Finite(sum)) {
      error = "WEIGHTS_0 that add up to a finite number";
      return false;
    }
    for (int k = 0; k < 4; ++k) {
      // A slot without weight keeps joint 0 and weight 0 from the zeroed vertex, and its joint
      // number is not checked.
      if (w[k] <= 0) continue;
      const size_t slot = static_cast<size_t>(j[k]);
      if (slot >= skin.joints.size()) {
        error = "JOINTS_0 inside the skin's joint list";
        return false;
      }
      // Two steps: a slot in the skin gives a node, and the node gives a joint. If slot 2 of the
      // skin is node 7 and node 7 became joint 5, the vertex stores 5.
      v.joints[k] = static_cast<uint8_t>(_jointOf[static_cast<size_t>(skin.joints[slot])]);
      // Scales the weights to add up to 1: 2, 1, 1, 0 become 0.5, 0.25, 0.25, 0.
      v.weights[k] = w[k] / sum;
    }
    // A vertex with no weight at all would follow nothing, so it is tied wholly to the skin's
    // first joint.
    if (!(sum > 0)) {
      v.joints[0] = static_cast<uint8_t>(_jointOf[static_cast<size_t>(skin.joints[0])]);
      v.weights[0] = 1;
    }
    return true;
  }

  // Turns one glTF animation into a Clip, resolving channels to joints and mirroring their keys to
  // match the joints' rest poses. Channels of a kind a joint has no property for are left out, so
  // a clip can end up with none and a duration of 0.
  bool Animation(const tg::Animation& a, size_t index, std::string& error) {
    Clip clip;
    clip.name = a.name.empty() ? "animation" + std::to_string(index) : a.name;
    for (const tg::AnimationChannel& ch : a.channels) {
      // Skipped ahead of the node test, so a morph channel cannot fail the clip.
      if (ch.target_path == "weights") continue;  // morph targets are not read
      if (ch.target_node < 0 || ch.target_node >= static_cast<int>(_jointOf.size()) ||
          _jointOf[static_cast<size_t>(ch.target_node)] < 0 || ch.sampler < 0 ||
          ch.sampler >= static_cast<int>(a.samplers.size())) {
        error = "animation \"" + clip.name + "\": channels aimed at nodes of the scene";
        return false;
      }
      const tg::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
      ClipChannel c;
      c.joint = _jointOf[static_cast<size_t>(ch.target_node)];
      // Floats in one value: 3 for translation and scale, raised to 4 for rotation.
      int width = 3;
      if (ch.target_path == "translation") c.path = ChannelPath::Translation;
      else if (ch.target_path == "scale") c.path = ChannelPath::Scale;
      else if (ch.target_path == "rotation") c.path = ChannelPath::Rotation, width = 4;
      else continue;
      // The document check let only these three through (the library writes LINEAR where none is given).
      if (s.interpolation == "STEP") c.interpolation = Interpolation::Step;
      else if (s.interpolation == "CUBICSPLINE") c.interpolation = Interpolation::CubicSpline;
      else c.interpolation = Interpolation::Linear;
      if (!ReadFloats(_src, s.input, 1, c.times, error) || !ReadFloats(_src, s.output, width, c.values, error)) {
        error = "animation \"" + clip.name + "\": " + error;
        return false;
      }
      // A cubic key holds in-tangent, value and out-tangent, so a cubic rotation takes 4 * 3 = 12
      // floats a key and 10 keys need 120; a linear translation takes 3 a key.
      size_t perKey = static_cast<size_t>(width) * (c.interpolation == Interpolation::CubicSpline ? 3 : 1);
      if (c.times.empty() || c.values.size() != c.times.size() * perKey) {
        error = "animation \"" + clip.name + "\": one value a key";
        return false;
      }
      // The sampler looks for a time between two keys: they must rise.
      if (c.times[0] < 0 || std::adjacent_find(c.times.begin(), c.times.end(), std::greater_equal<float>()) !=
                                 c.times.end()) {
        error = "animation \"" + clip.name + "\": key times from 0 up, each later than the one before";
        return false;
      }
      // Steps by one value, not by one key, so the tangents of cubic keys are mirrored too.
      // Rotations lie as x, y, z, w, so v + 1 and v + 2 are the y and z that Mirror negates for a
      // Quat; scales stay as they are.
      for (size_t v = 0; v < c.values.size(); v += static_cast<size_t>(width)) {
        if (c.path == ChannelPath::Translation) c.values[v] = -c.values[v];
        if (c.path == ChannelPath::Rotation) c.values[v + 1] = -c.values[v + 1], c.values[v + 2] = -c.values[v + 2];
      }
      // The times rise, so the last one is the channel's end, and the clip lasts as long as its
      // longest channel.
      clip.duration = std::max(clip.duration, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    _out.clips.push_back(std::move(clip));
    return true;
  }

  const tg::Model& _src;
  Model& _out;
  std::vector<int> _order;    // node index of each joint
  std::vector<int> _jointOf;  // joint index of each node, -1 outside the scene
  // Rest place of each joint in model space, in the engine's axes; filled by Joints, then read for
  // inverse binds and rigid meshes.
  std::vector<glm::mat4> _restWorld;
};

// Answers true without decoding, so images do not fail a load; the builder takes only the base
// colour from a material.
bool NoImages(tg::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

}  // namespace

namespace {

// The files a .gltf's buffers name: read only from inside `root` (after
// every link is followed), only when regular, and no bigger than a model.
struct BufferFiles {
  // Held in canonical form, because InsideRoot compares paths by their text.
  std::filesystem::path root;
  std::string problem;  // why the last file was refused, for the message
};

bool InsideRoot(const std::string& path, BufferFiles& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Follows every link and needs the file to exist. A failure sets no `problem`, so the library's
  // own message is the one shown.
  const fs::path real = fs::canonical(path, ec);
  if (ec) return false;
  // With the root at content, content/robots/a.bin gives robots/a.bin, while other/a.bin gives a
  // path starting with "..". An empty result means the two cannot be related, and that is refused
  // as well.
  const fs::path rel = real.lexically_relative(files.root);
  if (rel.empty() || *rel.begin() == "..") {
    files.problem = "a file inside the content folder (\"" + fs::path(path).filename().string() +
                    "\" leads outside it)";
    return false;
  }
  return true;
}

// `user` is the BufferFiles that ParseGltfModel registers with the callbacks.
bool BufferExists(const std::string& path, void* user) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
         InsideRoot(path, *static_cast<BufferFiles*>(user));
}

// The library asks for names to be expanded; giving them back unchanged means no home folder or
// variable is filled in.
std::string SamePath(const std::string& path, void*) { return path; }

bool ReadBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto& files = *static_cast<BufferFiles*>(user);
  std::string text, expected;
  // Asked again at the read itself, so it does not depend on BufferExists having been called.
  if (!InsideRoot(path, files)) return false;
  if (!ReadContentFile(path, MAX_MODEL_BYTES, text, expected)) {
    // Kept in `files` as well as `err`, since ParseGltfModel prefers this message to the library's
    // longer one.
    files.problem = "buffer \"" + std::filesystem::path(path).filename().string() + "\": " + expected;
    if (err) *err = files.problem;
    return false;
  }
  out->assign(text.begin(), text.end());
  return true;
}

// Fills the library's slot for writing; loading a model has nothing to write.
bool WriteNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

}  // namespace

bool ParseGltfModel(const std::string& bytes, bool binary, const std::string& baseDir, Model& out,
                    std::string& error, const std::string& root) {
  // Must run before the library sees the bytes: it limits the nesting and the number ranges that
  // later steps take for granted.
  if (!CheckGltfDocument(bytes, binary, error)) return false;
  BufferFiles files;
  std::error_code ec;
  // Falls back from `root` to the model's folder, then to the current one. If the folder cannot be
  // resolved the root is left empty, and InsideRoot then refuses buffer files, while data: URIs
  // still load.
  files.root = std::filesystem::canonical(root.empty() ? (baseDir.empty() ? "." : baseDir) : root, ec);
  tg::TinyGLTF loader;
  loader.SetImageLoader(NoImages, nullptr);
  // Hands the library a pointer to `files`, which therefore has to live until loading is done.
  loader.SetFsCallbacks({BufferExists, SamePath, ReadBuffer, WriteNothing, &files});
  tg::Model src;
  std::string err, warn;
  // Stays false when the library throws, so an exception takes the same path as a refusal.
  bool ok = false;
  // Whatever the library throws (it has thrown std::out_of_range on an
  // empty buffer) is a fault of the file, not of the game.
  try {
    ok = binary ? loader.LoadBinaryFromMemory(&src, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<unsigned int>(bytes.size()), baseDir)
                : loader.LoadASCIIFromString(&src, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                             baseDir);
  } catch (const std::exception& e) {
    err = std::string("the parser failed: ") + e.what();
  } catch (...) {
    err = "the parser failed";
  }
  if (!ok) {
    // The callbacks know why a buffer was refused, so their reason goes ahead of the library's
    // text.
    if (!files.problem.empty()) {
      error = files.problem;
      return false;
    }
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = "a glTF 2.0 file (" + (err.empty() ? std::string("the parser gave up") : err) + ")";
    return false;
  }
  // Built apart from `out`, so a file that fails halfway leaves the caller's model as it was.
  Model model;
  Builder builder(src, model);
  try {
    if (!builder.Build(error)) return false;
  } catch (const std::exception& e) {  // memory, above all
    error = std::string("a model that can be built (") + e.what() + ")";
    return false;
  }
  // The name is the caller's, not the file's, so it is carried over before `out` is replaced.
  model.name = out.name;
  out = std::move(model);
  return true;
}

bool LoadGltfModel(const std::string& path, Model& out, std::string& error, const std::string& root) {
  std::string bytes;
  if (!ReadContentFile(path, MAX_MODEL_BYTES, bytes, error)) return false;
  // Decided by the first four bytes, not the file's extension. A file shorter than that counts as
  // text and is left to the JSON check.
  bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
  // "robots/robot.glb" gives "robots"; a path without a slash gives an empty folder, which
  // ParseGltfModel takes as the current one when no root is passed.
  std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
  return ParseGltfModel(bytes, binary, dir, out, error, root);
}

}  // namespace eng
