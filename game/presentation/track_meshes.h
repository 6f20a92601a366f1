// The track's own shapes, in world units (renderers leave them at size 1):
//   "jumpramp"    a jump board's ramp with chevrons pointing down the road
//                 (parts: ramp, arrows); stands on a board placed 0.2 above
//                 the road, 10 wide, rising over the board's length
//   "finisharch"  the finish: an arch over the road with a chequered banner
//                 and a chequered line (parts: arch, light squares, dark
//                 squares); stands on the road, 12 wide
//   "roadmarks"   edge lines and dashed lane lines of a 12-wide road piece
//                 75 long from its origin, and its kerbs (parts: lines, red
//                 kerb blocks, white kerb blocks)
//   "arenamarks"  the same for the boss piece's 44 units of road before its
//                 plaza, with kerbs along the plaza's 30-wide, 120-long edges
//   "splat"       a flat paint splash, 1 across, lying on the ground
#pragma once

#include "platform/render/mesh_library.h"

void AddTrackMeshes(eng::MeshLibrary& meshes);
