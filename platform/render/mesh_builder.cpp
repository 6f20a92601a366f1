/*
 * Generates primitive solids by appending world-placed vertices and triangle indices to lists the
 * caller owns. Each shape computes points and normals in its own local space, Vertex transforms
 * and stores them, and Triangle then picks the winding from the stored normals. Shapes can
 * therefore list corners in either direction around a face. Indices count from the start of the
 * shared vertex list, not from the start of the shape, so several shapes can follow one another in
 * the same lists.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>

namespace eng {

namespace {
constexpr float TAU = 6.28318530718f;

// The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1) the
// normal (1, 1, 0) becomes (0.5, 1, 0) before Vertex normalizes it. The matrix must be invertible,
// so no axis may be scaled to zero.
glm::mat3 NormalMatrix(const glm::mat4& m) { return glm::transpose(glm::inverse(glm::mat3(m))); }

glm::vec3 Pos(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
glm::vec3 Nrm(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }
}  // namespace

uint32_t MeshBuilder::Vertex(const glm::mat4& m, const glm::mat3& normalMatrix, glm::vec3 p, glm::vec3 n,
                             float shade) {
  glm::vec3 wp = glm::vec3(m * glm::vec4(p, 1));
  glm::vec3 wn = normalMatrix * n;
  float len = glm::length(wn);
  // A zero normal stays zero instead of turning into NaN, which would spoil the winding test in
  // Triangle.
  if (len > 0) wn /= len;
  _vertices.push_back({{wp.x, wp.y, wp.z}, {wn.x, wn.y, wn.z}, shade});
  return static_cast<uint32_t>(_vertices.size() - 1);
}

// The test uses the transformed positions and normals, so a mirroring matrix still gets the right
// winding. All three vertices must already be stored, with normals that roughly agree on the
// outside. For the first triangle of PlaneXZ under an identity matrix the cross product is (0, -1,
// 0) and the normals sum to (0, 3, 0); the dot product is -3 and the order stays.
void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  glm::vec3 pa = Pos(_vertices[a]), pb = Pos(_vertices[b]), pc = Pos(_vertices[c]);
  glm::vec3 n = Nrm(_vertices[a]) + Nrm(_vertices[b]) + Nrm(_vertices[c]);
  glm::vec3 cross = glm::cross(pb - pa, pc - pa);
  // The cross product's length is twice the area, so this drops triangles for which that length is
  // under 1e-7.
  if (glm::dot(cross, cross) < 1e-14f) return;  // degenerate (a cone's tip)
  // With the engine's left-handed camera a front face turns counter-clockwise
  // on screen exactly when this cross product points away from its outside.
  if (glm::dot(cross, n) > 0) std::swap(b, c);
  _indices.push_back(a);
  _indices.push_back(b);
  _indices.push_back(c);
}

// Splits along the a-c diagonal, so the corners must run around the outline; a crossed order would
// fold the two halves over each other.
void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::Face(const glm::mat4& m, const glm::mat3& nm, glm::vec3 inside, glm::vec3 a, glm::vec3 b,
                       glm::vec3 c, glm::vec3 d, float shade) {
  // The normal is found in local space, where `inside` is given too; Vertex transforms it later.
  // The points a, b and c must not lie on one line, or there is no direction to normalize.
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  if (glm::dot(n, (a + b + c + d) * 0.25f - inside) < 0) n = -n;
  // The compiler may evaluate these calls in any order. That only changes where the vertices land,
  // since each call returns its own index.
  Quad(Vertex(m, nm, a, n, shade), Vertex(m, nm, b, n, shade), Vertex(m, nm, c, n, shade),
       Vertex(m, nm, d, n, shade));
}

void MeshBuilder::FlatTriangle(const glm::mat4& m, const glm::mat3& nm, glm::vec3 inside, glm::vec3 a,
                               glm::vec3 b, glm::vec3 c, float shade) {
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  if (glm::dot(n, (a + b + c) / 3.f - inside) < 0) n = -n;
  Triangle(Vertex(m, nm, a, n, shade), Vertex(m, nm, b, n, shade), Vertex(m, nm, c, n, shade));
}

// Each face gets four vertices of its own, 24 in all, because corners shared between faces would
// need several normals.
void MeshBuilder::Box(const glm::mat4& m, float shade) {
  glm::mat3 nm = NormalMatrix(m);
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-0.5f, 0.5f}) {
      glm::vec3 c[4];
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
      const float vs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      // Walks around the face's square. For axis 0 and side 0.5 the corners are (0.5, -0.5, -0.5),
      // (0.5, 0.5, -0.5), (0.5, 0.5, 0.5) and (0.5, -0.5, 0.5).
      for (int i = 0; i < 4; ++i) {
        c[i][axis] = side;
        c[i][u] = us[i];
        c[i][v] = vs[i];
      }
      Face(m, nm, glm::vec3(0), c[0], c[1], c[2], c[3], shade);
    }
  }
}

void MeshBuilder::Sphere(const glm::mat4& m, float shade, int segments, int rings) {
  glm::mat3 nm = NormalMatrix(m);
  uint32_t first = static_cast<uint32_t>(_vertices.size());
  for (int r = 0; r <= rings; ++r) {
    float phi = TAU * 0.5f * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the first one's position, so at(r, s + 1) needs no wrap-around. The
    // defaults give 11 rows of 17, or 187 vertices.
    for (int s = 0; s <= segments; ++s) {
      float theta = TAU * static_cast<float>(s) / static_cast<float>(segments);
      glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      Vertex(m, nm, n * 0.5f, n, shade);
    }
  }
  auto at = [&](int r, int s) { return first + static_cast<uint32_t>(r * (segments + 1) + s); };
  // At a pole a whole row sits on one point, so one triangle of each quad there collapses and
  // Triangle drops it.
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) Quad(at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
}

void MeshBuilder::Frustum(const glm::mat4& m, float shade, float rBottom, float rTop, int segments) {
  glm::mat3 nm = NormalMatrix(m);
  uint32_t first = static_cast<uint32_t>(_vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float theta = TAU * static_cast<float>(s) / static_cast<float>(segments);
    float c = std::cos(theta), sn = std::sin(theta);
    // The height is 1, so the difference in radii is the slope of the side: 0 for a cylinder,
    // while a cone of radii 0.5 and 0 tilts its normals up by 0.5 before normalizing.
    glm::vec3 n = glm::normalize(glm::vec3{c, rBottom - rTop, sn});
    Vertex(m, nm, {c * rBottom, -0.5f, sn * rBottom}, n, shade);
    Vertex(m, nm, {c * rTop, 0.5f, sn * rTop}, n, shade);
  }
  for (int s = 0; s < segments; ++s) {
    // Bottom and top vertices alternate, so column s has its bottom at 2 * s and its top right
    // after it.
    uint32_t a = first + static_cast<uint32_t>(2 * s);
    Quad(a, a + 2, a + 3, a + 1);
  }
  // The caps repeat the rim with straight up or down normals; sharing the side's vertices would
  // shade the edge as if it were round. A radius of 0 needs no cap.
  for (float y : {-0.5f, 0.5f}) {
    float r = y < 0 ? rBottom : rTop;
    if (r <= 0) continue;
    glm::vec3 n{0, y < 0 ? -1.f : 1.f, 0};
    uint32_t centre = Vertex(m, nm, {0, y, 0}, n, shade);
    uint32_t ring = static_cast<uint32_t>(_vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float theta = TAU * static_cast<float>(s) / static_cast<float>(segments);
      Vertex(m, nm, {std::cos(theta) * r, y, std::sin(theta) * r}, n, shade);
    }
    for (int s = 0; s < segments; ++s)
      Triangle(centre, ring + static_cast<uint32_t>(s), ring + static_cast<uint32_t>(s + 1));
  }
}

void MeshBuilder::Torus(const glm::mat4& m, float shade, float major, float minor, int segments, int sides) {
  glm::mat3 nm = NormalMatrix(m);
  uint32_t first = static_cast<uint32_t>(_vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float theta = TAU * static_cast<float>(s) / static_cast<float>(segments);
    glm::vec3 dir{std::cos(theta), std::sin(theta), 0};
    for (int k = 0; k <= sides; ++k) {
      float phi = TAU * static_cast<float>(k) / static_cast<float>(sides);
      glm::vec3 n = dir * std::cos(phi) + glm::vec3{0, 0, std::sin(phi)};
      // n points from the middle of the tube outward. With major 0.4 and minor 0.1 the outer rim
      // lies at 0.5 and the inner at 0.3.
      Vertex(m, nm, dir * major + n * minor, n, shade);
    }
  }
  auto at = [&](int s, int k) { return first + static_cast<uint32_t>(s * (sides + 1) + k); };
  for (int s = 0; s < segments; ++s)
    for (int k = 0; k < sides; ++k) Quad(at(s, k), at(s + 1, k), at(s + 1, k + 1), at(s, k + 1));
}

void MeshBuilder::Wedge(const glm::mat4& m, float shade) {
  glm::mat3 nm = NormalMatrix(m);
  const float h = 0.5f;
  glm::vec3 fl{-h, -h, -h}, fr{h, -h, -h}, bl{-h, -h, h}, br{h, -h, h}, tl{-h, h, h}, tr{h, h, h};
  // The origin would not do here: it lies on the slope itself, so Face could not tell that face's
  // outside.
  const glm::vec3 inside{0, -h / 3, h / 3};  // the centroid of the side triangle
  Face(m, nm, inside, fl, fr, br, bl, shade);         // bottom
  Face(m, nm, inside, bl, br, tr, tl, shade);         // back
  Face(m, nm, inside, fl, fr, tr, tl, shade * 1.1f);  // slope
  FlatTriangle(m, nm, inside, fl, bl, tl, shade * 0.9f);
  FlatTriangle(m, nm, inside, fr, br, tr, shade * 0.9f);
}

void MeshBuilder::Prism(const glm::mat4& m, float shade) {
  glm::mat3 nm = NormalMatrix(m);
  const float h = 0.5f;
  glm::vec3 lf{-h, -h, -h}, rf{h, -h, -h}, tf{0, h, -h}, lb{-h, -h, h}, rb{h, -h, h}, tb{0, h, h};
  // The height of the gable's centroid: (-0.5 - 0.5 + 0.5) / 3 is about -0.167.
  const glm::vec3 inside{0, -h / 3, 0};
  Face(m, nm, inside, lf, lb, tb, tf, shade);
  Face(m, nm, inside, rf, rb, tb, tf, shade);
  Face(m, nm, inside, lf, rf, rb, lb, shade);
  FlatTriangle(m, nm, inside, lf, rf, tf, shade * 0.9f);
  FlatTriangle(m, nm, inside, lb, rb, tb, shade * 0.9f);
}

void MeshBuilder::PlaneXZ(const glm::mat4& m, float shade) {
  glm::mat3 nm = NormalMatrix(m);
  glm::vec3 n{0, 1, 0};
  Quad(Vertex(m, nm, {-0.5f, 0, -0.5f}, n, shade), Vertex(m, nm, {0.5f, 0, -0.5f}, n, shade),
       Vertex(m, nm, {0.5f, 0, 0.5f}, n, shade), Vertex(m, nm, {-0.5f, 0, 0.5f}, n, shade));
}

void MeshBuilder::QuadXY(const glm::mat4& m, float shade) {
  glm::mat3 nm = NormalMatrix(m);
  glm::vec3 n{0, 0, -1};
  Quad(Vertex(m, nm, {-0.5f, -0.5f, 0}, n, shade), Vertex(m, nm, {0.5f, -0.5f, 0}, n, shade),
       Vertex(m, nm, {0.5f, 0.5f, 0}, n, shade), Vertex(m, nm, {-0.5f, 0.5f, 0}, n, shade));
}

}  // namespace eng
