/*
 * Builds the named shapes into one shared vertex and index list and finds them again by name. Add
 * runs each part's builder and records which stretch of the index list it filled; an id is simply
 * the position in the list of shapes. Shapes are never removed or reordered here, so ids stay
 * valid as the library grows.
 */
#include "platform/render/mesh_library.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/check.h"

namespace eng {

namespace {
glm::mat4 At(glm::vec3 p, glm::vec3 s) { return glm::scale(glm::translate(glm::mat4(1), p), s); }
}  // namespace

MeshLibrary::MeshLibrary() {
  const glm::mat4 unit(1);
  // Must come first: Add falls back to _cube when it refuses a name.
  _cube = Add("cube", {[&](MeshBuilder& b) { b.Box(unit, 1); }});
  Add("sphere", {[&](MeshBuilder& b) { b.Sphere(unit, 1); }});
  Add("cylinder", {[&](MeshBuilder& b) { b.Frustum(unit, 1); }});
  // One part made of three solids, so one material covers them. The spheres sit on the cylinder's
  // ends, making it 2 high.
  Add("capsule", {[&](MeshBuilder& b) {
        b.Frustum(unit, 1);
        b.Sphere(At({0, 0.5f, 0}, glm::vec3{1}), 1);
        b.Sphere(At({0, -0.5f, 0}, glm::vec3{1}), 1);
      }});
  Add("disc", {[&](MeshBuilder& b) { b.Frustum(unit, 1, 0.5f, 0.5f, 20); }});
  Add("plane", {[&](MeshBuilder& b) { b.PlaneXZ(unit, 1); }});
  _quad = Add("quad", {[&](MeshBuilder& b) { b.QuadXY(unit, 1); }});
}

MeshId MeshLibrary::Add(std::string_view name, std::initializer_list<PartBuilder> parts) {
  if (!ENG_CHECK(!Knows(name) && name != "none", "a mesh name may be added once")) return Find(name, _cube);
  MeshBuilder builder(_vertices, _indices);
  Entry e;
  e.name = std::string(name);
  // A shape's parts lie side by side, so its part i is firstPart + i.
  e.firstPart = static_cast<int>(_parts.size());
  for (const PartBuilder& build : parts) {
    MeshPart p;
    p.firstIndex = static_cast<uint32_t>(_indices.size());
    build(builder);
    // Whatever the builder appended becomes the part; one that adds nothing leaves an empty run.
    p.indexCount = static_cast<uint32_t>(_indices.size()) - p.firstIndex;
    _parts.push_back(p);
    ++e.partCount;
  }
  _meshes.push_back(std::move(e));
  ++_version;
  return static_cast<MeshId>(_meshes.size() - 1);
}

MeshId MeshLibrary::Find(std::string_view name, MeshId fallback) const {
  if (name == "none") return NO_MESH;
  for (size_t i = 0; i < _meshes.size(); ++i)
    if (_meshes[i].name == name) return static_cast<MeshId>(i);
  return fallback;
}

bool MeshLibrary::Knows(std::string_view name) const {
  if (name == "none") return true;
  for (const Entry& e : _meshes)
    if (e.name == name) return true;
  return false;
}

std::vector<std::string> MeshLibrary::Names() const {
  std::vector<std::string> out;
  for (const Entry& e : _meshes) out.push_back(e.name);
  out.push_back("none");
  return out;
}

}  // namespace eng
