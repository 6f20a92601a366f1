// The mesh library: shapes by name, the engine's primitives, and shapes a
// game adds of its own.
#include "platform/render/mesh_library.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/core/math.h"

#include "tests/check_capture.h"

namespace {

using eng::MeshId;
using eng::MeshLibrary;
using eng::Vec3;

// The box around every vertex a mesh's parts use.
void BoundsOf(const MeshLibrary& meshes, MeshId id, Vec3& lo, Vec3& hi) {
  // The box starts inside out, so the first vertex replaces both corners. A mesh without parts
  // leaves lo above hi.
  lo = Vec3{1e9f};
  hi = Vec3{-1e9f};
  for (int p = 0; p < meshes.PartCount(id); ++p) {
    const eng::MeshPart& part = meshes.Part(meshes.FirstPart(id) + p);
    // Walks the indices rather than the vertex buffer, which holds the vertices of other meshes
    // too.
    for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
      const eng::MeshVertex& v = meshes.vertices()[meshes.indices()[i]];
      lo = glm::min(lo, Vec3{v.pos[0], v.pos[1], v.pos[2]});
      hi = glm::max(hi, Vec3{v.pos[0], v.pos[1], v.pos[2]});
    }
  }
}

// A name can be known and still draw nothing: "none" gives NO_MESH and not the fallback. Matching
// is exact, so "Cube" and the empty name count as unknown.
TEST(MeshLibrary, NamesFindTheirShapeNoneDrawsNothingAndUnknownNamesTakeTheFallback) {
  MeshLibrary meshes;
  const MeshId cube = meshes.cube();
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {{"cube", true},  {"sphere", true},  {"cylinder", true}, {"capsule", true},
                        {"disc", true},  {"plane", true},   {"quad", true},     {"none", true},
                        {"teapot", false}, {"", false},     {"Cube", false},    {"person", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(meshes.Knows(c.name), c.known);
    if (!c.known) {
      EXPECT_EQ(meshes.Find(c.name, cube), cube);
    }
  }
  EXPECT_EQ(meshes.Find("none", cube), eng::NO_MESH);
  EXPECT_NE(meshes.Find("sphere", cube), cube);
  EXPECT_EQ(meshes.Find("quad", cube), meshes.quad());
}

TEST(MeshLibrary, PrimitivesFitAUnitBoxCentredOnTheirOrigin) {
  MeshLibrary meshes;
  // The capsule is measured separately below, because its height breaks the unit box.
  for (const char* name : {"cube", "sphere", "cylinder", "disc"}) {
    SCOPED_TRACE(name);
    Vec3 lo, hi;
    BoundsOf(meshes, meshes.Find(name, eng::NO_MESH), lo, hi);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a], -0.5f, 1e-3f) << "axis " << a;
      EXPECT_NEAR(hi[a], 0.5f, 1e-3f) << "axis " << a;
    }
  }
  Vec3 lo, hi;
  BoundsOf(meshes, meshes.Find("capsule", eng::NO_MESH), lo, hi);
  EXPECT_NEAR(lo.y, -1, 1e-3f);  // a unit-wide capsule is two units tall
  EXPECT_NEAR(hi.y, 1, 1e-3f);
}

TEST(MeshLibrary, AnAddedShapeHasItsPartsInOrderAndMovesTheVersion) {
  MeshLibrary meshes;
  uint32_t before = meshes.version();
  // Each builder function in the list becomes one part, in the order given.
  MeshId ring = meshes.Add("ring", {[](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); },
                                    [](eng::MeshBuilder& b) { b.Sphere(glm::mat4(1), 1); }});
  // The version has to rise with an added shape, so that whoever compares it can tell that the
  // mesh data changed.
  EXPECT_GT(meshes.version(), before);
  EXPECT_EQ(meshes.Find("ring", meshes.cube()), ring);
  ASSERT_EQ(meshes.PartCount(ring), 2);
  // Part takes an index into the parts of the whole library, so a mesh's own parts are reached by
  // counting on from FirstPart.
  const eng::MeshPart& box = meshes.Part(meshes.FirstPart(ring));
  const eng::MeshPart& ball = meshes.Part(meshes.FirstPart(ring) + 1);
  EXPECT_EQ(box.indexCount, 36u);  // six faces of two triangles
  // The parts lie back to back in the index buffer: the ball starts 36 indices after the box does.
  EXPECT_EQ(ball.firstIndex, box.firstIndex + box.indexCount);
  EXPECT_GT(ball.indexCount, 0u);
}

TEST(MeshLibrary, AddingANameTwiceIsAMisuseAndKeepsTheFirstShape) {
  MeshLibrary meshes;
  MeshId first = meshes.Add("ring", {[](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); }});
  // Created after the first Add, so the single count below belongs to the repeated name.
  CheckCapture checks;
  MeshId again = meshes.Add("ring", {[](eng::MeshBuilder& b) { b.Sphere(glm::mat4(1), 1); }});
  EXPECT_EQ(checks.Count(), 1);
  EXPECT_EQ(again, first);
  // Still the 36 indices of the box, so the second builder has not replaced it.
  EXPECT_EQ(meshes.Part(meshes.FirstPart(first)).indexCount, 36u);
}

}  // namespace
