#include "platform/content/content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/content/animation_content.h"
#include "platform/content/asset_files.h"
#include "platform/physics/physics.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- Registry and catalogue ---------------------------------------------------------

std::shared_ptr<Asset> AssetCatalog::Find(const std::string& name) const {
  auto it = _assets.find(name);
  return it == _assets.end() ? nullptr : it->second;
}

// ---- Loader internals ------------------------------------------------------------------

namespace {

std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string Child(const std::string& pointer, const std::string& key) { return pointer + "/" + Escape(key); }
std::string Child(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// A number a float holds: 1e300 would turn into infinity on the way in.
bool ReadFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadVec(const json& j, int n, float* out) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
  for (int i = 0; i < n; ++i)
    if (!ReadFloat(j[static_cast<size_t>(i)], out[i])) return false;
  return true;
}

// A whole number that fits an int32 field; unsigned JSON numbers past
// INT64_MAX would wrap to negatives if read as int64 first.
bool ReadInt32(const json& j, int32_t& out) {
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
  } else if (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
    return false;
  }
  out = j.get<int32_t>();
  return true;
}

// A reference written in a file, resolved once every object of the file exists.
struct PendingRef {
  std::string file;
  std::string pointer;
  ObjectRef fileRoot;
  json value;
  ObjectRef* object = nullptr;
  BehaviourRefBase* behaviour = nullptr;
  bool (*accepts)(const Behaviour*) = nullptr;
};

}  // namespace

struct ContentLoader::Impl {
  Scene& scene;
  ContentLoader& owner;
  std::string folder;
  std::map<std::string, SceneObject*> templates;
  std::map<std::string, std::string> templateFiles;  // name -> relative path
  // Cycle guard: templates being read, with their root once it is built
  // (a reference may point at it then; an instance may not).
  std::map<std::string, SceneObject*> loading;
  std::vector<PendingRef> pending;
  // Where each authored behaviour was written, for range-check messages.
  std::vector<std::tuple<BehaviourRefBase, std::string, std::string>> written;

  Impl(Scene& s, ContentLoader& o) : scene(s), owner(o) {}

  void Problem(const std::string& file, const std::string& pointer, const std::string& expected) {
    owner._problems.push_back({file, pointer, expected});
  }

  bool ReadJson(const std::string& rel, json& out) {
    std::ifstream in(fs::path(folder) / rel, std::ios::binary);
    if (!in) {
      Problem(rel, "", "a readable file");
      return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      out = json::parse(ss.str());
    } catch (const json::parse_error& e) {
      Problem(rel, "", std::string("valid JSON (") + e.what() + ")");
      return false;
    }
    return true;
  }

  SceneObject* LoadTemplate(const std::string& name, const std::string& fromFile, const std::string& pointer,
                            bool forReference = false);
  SceneObject* BuildFileRoot(const std::string& rel, const std::string& name);
  SceneObject* BuildObject(const json& j, const std::string& file, const std::string& pointer, SceneObject* parent,
                           ObjectRef fileRoot);
  void ApplyPlacement(SceneObject* o, const json& j, const std::string& file, const std::string& pointer);
  void BuildComponents(SceneObject* o, const json& list, const std::string& file, const std::string& pointer,
                       ObjectRef fileRoot, bool patch);
  void ResolvePending(const std::string& file);
  void RunChecks();
};

namespace {

// Reads authored values from JSON into a behaviour's fields.
class JsonReader final : public FieldVisitor {
 public:
  JsonReader(ContentLoader::Impl& impl, const json& obj, std::string file, std::string pointer, ObjectRef fileRoot)
      : _impl(impl), _obj(&obj), _file(std::move(file)), _pointer(std::move(pointer)), _root(fileRoot) {}

  // For a list element or a lone value: `name` "" reads the value itself.
  static JsonReader ForValue(ContentLoader::Impl& impl, const json& value, std::string file, std::string pointer,
                             ObjectRef fileRoot) {
    JsonReader r(impl, value, std::move(file), std::move(pointer), fileRoot);
    r._lone = true;
    return r;
  }

  // Keys of the object that no field claimed.
  void ReportUnknown(const std::string& typeName, const std::set<std::string>& allowed) {
    if (_lone || !_obj->is_object()) return;
    for (auto& [k, v] : _obj->items()) {
      if (_used.count(k) || allowed.count(k)) continue;
      _impl.Problem(_file, Child(_pointer, k), "a field of " + typeName + " (\"" + k + "\" is not one)");
    }
  }

  void Bool(const char* n, bool& v) override {
    if (const json* j = Take(n)) {
      if (j->is_boolean()) v = j->get<bool>();
      else Wrong(n, "true or false");
    }
  }
  void Int(const char* n, int32_t& v) override {
    if (const json* j = Take(n)) {
      if (!ReadInt32(*j, v)) Wrong(n, "a whole number");
    }
  }
  void Enum(const char* n, int32_t& v, const std::type_info& type) override {
    const json* j = Take(n);
    if (!j) return;
    if (j->is_number_integer()) {
      if (!ReadInt32(*j, v)) Wrong(n, "a whole number");
      return;
    }
    const auto* members = BehaviourRegistry::Of(_impl.scene).EnumMembers(type);
    if (j->is_string() && members) {
      for (auto& [name, value] : *members)
        if (name == j->get<std::string>()) {
          v = value;
          return;
        }
    }
    std::string names;
    if (members)
      for (auto& m : *members) names += (names.empty() ? "" : ", ") + m.first;
    Wrong(n, members ? "one of " + names : "a whole number");
  }
  void Float(const char* n, float& v) override {
    if (const json* j = Take(n)) {
      if (!ReadFloat(*j, v)) Wrong(n, "a number");
    }
  }
  void String(const char* n, std::string& v) override {
    if (const json* j = Take(n)) {
      if (j->is_string()) v = j->get<std::string>();
      else Wrong(n, "a string");
    }
  }
  void Vector(const char* n, Vec3& v) override {
    if (const json* j = Take(n)) {
      float f[3] = {0, 0, 0};
      if (ReadVec(*j, 3, f) || ReadVec(*j, 2, f)) v = {f[0], f[1], f[2]};
      else Wrong(n, "[x, y, z] (or [x, y] for flat values)");
    }
  }
  void Rotation(const char* n, Quat& v) override {
    if (const json* j = Take(n)) {
      float f[3];
      if (ReadVec(*j, 3, f)) v = EulerDeg(f[0], f[1], f[2]);
      else Wrong(n, "[x, y, z] angles in degrees");
    }
  }
  void Colour(const char* n, Color& v) override {
    if (const json* j = Take(n)) {
      float f[4] = {1, 1, 1, 1};
      if (ReadVec(*j, 4, f) || ReadVec(*j, 3, f)) v = {f[0], f[1], f[2], f[3]};
      else Wrong(n, "[r, g, b, a]");
    }
  }
  void Object(const char* n, ObjectRef& v) override {
    if (const json* j = Take(n)) Defer(n, *j, &v, nullptr, nullptr);
  }
  void BehaviourField(const char* n, BehaviourRefBase& v, bool (*accepts)(const Behaviour*)) override {
    if (const json* j = Take(n)) Defer(n, *j, nullptr, &v, accepts);
  }
  void AssetField(const char* n, std::shared_ptr<Asset>& v, bool (*accepts)(const Asset*)) override {
    const json* j = Take(n);
    if (!j) return;
    if (j->is_null()) {
      v = nullptr;
      return;
    }
    if (!j->is_string()) return Wrong(n, "the name of an asset");
    auto a = _impl.owner.Assets().Find(j->get<std::string>());
    if (!a) return Wrong(n, "an asset named in assets.json (\"" + j->get<std::string>() + "\" is not)");
    if (!accepts(a.get())) return Wrong(n, "an asset of the field's kind (\"" + a->name + "\" is another kind)");
    v = a;
  }
  void List(const char* n, ListAccess& list) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_array()) return Wrong(n, "a list");
    list.Resize(j->size());
    std::string base = Where(n);
    for (size_t i = 0; i < j->size(); ++i) {
      JsonReader elem = ForValue(_impl, (*j)[i], _file, Child(base, i), _root);
      list.VisitElement(i, elem);
    }
  }
  void Struct(const char* n, StructAccess& s) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_object()) return Wrong(n, "an object of fields");
    JsonReader inner(_impl, *j, _file, Where(n), _root);
    s.Describe(inner);
    inner.ReportUnknown("this record", {});
  }

 private:
  const json* Take(const char* n) {
    if (_lone && *n == '\0') return _obj;
    if (!_obj->is_object()) return nullptr;
    auto it = _obj->find(n);
    if (it == _obj->end()) return nullptr;
    _used.insert(n);
    return &*it;
  }
  std::string Where(const char* n) const { return (_lone && *n == '\0') ? _pointer : Child(_pointer, n); }
  void Wrong(const char* n, const std::string& expected) { _impl.Problem(_file, Where(n), expected); }
  void Defer(const char* n, const json& j, ObjectRef* o, BehaviourRefBase* b, bool (*accepts)(const Behaviour*)) {
    if (j.is_null()) return;
    if (!j.is_object() || (!j.contains("ref") && !j.contains("template")))
      return Wrong(n, "{\"ref\": \"path/in/this/file\"} or {\"template\": \"Name\"}");
    _impl.pending.push_back({_file, Where(n), _root, j, o, b, accepts});
  }

  ContentLoader::Impl& _impl;
  const json* _obj;
  std::string _file;
  std::string _pointer;
  ObjectRef _root;
  bool _lone = false;
  std::set<std::string> _used;
};

const std::set<std::string> kObjectKeys{"name", "tag", "layer", "active", "position", "rotation",
                                        "scale", "components", "children", "instance"};

}  // namespace

void ContentLoader::Impl::ApplyPlacement(SceneObject* o, const json& j, const std::string& file,
                                         const std::string& pointer) {
  auto bad = [&](const char* key, const std::string& what) { Problem(file, Child(pointer, key), what); };
  if (j.contains("name")) {
    if (j["name"].is_string()) o->SetName(j["name"].get<std::string>());
    else bad("name", "a string");
  }
  if (j.contains("tag")) {
    if (j["tag"].is_string()) o->SetTag(j["tag"].get<std::string>());
    else bad("tag", "a string");
  }
  if (j.contains("layer")) {
    int layer = j["layer"].is_string() ? Layers::NameToLayer(j["layer"].get<std::string>()) : -1;
    if (layer >= 0) o->SetLayer(layer);
    else bad("layer", "a layer name such as \"Default\" or \"Ground\"");
  }
  if (j.contains("active")) {
    if (j["active"].is_boolean()) o->SetActive(j["active"].get<bool>());
    else bad("active", "true or false");
  }
  float f[3];
  if (j.contains("position")) {
    if (ReadVec(j["position"], 3, f)) o->SetLocalPosition({f[0], f[1], f[2]});
    else bad("position", "[x, y, z]");
  }
  if (j.contains("rotation")) {
    if (ReadVec(j["rotation"], 3, f)) o->SetLocalRotation(EulerDeg(f[0], f[1], f[2]));
    else bad("rotation", "[x, y, z] angles in degrees");
  }
  if (j.contains("scale")) {
    if (ReadVec(j["scale"], 3, f)) o->SetLocalScale({f[0], f[1], f[2]});
    else if (ReadFloat(j["scale"], f[0])) o->SetLocalScale(Vec3(f[0]));
    else bad("scale", "[x, y, z] or one number");
  }
}

void ContentLoader::Impl::BuildComponents(SceneObject* o, const json& list, const std::string& file,
                                          const std::string& pointer, ObjectRef fileRoot, bool patch) {
  if (!list.is_array()) return Problem(file, pointer, "a list of components");
  auto& registry = BehaviourRegistry::Of(scene);
  // Each patch takes the next behaviour of its type, so two entries of one
  // type never rewrite the same fields (a list read twice would strand the
  // references the first read left pending).
  std::vector<const Behaviour*> patched;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    std::string at = Child(pointer, i);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Problem(file, at, "a component object with a \"type\"");
      continue;
    }
    std::string type = c["type"].get<std::string>();
    if (!registry.Knows(type)) {
      Problem(file, Child(at, "type"), "a known component type (\"" + type + "\" is not one)");
      continue;
    }
    Behaviour* target = nullptr;
    if (patch) {
      for (auto& b : o->behaviours())
        if (registry.NameOf(*b) == type && std::find(patched.begin(), patched.end(), b.get()) == patched.end()) {
          target = b.get();
          break;
        }
    }
    if (!target) target = o->AttachBehaviour(registry.Make(type));
    patched.push_back(target);
    JsonReader reader(*this, c, file, at, fileRoot);
    target->Describe(reader);
    reader.ReportUnknown(type, {"type"});
    BehaviourRefBase ref;
    ref.id = target->id();
    written.emplace_back(ref, file, at);
  }
}

SceneObject* ContentLoader::Impl::BuildObject(const json& j, const std::string& file, const std::string& pointer,
                                              SceneObject* parent, ObjectRef fileRoot) {
  if (!j.is_object()) {
    Problem(file, pointer, "an object description");
    return nullptr;
  }
  SceneObject* o = nullptr;
  bool isInstance = j.contains("instance");
  if (isInstance) {
    if (!j["instance"].is_string()) {
      Problem(file, Child(pointer, "instance"), "the name of a template");
      return nullptr;
    }
    SceneObject* t = LoadTemplate(j["instance"].get<std::string>(), file, Child(pointer, "instance"));
    if (!t) return nullptr;
    o = scene.CloneAsTemplate(*t, parent);
  } else {
    o = scene.CreateTemplate("Object", parent);
  }
  if (!fileRoot) fileRoot = ObjectRef(o);
  ApplyPlacement(o, j, file, pointer);
  if (j.contains("components")) BuildComponents(o, j["components"], file, Child(pointer, "components"), fileRoot, isInstance);
  if (j.contains("children")) {
    const json& kids = j["children"];
    if (!kids.is_array()) Problem(file, Child(pointer, "children"), "a list of objects");
    else
      for (size_t i = 0; i < kids.size(); ++i)
        BuildObject(kids[i], file, Child(Child(pointer, "children"), i), o, fileRoot);
  }
  for (auto& [k, v] : j.items())
    if (!kObjectKeys.count(k)) Problem(file, Child(pointer, k), "an object key (\"" + k + "\" is not one)");
  return o;
}

SceneObject* ContentLoader::Impl::BuildFileRoot(const std::string& rel, const std::string& name) {
  json j;
  if (!ReadJson(rel, j)) return nullptr;
  SceneObject* root = BuildObject(j, rel, "", nullptr, {});
  // Built whole: references from here on (its own, or of templates it
  // names) may point at it before its own references are filled in.
  if (root) {
    root->SetName(name);
    loading[name] = root;
  }
  ResolvePending(rel);
  return root;
}

SceneObject* ContentLoader::Impl::LoadTemplate(const std::string& name, const std::string& fromFile,
                                               const std::string& pointer, bool forReference) {
  if (auto it = templates.find(name); it != templates.end()) return it->second;
  auto file = templateFiles.find(name);
  if (file == templateFiles.end()) {
    Problem(fromFile, pointer, "the name of a template in templates/ or levels/ (\"" + name + "\" is not one)");
    return nullptr;
  }
  if (auto it = loading.find(name); it != loading.end()) {
    if (forReference && it->second) return it->second;
    Problem(fromFile, pointer, "a template that does not contain itself (\"" + name + "\" does)");
    return nullptr;
  }
  loading[name] = nullptr;
  SceneObject* root = BuildFileRoot(file->second, name);
  loading.erase(name);
  if (root) templates[name] = root;
  return root;
}

void ContentLoader::Impl::ResolvePending(const std::string& file) {
  std::vector<PendingRef> mine;
  auto split = std::stable_partition(pending.begin(), pending.end(), [&](const PendingRef& p) { return p.file != file; });
  mine.assign(std::make_move_iterator(split), std::make_move_iterator(pending.end()));
  pending.erase(split, pending.end());
  for (auto& p : mine) {
    SceneObject* target = nullptr;
    if (p.value.contains("template")) {
      if (!p.value["template"].is_string()) {
        Problem(p.file, p.pointer, "{\"template\": \"Name\"}");
        continue;
      }
      target = LoadTemplate(p.value["template"].get<std::string>(), p.file, p.pointer, true);
      if (!target) continue;
    } else {
      if (!p.value["ref"].is_string()) {
        Problem(p.file, p.pointer, "{\"ref\": \"path/in/this/file\"}");
        continue;
      }
      std::string path = p.value["ref"].get<std::string>();
      SceneObject* root = p.fileRoot.Get();
      target = (path.empty() || path == ".") ? root : (root ? root->Find(path) : nullptr);
      if (!target) {
        Problem(p.file, p.pointer, "a path to an object of this file (\"" + path + "\" leads nowhere)");
        continue;
      }
    }
    if (p.object) {
      *p.object = ObjectRef(target);
      continue;
    }
    Behaviour* found = nullptr;
    for (auto& b : target->behaviours())
      if (p.accepts(b.get())) {
        found = b.get();
        break;
      }
    if (!found) {
      Problem(p.file, p.pointer, "an object that carries a component of the field's type (\"" + target->name() +
                                     "\" does not)");
      continue;
    }
    p.behaviour->id = found->id();
  }
}

void ContentLoader::Impl::RunChecks() {
  for (auto& [ref, file, pointer] : written) {
    Behaviour* b = ref.GetBase();
    if (!b) continue;
    const auto* checks = BehaviourRegistry::Of(scene).ChecksOf(*b);
    if (!checks) continue;
    for (auto& check : *checks) {
      std::string field;
      std::string expected = check(*b, field);
      if (!expected.empty()) Problem(file, field.empty() ? pointer : Child(pointer, field), expected);
    }
  }
}

// ---- ContentLoader ---------------------------------------------------------------------

ContentLoader::ContentLoader(Scene& scene) : _impl(std::make_unique<Impl>(scene, *this)), _scene(scene) {}
ContentLoader::~ContentLoader() = default;

bool ContentLoader::Load(const std::string& folder) {
  _impl->folder = folder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    _problems.push_back({folder, "", "a content folder (assets.json, templates/, levels/, scene.json)", true});
    return false;
  }
  // Assets first: components name them.
  json assets;
  if (_impl->ReadJson("assets.json", assets)) LoadAssets(assets, "assets.json", _assets, _problems, folder);
  // Models and controllers next: templates name them.
  LoadAnimationContent(folder, _scene.engine(), _problems);

  std::vector<std::string> levelFiles;
  for (const char* sub : {"templates", "levels"}) {
    fs::path dir = fs::path(folder) / sub;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      std::string rel = std::string(sub) + "/" + f;
      std::string name = fs::path(f).stem().string();
      _impl->templateFiles[name] = rel;
      if (std::string(sub) == "levels") levelFiles.push_back(name);
    }
  }
  for (auto& [name, rel] : std::map<std::string, std::string>(_impl->templateFiles))
    _impl->LoadTemplate(name, rel, "");
  for (auto& name : levelFiles)
    if (SceneObject* t = FindTemplate(name)) _levels.push_back(t);

  json sceneJson;
  if (fs::exists(fs::path(folder) / "scene.json") && _impl->ReadJson("scene.json", sceneJson)) {
    if (!sceneJson.is_object() || !sceneJson.contains("objects") || !sceneJson["objects"].is_array()) {
      _problems.push_back({"scene.json", "", "{\"objects\": [...]}"});
    } else {
      // Scene objects refer to each other across roots: one pseudo-root per file.
      SceneObject* holder = _scene.CreateTemplate("scene.json");
      const json& objs = sceneJson["objects"];
      for (size_t i = 0; i < objs.size(); ++i)
        _impl->BuildObject(objs[i], "scene.json", "/objects/" + std::to_string(i), holder, ObjectRef(holder));
      _impl->ResolvePending("scene.json");
      for (int i = 0; i < holder->childCount(); ++i) _sceneObjects.push_back(holder->GetChild(i));
    }
  }
  _impl->RunChecks();
  return _problems.empty();
}

void ContentLoader::AddSceneObjects() {
  for (SceneObject* o : _sceneObjects) {
    o->SetParent(nullptr, false);
    _scene.AddToScene(o);
  }
  _sceneObjects.clear();
}

SceneObject* ContentLoader::FindTemplate(const std::string& name) const {
  auto it = _impl->templates.find(name);
  return it == _impl->templates.end() ? nullptr : it->second;
}

}  // namespace eng
