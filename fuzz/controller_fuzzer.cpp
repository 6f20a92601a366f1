// Fuzz target: an animation controller's JSON read as the content loader
// reads it, then, when it is accepted, played on the game's person, boss
// and rider models for a few seconds while its parameters and layer weights
// change every frame (drawn from the input, so a run repeats).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_mutate.h"
#include "platform/anim/animation_world.h"
#include "platform/anim/animator.h"
#include "platform/anim/model_gltf.h"
#include "platform/content/json_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// Turns input bytes into a controller and drives it through the animation engine. The entry point
// drops text that fails to parse as JSON or as a controller, hashes the bytes of an accepted one
// into a seed, and hands both to a playing loop. Models load once and are shared by parsing and
// playback, while each playback builds its own engine. A separate mutator edits the JSON text
// between runs.
struct Models {
  std::vector<eng::ModelPtr> all;
  Models() {
    eng::Log::SetEcho(false);
    for (const char* name : {"person", "boss", "rider"}) {
      auto m = std::make_shared<eng::Model>();
      m->name = name;
      std::string error;
      if (eng::LoadGltfModel(std::string(TWOTONE_CONTENT_DIR) + "/models/" + name + ".glb", *m, error))
        all.push_back(std::move(m));
    }
  }
  eng::ModelPtr Find(const std::string& name) const {
    for (const auto& m : all)
      if (m->name == name) return m;
    return nullptr;
  }
};

const Models& TheModels() {
  static const Models models;
  return models;
}

void Play(const eng::AnimControllerPtr& controller, uint64_t seed) {
  eng::Engine engine;
  auto& world = engine.Module<eng::AnimationWorld>();
  for (const auto& m : TheModels().all) world.AddModel(m);
  world.AddController(controller);
  // The same two names the parse callback accepts, so a call that passes parsing has a handler
  // here.
  world.RegisterCall("Fuzz.Any", [](eng::SceneObject&, float) {});
  world.RegisterCall("Fuzz.Whole", [](eng::SceneObject&, float) {}, eng::AnimationWorld::CallArgument::WholeNumber);
  auto* animator = engine.scene().CreateObject("fuzzed")->AddBehaviour<eng::Animator>();
  animator->SetController(controller->name);
  std::mt19937_64 random(seed);
  for (int frame = 0; frame < 180; ++frame) {
    for (const eng::AnimParam& p : controller->params) {
      // The setter is drawn without looking at the parameter's declared type, so mismatched sets
      // are exercised too; a draw of 3 leaves it alone.
      switch (random() % 4) {
        case 0: animator->SetBool(p.id, random() & 1); break;
        case 1: animator->SetTrigger(p.id); break;
        // Cast to int before subtracting, or draws under 100 would wrap as unsigned; the range is
        // -2 to 1.98.
        case 2: animator->SetFloat(p.id, static_cast<float>(static_cast<int>(random() % 200) - 100) / 50.f); break;
        default: break;
      }
    }
    // The + 1 also draws the index just past the last layer, and avoids a modulo by zero when
    // there are no layers.
    if (random() % 8 == 0)
      animator->SetLayerWeight(static_cast<int>(random() % (controller->layers.size() + 1)),
                               static_cast<float>(random() % 5) / 4.f);
    // Mostly whole frames, now and then a long one (a stall) or none.
    const float dt = random() % 16 == 0 ? 0.5f : random() % 16 == 1 ? 0.f : 1.f / 60;
    engine.Step(dt);
    (void)world.palette();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json j;
  std::vector<eng::JsonFileProblem> jsonProblems;
  if (!eng::ParseJsonFile(text, 64, j, jsonProblems) || !jsonProblems.empty()) return 0;
  std::vector<eng::ControllerProblem> problems;
  const auto& models = TheModels();
  auto controller = eng::ParseController(
      j, "Fuzzed", [&](const std::string& name) { return models.Find(name); },
      [](const std::string& call) { return call == "Fuzz.Any" || call == "Fuzz.Whole"; }, problems,
      [](const std::string& call, float argument) {
        // The range test comes first because casting an outsized float to an integer is undefined;
        // NaN fails it as well. 2.5 casts to 2 and so is not whole.
        const bool whole = argument >= -2147483648.f && argument < 2147483648.f &&
                           static_cast<float>(static_cast<int64_t>(argument)) == argument;
        return call == "Fuzz.Whole" && !whole ? std::string("a whole number") : std::string();
      });
  if (!controller) return 0;
  uint64_t seed = 1469598103934665603ull;
  // Depends on every byte and its order, so equal inputs play identically.
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ull;
  Play(controller, seed);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937 random(seed);
  std::string text(reinterpret_cast<const char*>(data), size);
  switch (random() % 4) {
    case 0: fuzz::SwapNumber(text, random); break;
    case 1: fuzz::RepeatAnEntry(text, maxSize, random); break;
    default: fuzz::MutateText(text, maxSize, random); break;
  }
  // SwapNumber takes no size limit: 7 may become a 20-digit number. The buffer is still untouched
  // here, so returning size keeps the old input.
  if (text.size() > maxSize) return size;
  std::memcpy(data, text.data(), text.size());
  return text.size();
}
