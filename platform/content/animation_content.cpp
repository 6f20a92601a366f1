/*
 * Loads rigged models and then animator controllers from a content folder into the engine's
 * animation world, and registers the checks for components that name them. A file that cannot be
 * used is reported and skipped, and loading goes on with the next. The world also notes which
 * files were seen, so that a controller or component relying on a broken file does not add a
 * second complaint to the one that file already has.
 */
#include "platform/content/animation_content.h"

#include <algorithm>
#include <filesystem>

#include "platform/anim/animation_world.h"
#include "platform/anim/model_gltf.h"
#include "platform/content/content.h"
#include "platform/content/json_file.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesIn(const fs::path& dir, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder gives an empty list, not a problem: models/ and animators/ are optional.
  if (!fs::is_directory(dir, ec)) return files;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string ext = e.path().extension().string();
    if (std::find_if(extensions.begin(), extensions.end(), [&](const char* x) { return ext == x; }) != extensions.end())
      files.push_back(e.path());
  }
  // Directory order is unspecified; sorting keeps the order of loading and of problems the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// One problem a model, naming every joint the game wants and the file lacks.
void CheckRequiredJoints(const Model& model, const AnimationWorld& world, const std::string& rel,
                         std::vector<ContentProblem>& problems) {
  const std::vector<std::string>* required = world.RequiredJoints(model.name);
  if (!required) return;
  std::string missing;
  int count = 0;
  for (const std::string& joint : *required)
    if (model.FindJoint(joint) < 0) missing += std::string(count++ ? ", " : "") + "\"" + joint + "\"";
  if (count)
    problems.push_back({rel, "/nodes", "the joints the game finds by name (" + missing + (count > 1 ? " are" : " is") +
                                           " not among the nodes)"});
}

void LoadModels(const fs::path& folder, AnimationWorld& world, std::vector<ContentProblem>& problems) {
  for (const fs::path& file : FilesIn(folder / "models", {".glb", ".gltf"})) {
    std::string rel = "models/" + file.filename().string();
    std::string name = file.stem().string();
    // Counts loaded models alone. hero.glb sorts before hero.gltf and wins the name, but if it
    // failed to load, hero.gltf still gets its turn.
    if (world.FindModel(name)) {
      problems.push_back({rel, "", "one model file a name (\"" + name + "\" has two)"});
      continue;
    }
    // Noted before the load can fail, so later checks can tell a broken model from a name that has
    // no file.
    world.NoteContentFile("models/" + name);
    auto model = std::make_shared<Model>();
    model->name = name;
    std::string error;
    if (!LoadGltfModel(file.string(), *model, error, folder.string())) {
      // Limits the loader reports carry their own place in the file.
      std::string pointer;
      if (!error.empty() && error[0] == '/') {
        // An error such as "/skins/0: too many joints" splits into the pointer "/skins/0" and the
        // text after the colon and space. Without that separator the whole error becomes the
        // pointer, and the min keeps substr from throwing.
        pointer = error.substr(0, error.find(": "));
        error = error.substr(std::min(error.size(), pointer.size() + 2));
      }
      problems.push_back({rel, pointer, error});
      continue;
    }
    // Missing joints are reported but do not keep the model out, so controllers can still be read
    // against it.
    CheckRequiredJoints(*model, world, rel, problems);
    world.AddModel(std::move(model));
  }
}

// A controller's problem that only follows from its model's own, which the
// model's file is already blamed for: the model did not load, or it lacks a
// joint the game requires and the controller names.
bool NamedAtTheModel(const nlohmann::json& controller, const ControllerProblem& p, const AnimationWorld& world) {
  if (!controller.is_object() || !controller.contains("model") || !controller["model"].is_string()) return false;
  const std::string name = controller["model"].get<std::string>();
  const ModelPtr model = world.FindModel(name);
  // Without the model, just the complaint about the name itself is dropped, and that only if a
  // file of the name was seen. A misspelt model name stays reported.
  if (!model) return p.pointer == "/model" && world.HadContentFile("models/" + name);
  const std::vector<std::string>* required = world.RequiredJoints(name);
  if (!required || p.pointer.empty()) return false;
  std::string joint;
  try {
    const nlohmann::json::json_pointer at(p.pointer);
    if (!controller.contains(at) || !controller.at(at).is_string()) return false;
    joint = controller.at(at).get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return false;  // not a place in this file: the problem stands as it is
  }
  // Both halves matter: a joint that is missing but not required was never named at the model, so
  // the controller has to report it.
  return model->FindJoint(joint) < 0 && std::find(required->begin(), required->end(), joint) != required->end();
}

void LoadControllers(const fs::path& folder, AnimationWorld& world, std::vector<ContentProblem>& problems) {
  auto findModel = [&](const std::string& name) { return world.FindModel(name); };
  auto callKnown = [&](const std::string& name) { return world.KnowsCall(name); };
  auto argumentProblem = [&](const std::string& name, float argument) { return world.ArgumentProblem(name, argument); };
  for (const fs::path& file : FilesIn(folder / "animators", {".json"})) {
    std::string rel = "animators/" + file.filename().string();
    world.NoteContentFile("animators/" + file.stem().string());
    // Read as every other content file is: a regular file of a bounded
    // size, each key once, nested no deeper than the loader's limit.
    std::string text, expected;
    if (!ReadContentFile(file.string(), ContentLimits::MAX_FILE_BYTES, text, expected)) {
      problems.push_back({rel, "", expected});
      continue;
    }
    nlohmann::json j;
    std::vector<JsonFileProblem> jsonProblems;
    const bool parsed = ParseJsonFile(text, ContentLimits::MAX_JSON_DEPTH, j, jsonProblems);
    for (auto& p : jsonProblems) problems.push_back({rel, p.pointer, p.expected});
    // Text can parse and still have problems; either way the controller is not built from it.
    if (!parsed || !jsonProblems.empty()) continue;
    std::vector<ControllerProblem> found;
    auto controller = ParseController(j, file.stem().string(), findModel, callKnown, found, argumentProblem);
    for (auto& p : found)
      if (!NamedAtTheModel(j, p, world)) problems.push_back({rel, p.pointer, p.expected});
    // What counts is the returned pointer, not whether problems were found.
    if (controller) world.AddController(std::move(controller));
  }
}

}  // namespace

void LoadAnimationContent(const std::string& folder, Engine& engine, std::vector<ContentProblem>& problems) {
  AnimationWorld& world = engine.Module<AnimationWorld>();
  // Models go first, since controllers look them up by name while being parsed.
  LoadModels(folder, world, problems);
  LoadControllers(folder, world, problems);
}

void AddAnimationChecks(BehaviourRegistry& r) {
  r.AddCheck<Animator>([](const Animator& a, std::string& field) -> std::string {
    if (a.controller.empty()) return "";
    const AnimationWorld& world = AnimationWorld::Of(a.object().scene());
    // A controller whose file was seen but did not load passes here, as the trouble is already
    // told at the file.
    if (world.FindController(a.controller) || world.HadContentFile("animators/" + a.controller)) return "";
    std::string names;
    for (auto& n : world.ControllerNames()) names += (names.empty() ? "" : ", ") + n;
    field = "controller";
    return "a controller in animators/ that loads (\"" + a.controller + "\" is not one" +
           (names.empty() ? "" : "; there are " + names) + ")";
  });
  r.AddCheck<SkinnedMeshRenderer>([](const SkinnedMeshRenderer& s, std::string& field) -> std::string {
    // A mesh name without a slash does not point into a model, so this check leaves it alone.
    if (s.mesh().find('/') == std::string::npos) return "";
    const AnimationWorld& world = AnimationWorld::Of(s.object().scene());
    const std::string model = s.mesh().substr(0, s.mesh().find('/'));
    // For "hero/body" this passes when the mesh exists, or when hero's file was seen but did not
    // load. A loaded hero without that mesh is reported.
    if (world.meshes().Find(s.mesh()) >= 0 || (!world.FindModel(model) && world.HadContentFile("models/" + model)))
      return "";
    field = "mesh";
    return "a mesh of a model in models/, as \"model/mesh\" (\"" + s.mesh() + "\" is not one)";
  });
}

}  // namespace eng
