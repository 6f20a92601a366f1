// Primitive solids appended to a vertex and index list, each placed by a
// matrix. Triangles are wound so that their outside faces the camera the
// way the engine's left-handed projection draws front faces.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>


namespace eng {

struct MeshVertex {
  float pos[3];
  float normal[3];
  // Multiplies the material colour: darker legs and wheels, so one colour
  // per character still reads as a body.
  float shade;
};

class MeshBuilder {
 public:
  MeshBuilder(std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices)
      : _vertices(vertices), _indices(indices) {}

  // Unit cube centred on the origin.
  void Box(const glm::mat4& m, float shade);
  // Sphere of diameter 1.
  void Sphere(const glm::mat4& m, float shade, int segments = 16, int rings = 10);
  // Along y from -0.5 to 0.5; radius rBottom at the bottom, rTop at the top
  // (0 makes a cone). Diameter 1 for radii 0.5.
  void Frustum(const glm::mat4& m, float shade, float rBottom = 0.5f, float rTop = 0.5f, int segments = 16);
  // Ring in the xy plane around the z axis.
  void Torus(const glm::mat4& m, float shade, float major, float minor, int segments = 28, int sides = 10);
  // A ramp rising along +z: low edge at z -0.5, high edge at z 0.5.
  void Wedge(const glm::mat4& m, float shade);
  // A gable roof: ridge along z at the top, eaves at the bottom.
  void Prism(const glm::mat4& m, float shade);
  // Unit square in the xz plane facing up.
  void PlaneXZ(const glm::mat4& m, float shade);
  // Unit square in the xy plane facing -z.
  void QuadXY(const glm::mat4& m, float shade);

 private:
  uint32_t Vertex(const glm::mat4& m, const glm::mat3& normalMatrix, glm::vec3 p, glm::vec3 n, float shade);
  // One triangle, flipped when needed so its front is the side its normals point to.
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // A flat four-cornered face with one normal, pointing away from `inside`
  // (a point inside the solid).
  void Face(const glm::mat4& m, const glm::mat3& nm, glm::vec3 inside, glm::vec3 a, glm::vec3 b, glm::vec3 c,
            glm::vec3 d, float shade);
  void FlatTriangle(const glm::mat4& m, const glm::mat3& nm, glm::vec3 inside, glm::vec3 a, glm::vec3 b,
                    glm::vec3 c, float shade);

  std::vector<MeshVertex>& _vertices;
  std::vector<uint32_t>& _indices;
};

}  // namespace eng
