// A glTF file looked over before the glTF library reads it. The library
// walks the JSON it is given recursively, takes numbers it does not expect
// as if they were absent, and skips what it does not understand; each of
// those is refused here, with the place in the file, so that what the
// library hands on is a document the model builder can trust the shape of:
//
//   - the JSON itself: valid, each key once, nested at most
//     MAX_GLTF_JSON_DEPTH deep (deeper "extras" would overflow the stack);
//   - a binary file: the 12-byte header of version 2, then a JSON chunk
//     whose length fits the file;
//   - "extensionsRequired": the loader has no extension, so any is refused;
//   - buffers: a data: URI or a plain file name beside the model;
//   - buffer views and accessors: offsets, lengths, strides and counts are
//     whole numbers from 0 to 2^32 - 1; no sparse accessors;
//   - animations: at most MAX_CLIP_CHANNELS channels a clip, and an
//     interpolation of STEP, LINEAR or CUBICSPLINE.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

inline constexpr int MAX_GLTF_JSON_DEPTH = 64;
// Channels one clip may have: each is sampled every frame for every
// character that plays the clip.
inline constexpr size_t MAX_CLIP_CHANNELS = 4096;

// True when `bytes` (a .glb when `binary`, else a .gltf's text) may go to
// the library; otherwise false with `error` as "/json/pointer: what was
// expected (what was found)", or without a pointer for the file as a whole.
bool CheckGltfDocument(const std::string& bytes, bool binary, std::string& error);

}  // namespace eng
