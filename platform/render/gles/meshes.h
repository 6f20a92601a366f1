// The shapes renderers name, built at start-up from boxes, spheres, cones
// and rings. Plain shapes fit a unit box centred on their origin (a renderer
// on an object with a box collider is stretched to the box). Characters stand
// on their origin, face +z and are as tall as their colliders: a person 1.8,
// the rider's body 1.4 (its head is a sphere of its own), a boss 4.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng::gles {

struct MeshVertex {
  float pos[3];
  float normal[3];
  // Multiplies the material colour: darker legs and wheels, so one colour
  // per character still reads as a body.
  float shade;
};

enum class MeshKind : uint8_t {
  Cube, Sphere, Cylinder, Capsule, Person, Rider, Boss, Board, Ramp, Rail, Torus, Disc, Roof, Plane,
  Quad,  // a camera-facing square in the xy plane, for particles and trails
  None,  // draws nothing
  Count
};

// The shape for a renderer's mesh name. Unknown names draw as a cube.
MeshKind MeshKindFromName(std::string_view name);

// A run of indices drawn with one material slot.
struct MeshPart {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Every shape in one vertex and one index list, so one buffer pair serves
// every draw. A shape has one or more parts; part i takes the renderer's
// material slot i (the last slot when there are fewer).
class MeshLibrary {
 public:
  MeshLibrary();

  const std::vector<MeshVertex>& vertices() const { return _vertices; }
  const std::vector<uint32_t>& indices() const { return _indices; }
  int FirstPart(MeshKind k) const { return _firstPart[static_cast<int>(k)]; }
  int PartCount(MeshKind k) const { return _partCount[static_cast<int>(k)]; }
  int TotalParts() const { return static_cast<int>(_parts.size()); }
  const MeshPart& Part(int index) const { return _parts[static_cast<size_t>(index)]; }

 private:
  std::vector<MeshVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<MeshPart> _parts;
  int _firstPart[static_cast<int>(MeshKind::Count)] = {};
  int _partCount[static_cast<int>(MeshKind::Count)] = {};
};

}  // namespace eng::gles
