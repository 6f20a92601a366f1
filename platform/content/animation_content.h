// The animated parts of a content folder, read before the templates that
// use them:
//   models/*.glb, models/*.gltf   rigged models (glTF 2.0), named by file stem
//   animators/*.json              controllers (see platform/anim/controller.h)
// Both go into the engine's animation world. Problems are reported like any
// other content problem: a file that cannot be read or parsed, a skin past
// the renderer's joint limit, a controller naming a clip, joint, parameter
// or call that does not exist, a transition that would fire every frame, a
// state nothing leads to.
#pragma once

#include <string>
#include <vector>

#include "platform/content/content.h"
#include "platform/content/registry.h"

namespace eng {

void LoadAnimationContent(const std::string& folder, Engine& engine, std::vector<ContentProblem>& problems);

// Rules for the engine's animated components: an Animator names a loaded
// controller; a SkinnedMeshRenderer's "model/mesh" names a loaded model's mesh.
void AddAnimationChecks(BehaviourRegistry& registry);

}  // namespace eng
