// glTF 2.0 models (.glb binary or .gltf text with embedded or neighbouring
// buffers) read into the animation service's Model: the default scene's
// node tree as joints, its triangle meshes with their base colours, one or
// more skins (JOINTS_0 / WEIGHTS_0, four weights a vertex) and the
// animations' translation, rotation and scale channels (STEP, LINEAR,
// CUBICSPLINE). Pictures are not read: the game colours by material.
#pragma once

#include <cstddef>
#include <string>

#include "platform/anim/model.h"

namespace eng {

// Limits of one model (see also gltf_document.h for what the file itself
// must be). A buffer a model names must be a data: URI or a plain file name
// beside the model, and once every link is followed it must still lie
// inside `root` (the content folder).
inline constexpr size_t MAX_MODEL_BYTES = 16u << 20;   // the file, and each buffer file
inline constexpr size_t MAX_MODEL_VERTICES = 1u << 20;  // all meshes together
inline constexpr size_t MAX_MODEL_INDICES = 3u << 20;

// Reads the file at `path` (a regular file, at most MAX_MODEL_BYTES); on
// failure returns false with `error` saying what was wrong (the parser's
// message, or a rule or limit the model breaks, as "/json/pointer: what"
// where the place is known). An empty `root` is the model's own folder.
bool LoadGltfModel(const std::string& path, Model& out, std::string& error, const std::string& root = "");
// The same from bytes already in memory; `baseDir` finds a .gltf's buffers.
bool ParseGltfModel(const std::string& bytes, bool binary, const std::string& baseDir, Model& out,
                    std::string& error, const std::string& root = "");

}  // namespace eng
