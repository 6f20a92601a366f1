// Fuzz target: a binary glTF model through the loader, then every clip it
// holds through the sampler at times inside, at and past its keys.
//
// Its mutator knows the file's framing: a byte mutator breaks a chunk's
// length at once, and every such input is refused before anything is read.
// So the JSON chunk and the binary chunk are mutated apart (the JSON also
// by swapping its numbers for ones that have broken loaders: 0, -1, 2^32,
// NaN's neighbours), and the header and chunk lengths are written again to
// fit. An input that is not a binary glTF is taken as the JSON of one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "fuzz/fuzz_mutate.h"
#include "platform/anim/clip_sampler.h"
#include "platform/anim/model_gltf.h"

namespace {

struct Chunks {
  std::string json;
  std::string bin;
};

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The two chunks of a binary glTF, or the whole input as its JSON.
Chunks Split(const uint8_t* data, size_t size) {
  Chunks c;
  if (size >= 20 && std::memcmp(data, "glTF", 4) == 0) {
    const size_t jsonLength = std::min<size_t>(U32(data + 12), size - 20);
    c.json.assign(reinterpret_cast<const char*>(data) + 20, jsonLength);
    const size_t binAt = 20 + jsonLength;
    if (size >= binAt + 8) {
      const size_t binLength = std::min<size_t>(U32(data + binAt), size - binAt - 8);
      c.bin.assign(reinterpret_cast<const char*>(data) + binAt + 8, binLength);
    }
    return c;
  }
  c.json.assign(reinterpret_cast<const char*>(data), size);
  return c;
}

// Header, JSON chunk and (when there is one) binary chunk, lengths to fit.
size_t Join(const Chunks& c, uint8_t* out, size_t maxSize) {
  std::string json = c.json, bin = c.bin;
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  std::string file = "glTF";
  auto u32 = [&file](size_t v) {
    const uint32_t x = static_cast<uint32_t>(v);
    file.append(reinterpret_cast<const char*>(&x), 4);
  };
  const size_t total = 20 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
  u32(2);
  u32(total);
  u32(json.size());
  file += "JSON";
  file += json;
  if (!bin.empty()) {
    u32(bin.size());
    file += std::string("BIN\0", 4);
    file += bin;
  }
  if (file.size() > maxSize) return 0;
  std::memcpy(out, file.data(), file.size());
  return file.size();
}

// Floats that have broken samplers and skinning, written over the binary
// chunk at a four-byte boundary.
void PoisonFloat(std::string& bin, std::mt19937& random) {
  if (bin.size() < 4) return;
  static const float VALUES[] = {NAN, INFINITY, -INFINITY, 1e20f, -1e20f, 4294967296.f, 1e38f, -0.f, 1e-45f};
  const float v = VALUES[random() % (sizeof VALUES / sizeof VALUES[0])];
  std::memcpy(&bin[(random() % (bin.size() / 4)) * 4], &v, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  eng::Model model;
  std::string error;
  // No folder to find buffer files in: a model naming one is refused.
  if (!eng::ParseGltfModel(bytes, binary, "/nonexistent", model, error)) return 0;
  std::vector<eng::JointPose> pose;
  model.RestPose(pose);
  for (const eng::Clip& clip : model.clips) {
    const eng::ClipTracks tracks = eng::ClipTracks::Of(clip);
    for (float t : {-1.f, 0.f, clip.duration * 0.37f, clip.duration, clip.duration * 2 + 0.1f, NAN, INFINITY})
      eng::SampleClip(clip, tracks, eng::ClipTime(t, clip.duration, true), pose.data());
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937 random(seed);
  Chunks c = Split(data, size);
  const size_t room = maxSize > 64 ? maxSize - 64 : maxSize;
  switch (random() % 5) {
    case 0: fuzz::MutateText(c.json, room, random); break;
    case 1: fuzz::SwapNumber(c.json, random); break;
    case 2: fuzz::RepeatAnEntry(c.json, room, random); break;
    case 3: fuzz::MutateText(c.bin, room, random); break;
    default: PoisonFloat(c.bin, random); break;
  }
  const size_t written = Join(c, data, maxSize);
  return written ? written : size;
}
