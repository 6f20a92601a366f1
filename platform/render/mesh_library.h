// The shapes renderers name, kept as plain vertex and index data that a
// drawing backend uploads. The engine adds its primitives ("cube", "sphere",
// "cylinder", "capsule", "disc", "plane", "quad", and "none", which draws
// nothing); a game adds its own by name before its content is loaded.
//
// Plain shapes fit a unit box centred on their origin; a renderer sizes
// them with its own `size` and `center`. Every shape lives in one vertex and
// one index list, so one buffer pair serves every draw. A shape has one or
// more parts; part i takes the renderer's material slot i (the last slot
// when there are fewer).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/mesh_builder.h"

namespace eng {

// A mesh's index in its library; NO_MESH names a shape that draws nothing.
using MeshId = int32_t;
inline constexpr MeshId NO_MESH = -1;

// A run of indices drawn with one material slot.
struct MeshPart {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class MeshLibrary {
 public:
  using PartBuilder = std::function<void(MeshBuilder&)>;

  // Starts with the engine's primitives.
  MeshLibrary();

  // Adds a shape of one part per builder; each builder appends that part's
  // triangles. A name that is taken is a misuse (the first one stays).
  MeshId Add(std::string_view name, std::initializer_list<PartBuilder> parts);
  // The shape's id; NO_MESH for "none"; `fallback` for a name the library lacks.
  MeshId Find(std::string_view name, MeshId fallback) const;
  bool Knows(std::string_view name) const;
  // Names in the order they were added (for messages listing what exists).
  std::vector<std::string> Names() const;

  const std::vector<MeshVertex>& vertices() const { return _vertices; }
  const std::vector<uint32_t>& indices() const { return _indices; }
  int FirstPart(MeshId id) const { return _meshes[static_cast<size_t>(id)].firstPart; }
  int PartCount(MeshId id) const { return _meshes[static_cast<size_t>(id)].partCount; }
  int TotalParts() const { return static_cast<int>(_parts.size()); }
  const MeshPart& Part(int index) const { return _parts[static_cast<size_t>(index)]; }
  // Grows with every Add, so a backend knows when to upload again.
  uint32_t version() const { return _version; }

  // Ids of the primitives the engine itself draws with.
  MeshId cube() const { return _cube; }
  // A camera-facing square in the xy plane, for particles and trails.
  MeshId quad() const { return _quad; }

 private:
  struct Entry {
    std::string name;
    int firstPart = 0;
    int partCount = 0;
  };
  std::vector<MeshVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<MeshPart> _parts;
  std::vector<Entry> _meshes;
  uint32_t _version = 0;
  MeshId _cube = NO_MESH, _quad = NO_MESH;
};

}  // namespace eng
