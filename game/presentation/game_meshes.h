// The game's own shapes, added to an engine's mesh library by name:
// "person", "rider" (the body; its head is a sphere of its own), "boss",
// "board", "ramp", "rail", "torus" (the colour ring) and "roof".
// Characters stand on their origin, face +z and are as tall as their
// colliders: a person 1.8, the rider's body 1.4, a boss 4.
#pragma once

#include "platform/render/mesh_library.h"

void AddGameMeshes(eng::MeshLibrary& meshes);
