#include "game/presentation/track_meshes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using eng::MeshBuilder;
using glm::mat4;
using glm::vec3;

constexpr float ROAD_TOP = -0.05f;  // the road surface's height in the world
constexpr float ROAD_HALF_WIDTH = 6.f;

mat4 At(vec3 p, vec3 s) { return glm::scale(glm::translate(mat4(1), p), s); }

// ---- Jump ramp --------------------------------------------------------------------------

// Board-local: the board stands 0.2 above the road.
constexpr float RAMP_FOOT = ROAD_TOP - 0.2f;
constexpr float RAMP_START = -1.5f, RAMP_END = 1.1f, RAMP_RISE = 1.05f;

float RampHeightAt(float z) { return RAMP_FOOT + (z - RAMP_START) / (RAMP_END - RAMP_START) * RAMP_RISE; }

void RampBody(MeshBuilder& b) {
  float length = RAMP_END - RAMP_START, mid = (RAMP_START + RAMP_END) * 0.5f;
  b.Wedge(At({0, RAMP_FOOT + RAMP_RISE * 0.5f, mid}, {10, RAMP_RISE, length}), 1.f);
  // Darker cheeks on both sides, standing a little proud of the slope.
  for (float side : {-1.f, 1.f})
    b.Wedge(At({side * 5.15f, RAMP_FOOT + RAMP_RISE * 0.55f, mid}, {0.3f, RAMP_RISE * 1.1f, length}), 0.62f);
}

// Chevrons "^" lying on the slope, pointing down the road.
void RampArrows(MeshBuilder& b) {
  float slope = std::atan(RAMP_RISE / (RAMP_END - RAMP_START));
  for (float x : {-3.f, 0.f, 3.f})
    for (float z : {-0.8f, 0.3f}) {
      mat4 on = glm::rotate(glm::translate(mat4(1), {x, RampHeightAt(z) + 0.03f, z}), -slope, vec3{1, 0, 0});
      for (float side : {-1.f, 1.f}) {
        mat4 arm = glm::rotate(glm::translate(on, {side * 0.32f, 0, 0}), side * -glm::radians(45.f), vec3{0, 1, 0});
        b.Box(glm::scale(arm, {0.26f, 0.05f, 0.95f}), 1.f);
      }
    }
}

// ---- Finish arch ------------------------------------------------------------------------

constexpr float ARCH_HALF_SPAN = 6.6f, PILLAR_HEIGHT = 5.2f, ARCH_RISE = 1.8f;
constexpr float BANNER_BOTTOM = 4.1f, SQUARE = 0.5f;  // the banner is two squares high

void ArchFrame(MeshBuilder& b) {
  for (float side : {-1.f, 1.f}) {
    b.Box(At({side * ARCH_HALF_SPAN, PILLAR_HEIGHT * 0.5f, 0}, {0.7f, PILLAR_HEIGHT, 0.7f}), 1.f);
    b.Box(At({side * ARCH_HALF_SPAN, 0.3f, 0}, {1.1f, 0.6f, 1.1f}), 0.8f);
  }
  // A flattened half ellipse from pillar top to pillar top.
  constexpr int segments = 14;
  for (int i = 0; i < segments; ++i) {
    float a0 = 3.1415927f * static_cast<float>(i) / segments, a1 = 3.1415927f * static_cast<float>(i + 1) / segments;
    vec3 p0{ARCH_HALF_SPAN * std::cos(a0), PILLAR_HEIGHT + ARCH_RISE * std::sin(a0), 0};
    vec3 p1{ARCH_HALF_SPAN * std::cos(a1), PILLAR_HEIGHT + ARCH_RISE * std::sin(a1), 0};
    vec3 d = p1 - p0;
    mat4 m = glm::translate(mat4(1), (p0 + p1) * 0.5f);
    m = glm::rotate(m, std::atan2(d.y, d.x), vec3{0, 0, 1});
    b.Box(glm::scale(m, {glm::length(d) + 0.12f, 0.7f, 0.7f}), 1.f);
  }
}

// The banner between the pillars and the line on the road, in squares
// whose colour alternates; `odd` picks which half of the squares.
void Chequers(MeshBuilder& b, bool odd) {
  int columns = static_cast<int>(2 * (ARCH_HALF_SPAN - 0.35f) / SQUARE);
  float left = -SQUARE * static_cast<float>(columns) * 0.5f;
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < columns; ++c) {
      if (((row + c) % 2 == 1) != odd) continue;
      float x = left + SQUARE * (static_cast<float>(c) + 0.5f);
      b.Box(At({x, BANNER_BOTTOM + SQUARE * (static_cast<float>(row) + 0.5f), 0}, {SQUARE, SQUARE, 0.16f}), 1.f);
      b.Box(At({x, ROAD_TOP + 0.012f, SQUARE * (static_cast<float>(row) - 0.5f)}, {SQUARE, 0.02f, SQUARE}), 1.f);
    }
}

// ---- Road markings and kerbs ------------------------------------------------------------

constexpr float MARK_HEIGHT = 0.02f;
constexpr float KERB_BLOCK = 2.5f;

void EdgeAndLaneLines(MeshBuilder& b, float length) {
  float y = ROAD_TOP + MARK_HEIGHT * 0.5f;
  for (float side : {-1.f, 1.f}) b.Box(At({side * 5.45f, y, length * 0.5f}, {0.22f, MARK_HEIGHT, length}), 1.f);
  for (float x : {-2.f, 2.f})
    for (float z = 1.5f; z + 3.f <= length; z += 6.f) b.Box(At({x, y, z + 1.5f}, {0.16f, MARK_HEIGHT, 3.f}), 1.f);
}

// Blocks along both sides of a road `halfWidth` wide from z0 to z1, every
// other one of them (`odd` picks which).
void Kerbs(MeshBuilder& b, float halfWidth, float z0, float z1, bool odd) {
  int blocks = static_cast<int>((z1 - z0) / KERB_BLOCK);
  for (int i = 0; i < blocks; ++i) {
    if ((i % 2 == 1) != odd) continue;
    float z = z0 + KERB_BLOCK * (static_cast<float>(i) + 0.5f);
    for (float side : {-1.f, 1.f})
      b.Box(At({side * (halfWidth + 0.2f), ROAD_TOP - 0.15f, z}, {0.4f, 0.4f, KERB_BLOCK}), 1.f);
  }
}

constexpr float PIECE_LENGTH = 75.f;
constexpr float ARENA_ROAD = 44.f, ARENA_HALF_WIDTH = 15.f, ARENA_LENGTH = 120.f;

// ---- Paint splash -----------------------------------------------------------------------

// A round blot with a few drops thrown off it, flat on the ground.
void Splat(MeshBuilder& b) {
  b.Frustum(At({0, 0.005f, 0}, {0.62f, 0.01f, 0.62f}), 1.f, 0.5f, 0.5f, 14);
  const float drops[][3] = {{0.42f, 0.1f, 0.12f},  {-0.36f, 0.28f, 0.1f}, {0.08f, -0.45f, 0.11f},
                            {-0.3f, -0.33f, 0.08f}, {0.3f, 0.4f, 0.07f},   {0.5f, -0.22f, 0.06f}};
  for (const auto& d : drops) b.Frustum(At({d[0], 0.005f, d[1]}, {d[2] * 2, 0.01f, d[2] * 2}), 1.f, 0.5f, 0.5f, 8);
}

}  // namespace

void AddTrackMeshes(eng::MeshLibrary& meshes) {
  meshes.Add("jumpramp", {RampBody, RampArrows});
  meshes.Add("finisharch", {ArchFrame, [](MeshBuilder& b) { Chequers(b, false); },
                            [](MeshBuilder& b) { Chequers(b, true); }});
  meshes.Add("roadmarks", {[](MeshBuilder& b) { EdgeAndLaneLines(b, PIECE_LENGTH); },
                           [](MeshBuilder& b) { Kerbs(b, ROAD_HALF_WIDTH, 0, PIECE_LENGTH, false); },
                           [](MeshBuilder& b) { Kerbs(b, ROAD_HALF_WIDTH, 0, PIECE_LENGTH, true); }});
  meshes.Add("arenamarks", {[](MeshBuilder& b) { EdgeAndLaneLines(b, ARENA_ROAD); },
                            [](MeshBuilder& b) { Kerbs(b, ARENA_HALF_WIDTH, 0, ARENA_LENGTH, false); },
                            [](MeshBuilder& b) { Kerbs(b, ARENA_HALF_WIDTH, 0, ARENA_LENGTH, true); }});
  meshes.Add("splat", {Splat});
}
