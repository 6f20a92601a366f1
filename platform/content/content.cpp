/*
 * Reads a content folder into templates, levels and scene objects, collecting problems instead of
 * stopping at the first. Load takes assets, then models and controllers, then templates, then
 * scene.json, and runs the component checks last, because later steps look up what earlier ones
 * made. Templates load on demand: an instance or reference met in one file reads the other file
 * there and then, and the tables in Impl tell which names are done, under way or failed.
 * JsonReader fills component fields and sets references aside until the objects of their file are
 * built.
 */
#include "platform/content/content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/content/animation_content.h"
#include "platform/content/asset_files.h"
#include "platform/content/json_file.h"
#include "platform/core/engine.h"
#include "platform/core/excerpt.h"
#include "platform/physics/physics.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;
using Limits = ContentLimits;

// ---- Registry and catalogue ---------------------------------------------------------

std::shared_ptr<Asset> AssetCatalog::Find(const std::string& name) const {
  auto it = _assets.find(name);
  return it == _assets.end() ? nullptr : it->second;
}

// ---- Loader internals ------------------------------------------------------------------

namespace {

// Both forms extend a JSON pointer by one step: "/objects" and index 2 give "/objects/2", and the
// key "children" then gives "/objects/2/children".
std::string Child(const std::string& pointer, const std::string& key) { return pointer + "/" + JsonPointerToken(key); }
std::string Child(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// What a value is, for the "(found ...)" of a message.
std::string Found(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case json::value_t::string: return "\"" + Excerpt(j.get_ref<const std::string&>()) + "\"";
    case json::value_t::array: return j.empty() ? "an empty list" : "a list of " + std::to_string(j.size());
    case json::value_t::object: return "an object";
    default: return Excerpt(j.dump(), 30);
  }
}
std::string FoundIn(const json& j) { return " (found " + Found(j) + ")"; }

// A number a float holds: 1e300 would turn into infinity on the way in.
bool ReadFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadVec(const json& j, int n, float* out) {
  // The length is checked before anything is written, so a caller may try 3 and then 2 with its
  // defaults intact. A bad element can leave `out` half filled, which is why callers read into a
  // local array.
  if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
  for (int i = 0; i < n; ++i)
    if (!ReadFloat(j[static_cast<size_t>(i)], out[i])) return false;
  return true;
}

// A whole number that fits an int32 field; unsigned JSON numbers past
// INT64_MAX would wrap to negatives if read as int64 first.
bool ReadInt32(const json& j, int32_t& out) {
  // A number written with a fraction, even 1.0, is not an integer to the JSON library and is
  // refused.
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
  // One of `object` and `behaviour` is set, never both. It is the address of the field to fill in,
  // so the field must stay where it is until ResolvePending has run.
  ObjectRef* object = nullptr;
  BehaviourRefBase* behaviour = nullptr;
  bool (*accepts)(const Behaviour*) = nullptr;
};

// An authored component, for the range checks that run once everything is loaded.
struct WrittenComponent {
  BehaviourRefBase ref;
  std::string file;
  std::string pointer;
  // For a patch: the template's component it started as (its own entry
  // already names whatever it gets wrong).
  const Behaviour* origin = nullptr;
};

// What one template brings along into each instance of it.
struct TemplateSize {
  size_t objects = 0;
  size_t components = 0;
  int depth = 0;  // levels of objects, the root being one
};

// Counts the object itself and everything below it. A root with one child that has a child of its
// own measures 3 objects and depth 3.
TemplateSize Measure(const SceneObject& o) {
  TemplateSize s{1, o.behaviours().size(), 1};
  for (int i = 0; i < o.childCount(); ++i) {
    TemplateSize c = Measure(*o.GetChild(i));
    s.objects += c.objects;
    s.components += c.components;
    s.depth = std::max(s.depth, c.depth + 1);
  }
  return s;
}

}  // namespace

// The working state of a load, shared by the functions that call each other while files are read.
// The tables keyed by object or component address serve the loader's lookups afterwards as well.
struct ContentLoader::Impl {
  Scene& scene;
  ContentLoader& owner;
  std::string folder;
  std::map<std::string, SceneObject*> templates;
  std::map<std::string, std::string> templateFiles;  // name -> relative path
  // Templates that could not be read: named once where they failed, then
  // quietly left out wherever else they are used.
  std::set<std::string> failed;
  // Templates being read, outermost first (for a cycle's chain), and their
  // roots once built (a reference may point at one then; an instance may not).
  std::vector<std::string> chain;
  std::map<std::string, SceneObject*> loading;
  std::set<std::string> cycles;  // chains already named
  std::vector<PendingRef> pending;
  std::vector<WrittenComponent> written;
  std::unordered_map<const SceneObject*, ContentPlace> objectPlaces;
  std::unordered_map<const SceneObject*, ContentPlace> instanceEntries;
  std::unordered_map<const Behaviour*, ContentPlace> behaviourPlaces;
  std::unordered_map<const Behaviour*, const Behaviour*> origins;  // an instance's component -> the template's
  std::unordered_map<const SceneObject*, TemplateSize> sizes;      // by template root
  size_t objectsBuilt = 0;
  size_t componentsBuilt = 0;
  bool overBudget = false;
  bool folderUnread = false;  // templates/ or levels/ could not be listed
  // Files with an object left out (its entry had a problem, or its template
  // did): a path into them may lead nowhere for that reason alone.
  std::set<std::string> incomplete;
  std::map<std::string, json> levelValues;  // level name -> {key: value} of the registry's level keys

  Impl(Scene& s, ContentLoader& o) : scene(s), owner(o) {}

  void Problem(const std::string& file, const std::string& pointer, const std::string& expected) {
    owner.AddProblem({file, pointer, expected});
  }
  void FileProblem(const std::string& file, const std::string& expected) {
    owner.AddProblem({file, "", expected, true});
  }

  bool ReadJson(const std::string& rel, json& out) {
    std::string text, expected;
    if (!ReadContentFile((fs::path(folder) / rel).string(), Limits::MAX_FILE_BYTES, text, expected)) {
      FileProblem(rel, expected);
      return false;
    }
    std::vector<JsonFileProblem> problems;
    // The result can be true with problems reported; `out` is then still used, so that the rest of
    // the file gets read.
    bool ok = ParseJsonFile(text, Limits::MAX_JSON_DEPTH, out, problems);
    for (auto& p : problems) Problem(rel, p.pointer, p.expected);
    return ok;
  }

  // Counts what is about to be built against the folder's limits.
  bool Spend(size_t objects, size_t components, const std::string& file, const std::string& pointer) {
    // Once the budget has run out, further requests fail without a word, so the limit is reported
    // once.
    if (overBudget) return false;
    // Checked before anything is added to the counts: a refused request spends nothing, and an
    // instance is built in full or not at all.
    if (objectsBuilt + objects > Limits::MAX_OBJECTS || componentsBuilt + components > Limits::MAX_COMPONENTS) {
      overBudget = true;
      Problem(file, pointer,
              "at most " + std::to_string(Limits::MAX_OBJECTS) + " objects and " +
                  std::to_string(Limits::MAX_COMPONENTS) + " components in the whole folder (here they run out)");
      return false;
    }
    objectsBuilt += objects;
    componentsBuilt += components;
    return true;
  }

  std::string ChainText(const std::string& last) const {
    // Starts at the first appearance of `last`, leaving out what merely led to the cycle: with the
    // chain A, B, C and `last` B the text is "B -> C -> B".
    auto from = std::find(chain.begin(), chain.end(), last);
    std::string text;
    for (auto it = from == chain.end() ? chain.begin() : from; it != chain.end(); ++it) text += Excerpt(*it) + " -> ";
    return text + Excerpt(last);
  }

  // Gives an instance's objects and components the places of the template's.
  void MapClone(const SceneObject& from, const SceneObject& to) {
    // Pairs the two trees by position, so it has to run on a fresh clone, before patches and
    // children of the instance's own are added.
    if (auto it = objectPlaces.find(&from); it != objectPlaces.end()) objectPlaces[&to] = it->second;
    for (size_t i = 0; i < from.behaviours().size() && i < to.behaviours().size(); ++i) {
      const Behaviour* f = from.behaviours()[i].get();
      const Behaviour* t = to.behaviours()[i].get();
      // Points one step back, to the template that was cloned. If that template held an instance
      // itself, the earlier step is found by looking up `f` in turn.
      origins[t] = f;
      if (auto it = behaviourPlaces.find(f); it != behaviourPlaces.end()) behaviourPlaces[t] = it->second;
    }
    for (int i = 0; i < from.childCount() && i < to.childCount(); ++i) MapClone(*from.GetChild(i), *to.GetChild(i));
  }

  SceneObject* LoadTemplate(const std::string& name, const std::string& fromFile, const std::string& pointer,
                            bool forReference = false);
  SceneObject* BuildFileRoot(const std::string& rel, const std::string& name);
  SceneObject* BuildObject(const json& j, const std::string& file, const std::string& pointer, SceneObject* parent,
                           ObjectRef fileRoot, int depth);
  SceneObject* BuildInstance(const json& j, const std::string& file, const std::string& pointer, SceneObject* parent,
                             int depth);
  void ApplyPlacement(SceneObject* o, const json& j, const std::string& file, const std::string& pointer);
  void BuildComponents(SceneObject* o, const json& list, const std::string& file, const std::string& pointer,
                       ObjectRef fileRoot, bool patch);
  void ResolvePending(const std::string& file);
  void ListTemplateFiles(std::vector<std::string>& levelFiles);
  void LoadScene(std::vector<SceneObject*>& sceneObjects);
  void RunChecks();
};

namespace {

// Reads authored values from JSON into a behaviour's fields.
class JsonReader final : public FieldVisitor {
 public:
  // A component's Describe calls one method here for each field it has. A key that is absent
  // leaves the field untouched, so a new component keeps its defaults and a patched one keeps its
  // template's values.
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
    // A list element or other single value has no field names of its own to check.
    if (_lone || !_obj->is_object()) return;
    for (auto& [k, v] : _obj->items()) {
      if (_used.count(k) || allowed.count(k)) continue;
      _impl.Problem(_file, Child(_pointer, k), "a field of " + typeName + " (\"" + Excerpt(k) + "\" is not one)");
    }
  }

  void Bool(const char* n, bool& v) override {
    if (const json* j = Take(n)) {
      if (j->is_boolean()) v = j->get<bool>();
      else Wrong(n, "true or false", *j);
    }
  }
  void Int(const char* n, int32_t& v) override {
    if (const json* j = Take(n)) {
      if (!ReadInt32(*j, v)) Wrong(n, "a whole number from " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX), *j);
    }
  }
  // By member name only: a number says nothing of which member it means,
  // and one outside the members reaches code that trusts the enum.
  void Enum(const char* n, int32_t& v, const std::type_info& type) override {
    const auto* members = BehaviourRegistry::Of(_impl.scene).EnumMembers(type);
    // An enum whose members were not registered is read as a plain whole number.
    if (!members) return Int(n, v);
    const json* j = Take(n);
    if (!j) return;
    if (j->is_string()) {
      for (auto& [name, value] : *members)
        if (name == j->get_ref<const std::string&>()) {
          v = value;
          return;
        }
    }
    std::string names;
    for (auto& m : *members) names += (names.empty() ? "" : ", ") + m.first;
    Wrong(n, "one of " + names, *j);
  }
  void Float(const char* n, float& v) override {
    if (const json* j = Take(n)) {
      if (!ReadFloat(*j, v)) Wrong(n, "a number", *j);
    }
  }
  void String(const char* n, std::string& v) override {
    if (const json* j = Take(n)) {
      if (j->is_string()) v = j->get<std::string>();
      else Wrong(n, "a string", *j);
    }
  }
  void Vector(const char* n, Vec3& v) override {
    if (const json* j = Take(n)) {
      float f[3] = {0, 0, 0};
      // With two numbers z stays 0 from the initialiser; any other length is an error.
      if (ReadVec(*j, 3, f) || ReadVec(*j, 2, f)) v = {f[0], f[1], f[2]};
      else Wrong(n, "[x, y, z] (or [x, y] for flat values)", *j);
    }
  }
  void Rotation(const char* n, Quat& v) override {
    if (const json* j = Take(n)) {
      float f[3];
      if (ReadVec(*j, 3, f)) v = EulerDeg(f[0], f[1], f[2]);
      else Wrong(n, "[x, y, z] angles in degrees", *j);
    }
  }
  void Colour(const char* n, Color& v) override {
    const json* j = Take(n);
    if (!j) return;
    // The defaults make alpha 1 when just three channels are written.
    float f[4] = {1, 1, 1, 1};
    if (!ReadVec(*j, 4, f) && !ReadVec(*j, 3, f)) return Wrong(n, "[r, g, b, a]", *j);
    for (float channel : f)
      if (!(channel >= 0 && channel <= 1))
        return _impl.Problem(_file, Where(n),
                             "[r, g, b, a] with each channel from 0 to 1 (found " + Excerpt(j->dump(), 60) + ")");
    v = {f[0], f[1], f[2], f[3]};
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
    // Null empties the field, which lets a patch take away an asset its template had.
    if (j->is_null()) {
      v = nullptr;
      return;
    }
    if (!j->is_string()) return Wrong(n, "the name of an asset", *j);
    auto a = _impl.owner.Assets().Find(j->get<std::string>());
    if (!a)
      return _impl.Problem(_file, Where(n),
                           "an asset named in assets.json (\"" + Excerpt(j->get<std::string>()) + "\" is not)");
    // The field is assigned only after its own test of the asset's kind, so a sound clip named
    // where a material belongs leaves the old value in place.
    if (!accepts(a.get()))
      return _impl.Problem(_file, Where(n),
                           "an asset of the field's kind (\"" + Excerpt(a->name) + "\" is another kind)");
    v = a;
  }
  void List(const char* n, ListAccess& list) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_array()) return Wrong(n, "a list", *j);
    // The list gets its full size before an element is read, because Defer may keep the address of
    // a field inside an element, and a later resize could move it.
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
    if (!j->is_object()) return Wrong(n, "an object of fields", *j);
    // The nested reader has its own set of claimed keys, so an unknown key inside the record is
    // reported with the record's pointer.
    JsonReader inner(_impl, *j, _file, Where(n), _root);
    s.Describe(inner);
    inner.ReportUnknown("this record", {});
  }

 private:
  const json* Take(const char* n) {
    // For a single value the empty name means the value itself; other names are still looked up in
    // it when it is an object.
    if (_lone && *n == '\0') return _obj;
    if (!_obj->is_object()) return nullptr;
    auto it = _obj->find(n);
    if (it == _obj->end()) return nullptr;
    // Marked as claimed before the value is judged, so a key with a wrong value is not reported
    // again as unknown.
    _used.insert(n);
    return &*it;
  }
  std::string Where(const char* n) const { return (_lone && *n == '\0') ? _pointer : Child(_pointer, n); }
  void Wrong(const char* n, const std::string& expected, const json& found) {
    _impl.Problem(_file, Where(n), expected + FoundIn(found));
  }
  void Defer(const char* n, const json& j, ObjectRef* o, BehaviourRefBase* b, bool (*accepts)(const Behaviour*)) {
    // A null reference leaves the field as it was.
    if (j.is_null()) return;
    if (!j.is_object() || (!j.contains("ref") && !j.contains("template")))
      return Wrong(n, "{\"ref\": \"path/in/this/file\"} or {\"template\": \"Name\"}", j);
    // Only the shape has been checked by now. Whether the path or template leads anywhere is
    // settled in ResolvePending, as the object may come later in the file.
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

// The keys that ApplyPlacement and BuildObject read. A new key has to be added here as well, or
// BuildObject reports it as unknown.
const std::set<std::string> OBJECT_KEYS{"name", "tag", "layer", "active", "position", "rotation",
                                        "scale", "components", "children", "instance"};

}  // namespace

void ContentLoader::Impl::ApplyPlacement(SceneObject* o, const json& j, const std::string& file,
                                         const std::string& pointer) {
  // Call this just for a key that is present: `j` is const, and indexing a const object by a
  // missing key is undefined.
  auto bad = [&](const char* key, const std::string& what) { Problem(file, Child(pointer, key), what + FoundIn(j[key])); };
  // Every key is optional. For an instance, what is left out keeps the value that came with the
  // template.
  if (j.contains("name")) {
    if (j["name"].is_string()) o->SetName(j["name"].get<std::string>());
    else bad("name", "a string");
  }
  if (j.contains("tag")) {
    if (j["tag"].is_string()) o->SetTag(j["tag"].get<std::string>());
    else bad("tag", "a string");
  }
  if (j.contains("layer")) {
    // A layer written as a number takes the same -1 path as an unknown name, so both get the same
    // message.
    int layer = j["layer"].is_string() ? scene.engine().layers().NameToLayer(j["layer"].get<std::string>()) : -1;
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
    // A single number scales all three axes alike.
    if (ReadVec(j["scale"], 3, f)) o->SetLocalScale({f[0], f[1], f[2]});
    else if (ReadFloat(j["scale"], f[0])) o->SetLocalScale(Vec3(f[0]));
    else bad("scale", "[x, y, z] or one number");
  }
}

void ContentLoader::Impl::BuildComponents(SceneObject* o, const json& list, const std::string& file,
                                          const std::string& pointer, ObjectRef fileRoot, bool patch) {
  if (!list.is_array()) return Problem(file, pointer, "a list of components" + FoundIn(list));
  auto& registry = BehaviourRegistry::Of(scene);
  // Each patch takes the next behaviour of its type that the instance
  // brought along, so two entries of one type never rewrite the same fields
  // (a list read twice would strand the references the first read left
  // pending). Indexed once, so thousands of patches cost no more than their
  // own reading.
  struct Unpatched {
    std::vector<Behaviour*> list;
    size_t next = 0;
  };
  std::unordered_map<std::string, Unpatched> unpatched;
  // Filled for instances alone. For a plain object the map stays empty, and each valid entry below
  // adds a component.
  if (patch)
    for (auto& b : o->behaviours()) unpatched[registry.NameOf(*b)].list.push_back(b.get());
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    std::string at = Child(pointer, i);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Problem(file, at, "a component object with a \"type\"" + FoundIn(c.is_object() && c.contains("type") ? c["type"] : c));
      continue;
    }
    std::string type = c["type"].get<std::string>();
    if (!registry.Knows(type)) {
      Problem(file, Child(at, "type"), "a known component type (\"" + Excerpt(type) + "\" is not one)");
      continue;
    }
    Behaviour* target = nullptr;
    const Behaviour* origin = nullptr;
    // If the template brought two components of a type and the instance lists three, the first two
    // entries patch them in order and the third adds a new one.
    if (auto it = unpatched.find(type); it != unpatched.end() && it->second.next < it->second.list.size()) {
      target = it->second.list[it->second.next++];
      if (auto o2 = origins.find(target); o2 != origins.end()) origin = o2->second;
    } else {
      // Leaves the whole list, since no later addition could succeed once the budget is gone.
      if (!Spend(0, 1, file, at)) return;
      target = o->AttachBehaviour(registry.Make(type));
    }
    JsonReader reader(*this, c, file, at, fileRoot);
    // Describe runs on the live component and hands the reader its actual fields, so a patch
    // changes only the fields it names.
    target->Describe(reader);
    reader.ReportUnknown(type, {"type"});
    // Replaces the place MapClone copied from the template: from here on the component is traced
    // to the entry that patched it.
    behaviourPlaces[target] = {file, at};
    BehaviourRefBase ref;
    // Kept by id instead of by pointer, so RunChecks can pass over a component that no longer
    // exists.
    ref.id = target->id();
    written.push_back({ref, file, at, origin});
  }
}

SceneObject* ContentLoader::Impl::BuildInstance(const json& j, const std::string& file, const std::string& pointer,
                                                SceneObject* parent, int depth) {
  const std::string at = Child(pointer, "instance");
  if (!j["instance"].is_string()) {
    Problem(file, at, "the name of a template" + FoundIn(j["instance"]));
    return nullptr;
  }
  const std::string name = j["instance"].get<std::string>();
  // May read another file to its end before returning, and so may come back here for the instances
  // inside that file.
  SceneObject* t = LoadTemplate(name, file, at);
  if (!t) return nullptr;
  // An object left out of the template is missing from this instance too, so paths in this file
  // may fail for the same reason.
  if (incomplete.count(templateFiles[name])) incomplete.insert(file);
  const TemplateSize& size = sizes[t];
  // The template's root takes the instance's own level, hence the minus one: a template of 4
  // levels placed at depth 3 reaches depth 6.
  if (depth + size.depth - 1 > Limits::MAX_OBJECT_DEPTH) {
    Problem(file, at,
            "objects nested at most " + std::to_string(Limits::MAX_OBJECT_DEPTH) + " deep (with the objects of \"" +
                Excerpt(name) + "\" this instance reaches " + std::to_string(depth + size.depth - 1) + ")");
    return nullptr;
  }
  // Charges for the whole copy before it is made, so a few small files that instance each other
  // many times over cannot outgrow the limits first.
  if (!Spend(size.objects, size.components, file, pointer)) return nullptr;
  SceneObject* o = scene.CloneAsTemplate(*t, parent);
  // Must come before BuildComponents, which looks up the origins of the components it patches.
  MapClone(*t, *o);
  instanceEntries[o] = {file, pointer};
  return o;
}

SceneObject* ContentLoader::Impl::BuildObject(const json& j, const std::string& file, const std::string& pointer,
                                              SceneObject* parent, ObjectRef fileRoot, int depth) {
  if (overBudget) return nullptr;
  if (!j.is_object()) {
    Problem(file, pointer, "an object description" + FoundIn(j));
    return nullptr;
  }
  if (depth > Limits::MAX_OBJECT_DEPTH) {
    Problem(file, pointer, "objects nested at most " + std::to_string(Limits::MAX_OBJECT_DEPTH) + " deep (this one is " +
                               std::to_string(depth) + " deep)");
    return nullptr;
  }
  const bool isInstance = j.contains("instance");
  SceneObject* o = nullptr;
  if (isInstance) {
    o = BuildInstance(j, file, pointer, parent, depth);
    if (!o) return nullptr;
  } else {
    if (!Spend(1, 0, file, pointer)) return nullptr;
    o = scene.CreateTemplate("Object", parent);
    objectPlaces[o] = {file, pointer};
  }
  // The first object built from a file becomes the root its "ref" paths start from. For scene.json
  // the holder is passed in instead.
  if (!fileRoot) fileRoot = ObjectRef(o);
  // Comes after the clone, so what the entry writes wins over the template.
  ApplyPlacement(o, j, file, pointer);
  if (j.contains("components"))
    BuildComponents(o, j["components"], file, Child(pointer, "components"), fileRoot, isInstance);
  // Children written on an instance are added beside the ones its template brought.
  if (j.contains("children")) {
    const json& kids = j["children"];
    if (!kids.is_array()) Problem(file, Child(pointer, "children"), "a list of objects" + FoundIn(kids));
    else
      for (size_t i = 0; i < kids.size(); ++i)
        if (!BuildObject(kids[i], file, Child(Child(pointer, "children"), i), o, fileRoot, depth + 1))
          incomplete.insert(file);
  }
  // The rfind from position 0 tests for a prefix. The registry's level keys are accepted on the
  // outermost object of a level file and nowhere else.
  const bool levelRoot = pointer.empty() && file.rfind("levels/", 0) == 0;
  for (auto& [k, v] : j.items())
    if (!OBJECT_KEYS.count(k) && !(levelRoot && BehaviourRegistry::Of(scene).LevelKeys().count(k)))
      Problem(file, Child(pointer, k), "an object key (\"" + Excerpt(k) + "\" is not one)");
  return o;
}

SceneObject* ContentLoader::Impl::BuildFileRoot(const std::string& rel, const std::string& name) {
  json j;
  if (!ReadJson(rel, j)) return nullptr;
  SceneObject* root = BuildObject(j, rel, "", nullptr, {}, 1);
  // Stored as written; nothing here checks what a level key holds.
  if (rel.rfind("levels/", 0) == 0 && j.is_object())
    for (const std::string& key : BehaviourRegistry::Of(scene).LevelKeys())
      if (j.contains(key)) levelValues[name][key] = j[key];
  // Built whole: references from here on (its own, or of templates it
  // names) may point at it before its own references are filled in.
  if (root) {
    // The file's stem wins over any "name" written in the file.
    root->SetName(name);
    loading[name] = root;
  }
  ResolvePending(rel);
  // Needed before the template can be instanced, since BuildInstance reads the entry to check
  // depth and budget.
  if (root) sizes[root] = Measure(*root);
  return root;
}

SceneObject* ContentLoader::Impl::LoadTemplate(const std::string& name, const std::string& fromFile,
                                               const std::string& pointer, bool forReference) {
  // The order of these tests matters: finished and failed names are answered first, then unknown
  // ones, and only a name still being read can be a cycle.
  if (auto it = templates.find(name); it != templates.end()) return it->second;
  if (failed.count(name)) return nullptr;  // named once, where it failed
  auto file = templateFiles.find(name);
  if (file == templateFiles.end()) {
    // With a folder unread, a name missing from the list may well be in it.
    if (!folderUnread)
      Problem(fromFile, pointer, "the name of a template in templates/ or levels/ (\"" + Excerpt(name) + "\" is not one)");
    // The name is not put among the failed ones, so another use of it is reported at its own
    // place.
    return nullptr;
  }
  if (auto it = loading.find(name); it != loading.end()) {
    // The entry is null until the template's objects are all built. Two templates may therefore
    // refer to each other: A is built, its reference loads B, and B's reference back finds A's
    // root here.
    if (forReference && it->second) return it->second;
    // A cycle is one fault, however many entries of the chain close it.
    const std::string cycle = ChainText(name);
    if (cycles.insert(cycle).second) Problem(fromFile, pointer, "a template that does not contain itself (" + cycle + ")");
    return nullptr;
  }
  // Each level is a nested call of this function, so the limit also bounds the recursion. The
  // refused name is not marked as failed, and it can still load from a shallower place.
  if (static_cast<int>(chain.size()) >= Limits::MAX_TEMPLATE_NESTING) {
    Problem(fromFile, pointer,
            "instances of templates nested at most " + std::to_string(Limits::MAX_TEMPLATE_NESTING) + " deep (" +
                Excerpt(chain.front()) + " -> ... -> " + Excerpt(chain.back()) + " -> " + Excerpt(name) + ")");
    return nullptr;
  }
  chain.push_back(name);
  // Marks the name as under way before its file is opened; BuildFileRoot puts the root in once it
  // exists.
  loading[name] = nullptr;
  SceneObject* root = BuildFileRoot(file->second, name);
  loading.erase(name);
  chain.pop_back();
  // Either way the outcome is remembered, so a template's file is not read a second time.
  if (root) templates[name] = root;
  else failed.insert(name);
  return root;
}

void ContentLoader::Impl::ResolvePending(const std::string& file) {
  std::vector<PendingRef> mine;
  // Moves this file's references out of the shared list first. LoadTemplate below can add to that
  // list and run this function for another file, which would upset a loop over it.
  auto split = std::stable_partition(pending.begin(), pending.end(), [&](const PendingRef& p) { return p.file != file; });
  mine.assign(std::make_move_iterator(split), std::make_move_iterator(pending.end()));
  pending.erase(split, pending.end());
  for (auto& p : mine) {
    SceneObject* target = nullptr;
    if (p.value.contains("template")) {
      if (!p.value["template"].is_string()) {
        Problem(p.file, p.pointer, "{\"template\": \"Name\"}" + FoundIn(p.value["template"]));
        continue;
      }
      target = LoadTemplate(p.value["template"].get<std::string>(), p.file, p.pointer, true);
      // LoadTemplate has already dealt with the reporting.
      if (!target) continue;
    } else {
      if (!p.value["ref"].is_string()) {
        Problem(p.file, p.pointer, "{\"ref\": \"path/in/this/file\"}" + FoundIn(p.value["ref"]));
        continue;
      }
      std::string path = p.value["ref"].get<std::string>();
      SceneObject* root = p.fileRoot.Get();
      // An empty path or "." means the root of the file itself.
      target = (path.empty() || path == ".") ? root : (root ? root->Find(path) : nullptr);
      if (!target) {
        if (!incomplete.count(p.file))
          Problem(p.file, p.pointer, "a path to an object of this file (\"" + Excerpt(path) + "\" leads nowhere)");
        continue;
      }
    }
    if (p.object) {
      *p.object = ObjectRef(target);
      continue;
    }
    Behaviour* found = nullptr;
    // Takes the first component the field accepts, in the order the object holds them.
    for (auto& b : target->behaviours())
      if (p.accepts(b.get())) {
        found = b.get();
        break;
      }
    if (!found) {
      if (incomplete.count(p.file)) continue;
      Problem(p.file, p.pointer,
              "an object that carries a component of the field's type (\"" + Excerpt(target->name()) + "\" does not)");
      continue;
    }
    // The field gets an id, not a pointer, and finds the component through it when it is used.
    p.behaviour->id = found->id();
  }
}

void ContentLoader::Impl::RunChecks() {
  auto& registry = BehaviourRegistry::Of(scene);
  // Runs over authored entries, not over all components: one that an instance merely inherits is
  // checked where its template wrote it.
  for (auto& [ref, file, pointer, origin] : written) {
    Behaviour* b = ref.GetBase();
    if (!b) continue;
    const auto* checks = registry.ChecksOf(*b);
    if (!checks) continue;
    for (auto& check : *checks) {
      std::string field;
      std::string expected = check(*b, field);
      if (expected.empty()) continue;
      std::string originField;
      // A patch is not blamed for what it inherited. If the template's component fails with the
      // same text on the same field, that entry has the report; a different message or field is
      // the patch's own.
      if (origin && check(*origin, originField) == expected && originField == field) continue;
      Problem(file, field.empty() ? pointer : Child(pointer, field), expected);
    }
  }
}

void ContentLoader::Impl::ListTemplateFiles(std::vector<std::string>& levelFiles) {
  for (const char* sub : {"templates", "levels"}) {
    std::error_code ec;
    const fs::path dir = fs::path(folder) / sub;
    const fs::file_status status = fs::status(dir, ec);
    // Either folder may be absent without a complaint.
    if (!fs::exists(status)) continue;
    if (!fs::is_directory(status)) {
      FileProblem(sub, "a folder of templates (this is a file)");
      continue;
    }
    std::vector<std::string> files;
    // The error code form and the increment in the loop keep a folder that fails halfway from
    // throwing; the loop just ends with `ec` set.
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".json") files.push_back(it->path().filename().string());
    if (ec) {
      FileProblem(sub, "a readable folder (" + ec.message() + ")");
      // The names gathered so far are dropped, and the flag keeps LoadTemplate from calling names
      // unknown that may be in this folder.
      folderUnread = true;
      continue;
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      std::string rel = std::string(sub) + "/" + f;
      std::string name = fs::path(f).stem().string();
      // Templates are listed before levels, so with templates/arena.json and levels/arena.json the
      // first keeps the name and the second is reported.
      if (auto taken = templateFiles.find(name); taken != templateFiles.end()) {
        FileProblem(rel, "a template name used by one file (" + taken->second + " has it too)");
        continue;
      }
      templateFiles[name] = rel;
      if (std::string(sub) == "levels") levelFiles.push_back(name);
    }
  }
}

void ContentLoader::Impl::LoadScene(std::vector<SceneObject*>& sceneObjects) {
  json sceneJson;
  if (!ReadJson("scene.json", sceneJson)) return;
  // Without a list of objects there is nothing to build, so the load goes on with no scene
  // objects.
  if (!sceneJson.is_object() || !sceneJson.contains("objects") || !sceneJson["objects"].is_array()) {
    Problem("scene.json", "", "{\"objects\": [...]}" + FoundIn(sceneJson.is_object() && sceneJson.contains("objects")
                                                                 ? sceneJson["objects"]
                                                                 : sceneJson));
    return;
  }
  // Scene objects refer to each other across roots: one pseudo-root per file.
  SceneObject* holder = scene.CreateTemplate("scene.json");
  const json& objs = sceneJson["objects"];
  // Objects start at depth 1 although they hang under the holder, which is not counted as a level.
  for (size_t i = 0; i < objs.size(); ++i)
    if (!BuildObject(objs[i], "scene.json", "/objects/" + std::to_string(i), holder, ObjectRef(holder), 1))
      incomplete.insert("scene.json");
  // Waits until all the objects are built, so an early one may refer to a later one.
  ResolvePending("scene.json");
  for (auto& [k, v] : sceneJson.items())
    if (k != "objects") Problem("scene.json", Child("", k), "\"objects\" alone (\"" + Excerpt(k) + "\" is not it)");
  // The objects stay under the holder until AddSceneObjects takes them off.
  for (int i = 0; i < holder->childCount(); ++i) sceneObjects.push_back(holder->GetChild(i));
}

// ---- ContentLoader ---------------------------------------------------------------------

ContentLoader::ContentLoader(Scene& scene) : _impl(std::make_unique<Impl>(scene, *this)), _scene(scene) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ContentLoader::~ContentLoader() = default;

void ContentLoader::AddProblem(ContentProblem p) {
  // The same text is kept once, so a fault met along several ways is listed a single time.
  if (!_problemTexts.insert(p.Text()).second) return;
  _problems.push_back(std::move(p));
}

bool ContentLoader::Load(const std::string& folder) {
  _impl->folder = folder;
  std::error_code ec;
  // The one early exit: past this point problems are collected and loading goes on, so a single
  // run shows as many as it can.
  if (!fs::is_directory(folder, ec)) {
    AddProblem({folder, "", "a content folder (assets.json, templates/, levels/, scene.json)", true});
    return false;
  }
  // Assets first: components name them.
  json assets;
  if (_impl->ReadJson("assets.json", assets)) {
    std::vector<ContentProblem> found;
    LoadAssets(assets, "assets.json", _assets, found, folder);
    for (auto& p : found) AddProblem(std::move(p));
  }
  // Models and controllers next: templates name them.
  {
    std::vector<ContentProblem> found;
    LoadAnimationContent(folder, _scene.engine(), found);
    for (auto& p : found) AddProblem(std::move(p));
  }
  std::vector<std::string> levelFiles;
  _impl->ListTemplateFiles(levelFiles);
  // Loops over a copy, so changes to templateFiles during loading cannot disturb it. Templates
  // already pulled in by another one return at once.
  for (auto& [name, rel] : std::map<std::string, std::string>(_impl->templateFiles)) _impl->LoadTemplate(name, rel, "");
  // Levels come out in file name order, without those that failed to load.
  for (auto& name : levelFiles)
    if (SceneObject* t = FindTemplate(name)) _levels.push_back(t);
  _impl->LoadScene(_sceneObjects);
  // Comes last, when references are filled in and a check can look at the objects they lead to.
  _impl->RunChecks();
  return _problems.empty();
}

void ContentLoader::AddSceneObjects() {
  for (SceneObject* o : _sceneObjects) {
    // Taken off the holder before it enters the scene, so the holder does not come along as its
    // parent.
    o->SetParent(nullptr, false);
    _scene.AddToScene(o);
  }
  // Makes a second call do nothing.
  _sceneObjects.clear();
}

const json* ContentLoader::LevelValue(const std::string& level, const std::string& key) const {
  auto it = _impl->levelValues.find(level);
  if (it == _impl->levelValues.end() || !it->second.contains(key)) return nullptr;
  // Points into the loader's own table, so it must not be used after the loader is gone.
  return &it->second[key];
}

SceneObject* ContentLoader::FindTemplate(const std::string& name) const {
  auto it = _impl->templates.find(name);
  return it == _impl->templates.end() ? nullptr : it->second;
}

ContentPlace ContentLoader::PlaceOf(const SceneObject& o) const {
  auto it = _impl->objectPlaces.find(&o);
  // An object the loader did not build gets an empty place, not an error.
  return it == _impl->objectPlaces.end() ? ContentPlace{} : it->second;
}

ContentPlace ContentLoader::EntryOf(const SceneObject& o) const {
  auto it = _impl->instanceEntries.find(&o);
  // The root of an instance gives the entry that placed it, whereas PlaceOf gives the spot in the
  // template's file. For other objects the two agree.
  return it == _impl->instanceEntries.end() ? PlaceOf(o) : it->second;
}

ContentPlace ContentLoader::PlaceOf(const Behaviour& b) const {
  auto it = _impl->behaviourPlaces.find(&b);
  return it == _impl->behaviourPlaces.end() ? ContentPlace{} : it->second;
}

const Behaviour* ContentLoader::OriginOf(const Behaviour& b) const {
  auto it = _impl->origins.find(&b);
  // Null for a component that was not cloned from a template, including one an instance added
  // itself.
  return it == _impl->origins.end() ? nullptr : it->second;
}

}  // namespace eng
