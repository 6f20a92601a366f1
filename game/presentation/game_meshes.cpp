/*
 * Builds the game's shapes from unit primitives, each placed and sized by a matrix and given a
 * shade. Paired parts come from loops over side -1 and 1, which mirror positions and leans across
 * x. AddGameMeshes registers the builders under the names by which the shapes are found.
 */
#include "game/presentation/game_meshes.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

using eng::MeshBuilder;
using glm::mat4;
using glm::vec3;

// The size applies to the vertex first and the move last, so p is in mesh units and is not scaled.
mat4 At(vec3 p, vec3 s) { return glm::scale(glm::translate(mat4(1), p), s); }
// Placed at p, leaning `degrees` about z (a limb swung sideways), then sized.
mat4 Leaning(vec3 p, float degrees, vec3 s) {
  // Sizing comes before turning, so a leaning limb keeps its proportions. A positive angle carries
  // the upper end towards -x; with side * 10 the lower end of each arm swings outward.
  return glm::scale(glm::rotate(glm::translate(mat4(1), p), glm::radians(degrees), vec3{0, 0, 1}), s);
}

// Shades relative to the torso's 1, so limbs stand out from a body of the same colour.
constexpr float LEG_SHADE = 0.72f;
constexpr float ARM_SHADE = 0.9f;

void Person(MeshBuilder& b) {
  for (float side : {-1.f, 1.f}) {
    // Centre 0.42 and height 0.84 put the foot at 0, on the origin.
    b.Frustum(At({side * 0.11f, 0.42f, 0}, {0.17f, 0.84f, 0.17f}), LEG_SHADE, 0.5f, 0.5f, 8);
    b.Frustum(Leaning({side * 0.3f, 1.06f, 0}, side * 10.f, {0.12f, 0.5f, 0.12f}), ARM_SHADE, 0.5f, 0.5f, 8);
  }
  b.Sphere(At({0, 1.1f, 0}, {0.46f, 0.68f, 0.32f}), 1.f, 12, 8);
  b.Sphere(At({0, 1.6f, 0}, vec3{0.34f}), 1.08f, 12, 8);
}

void RiderBody(MeshBuilder& b) {
  for (float side : {-1.f, 1.f}) {
    b.Frustum(Leaning({side * 0.17f, 0.34f, 0}, side * 8.f, {0.16f, 0.66f, 0.16f}), LEG_SHADE, 0.5f, 0.5f, 8);
    // Arms out to the sides for balance.
    b.Frustum(Leaning({side * 0.42f, 1.1f, 0}, side * 65.f, {0.11f, 0.55f, 0.11f}), ARM_SHADE, 0.5f, 0.5f, 8);
  }
  b.Sphere(At({0, 0.98f, 0}, {0.44f, 0.66f, 0.3f}), 1.f, 12, 8);
  b.Frustum(At({0, 1.34f, 0}, {0.12f, 0.16f, 0.12f}), ARM_SHADE, 0.5f, 0.5f, 8);
}

void Boss(MeshBuilder& b) {
  for (float side : {-1.f, 1.f}) {
    b.Frustum(At({side * 0.45f, 0.75f, 0}, {0.6f, 1.5f, 0.6f}), LEG_SHADE, 0.5f, 0.5f, 10);
    b.Frustum(Leaning({side * 1.2f, 2.3f, 0}, side * 15.f, {0.55f, 1.6f, 0.55f}), ARM_SHADE * 0.95f, 0.5f, 0.5f,
              10);
    b.Sphere(At({side * 1.42f, 1.45f, 0}, vec3{0.7f}), 0.8f, 10, 8);
    // Horns, and eyes on the face side (+z).
    b.Frustum(Leaning({side * 0.3f, 4.1f, 0}, side * -20.f, {0.24f, 0.4f, 0.24f}), 0.5f, 0.5f, 0.f, 8);
    // At this spot the head's surface lies near z = 0.40 and the eye reaches 0.44, so a little of
    // it shows.
    b.Sphere(At({side * 0.17f, 3.7f, 0.36f}, vec3{0.16f}), 0.15f, 8, 6);
  }
  b.Sphere(At({0, 2.4f, 0}, {2.f, 2.f, 1.4f}), 1.f, 16, 10);
  b.Sphere(At({0, 3.6f, 0}, vec3{0.9f}), 1.05f, 14, 10);
}

void Board(MeshBuilder& b) {
  b.Box(At({0, 0.25f, 0}, {1, 0.5f, 0.6f}), 1.f);
  // Rounded ends centred at 0.3 and 0.4 deep bring the deck to 0.5 either way, filling the unit
  // length.
  for (float end : {-0.3f, 0.3f}) b.Frustum(At({0, 0.25f, end}, {1, 0.5f, 0.4f}), 1.f, 0.5f, 0.5f, 14);
  for (float x : {-0.32f, 0.32f})
    for (float z : {-0.32f, 0.32f}) {
      // The quarter turn lays the wheel's axis along x, so in the scale below 0.5 becomes its
      // height and 0.3 its width.
      mat4 wheel = glm::rotate(glm::translate(mat4(1), {x, -0.25f, z}), glm::radians(90.f), vec3{0, 0, 1});
      b.Frustum(glm::scale(wheel, {0.5f, 0.3f, 0.1f}), 0.25f, 0.5f, 0.5f, 8);
    }
}

// A guard rail down the length of its box: a top bar, a lower bar, posts.
void Rail(MeshBuilder& b) {
  b.Box(At({0, 0.18f, 0}, {1, 0.14f, 1}), 1.f);
  b.Box(At({0, -0.08f, 0}, {0.6f, 0.07f, 1}), 0.85f);
  // Eleven posts from z = -0.49 to 0.49; with their thickness of 0.012 they end at 0.496, inside
  // the box.
  for (int i = 0; i <= 10; ++i)
    b.Box(At({0, -0.05f, -0.49f + 0.098f * static_cast<float>(i)}, {0.4f, 0.3f, 0.012f}), 0.7f);
}

}  // namespace

void AddGameMeshes(eng::MeshLibrary& meshes) {
  const mat4 unit(1);
  meshes.Add("person", {Person});
  meshes.Add("rider", {RiderBody});
  meshes.Add("boss", {Boss});
  meshes.Add("board", {Board});
  meshes.Add("ramp", {[&](MeshBuilder& b) { b.Wedge(unit, 1); }});
  meshes.Add("rail", {Rail});
  // The ring's base look is a thin inner band; its colour slot is the tube.
  meshes.Add("torus", {[&](MeshBuilder& b) { b.Torus(unit, 1, 0.3f, 0.035f, 28, 6); },
                       [&](MeshBuilder& b) { b.Torus(unit, 1, 0.4f, 0.1f); }});
  meshes.Add("roof", {[&](MeshBuilder& b) { b.Prism(unit, 1); }});
}
