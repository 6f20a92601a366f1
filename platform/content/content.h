// Authored content as data: JSON files that the loader turns into template
// objects (and the running scene), checked whole before anything runs.
//
// Layout of a content folder:
//   assets.json          materials, pictures and sound clips by name
//   templates/*.json     one template object a file, named by its file name
//   levels/*.json        level templates (also templates, listed in play order)
//   scene.json           {"objects": [...]}: the running scene's root objects
//   models/, animators/  rigged models and their animation controllers, read
//                        first (see animation_content.h)
// assets.json and scene.json must be there; a template name belongs to one
// file, across templates/ and levels/.
//
// An object:
//   { "name": "Cart", "tag": "Vehicle", "layer": "Default", "active": true,
//     "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//     "components": [ { "type": "BoxCollider", "size": [1, 2, 1], ... } ],
//     "children": [ ... ] }
// or an instance of a template, with its own placement and component patches:
//   { "instance": "Crate", "name": "C1", "position": [1,0,3],
//     "components": [ { "type": "BoxCollider", "isTrigger": true } ] }
//
// Field values: numbers, booleans, strings, [x,y,z] vectors, [x,y,z] Euler
// rotations in degrees, [r,g,b,a] colours with each channel from 0 to 1,
// enums by the member names the registry knows ("Dark", not 1; an enum with
// no names registered takes whole numbers), lists as arrays, records as
// objects. A key appears once in its object. References:
//   {"ref": "Cart/Wheel"}      an object of the same file by path from its root
//   {"template": "Crate"}      a template object by name
//   "red"                      an asset by name (materials, pictures, clips)
// A behaviour field takes an object reference and uses the first behaviour
// of the field's type on that object.
//
// Every problem is reported once as "FILE: /json/pointer: what was expected
// (what was found)" and nothing of a broken folder is put into the scene.
// A template that cannot be read is named once, however many objects use it.
//
// Limits. Content past them is a problem like any other, never loaded: they
// keep the loader's walk (which recurses) on the stack and a folder of a few
// kilobytes from asking for gigabytes.
//   one file          at most 4 MiB
//   JSON nesting      lists and objects at most 64 deep in a file
//   object nesting    children at most 32 deep, counting the objects an
//                     instance brings along from its template
//   instance nesting  instances of templates that hold instances, and so
//                     on, at most 16 templates deep
//   objects           at most 100,000 objects and 200,000 components built
//                     in all, each instance counted in full
//   sound             each clip at most 60 s, all clips 300 s together
//                     (see asset_files.h)
//   animators         read as the other JSON files are (regular files of at
//                     most 4 MiB, keys once, nesting at most 64 deep); at
//                     most 64 parameters, 16 layers, 128 states and 512
//                     transitions a layer, 16 conditions a transition, 32
//                     events a state, state speeds from -100 to 100
//                     (ControllerLimits in platform/anim/controller.h)
//   models            regular files of at most 16 MiB, as is each buffer
//                     file, which must lie inside the content folder once
//                     links are followed; JSON nesting at most 64 deep; at
//                     most 64 nodes, 4,096 channels a clip, 1,048,576
//                     vertices and 3,145,728 indices in all (model_gltf.h,
//                     gltf_document.h in platform/anim/)
// Checking takes time linear in the size of the folder (an instance with
// thousands of component patches included).
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/content/registry.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace eng {

// Named shared assets.
class AssetCatalog {
 public:
  void Add(std::shared_ptr<Asset> a) { _assets[a->name] = std::move(a); }
  std::shared_ptr<Asset> Find(const std::string& name) const;
  size_t Size() const { return _assets.size(); }

 private:
  std::map<std::string, std::shared_ptr<Asset>> _assets;
};

// The limits above, as the loader applies them.
struct ContentLimits {
  static constexpr size_t MAX_FILE_BYTES = 4u << 20;
  static constexpr int MAX_JSON_DEPTH = 64;
  static constexpr int MAX_OBJECT_DEPTH = 32;
  static constexpr int MAX_TEMPLATE_NESTING = 16;
  static constexpr size_t MAX_OBJECTS = 100000;
  static constexpr size_t MAX_COMPONENTS = 200000;
};

// Where a piece of loaded content was written.
struct ContentPlace {
  std::string file;     // relative to the content folder
  std::string pointer;  // JSON pointer inside the file
};

struct ContentProblem {
  std::string file;     // relative to the content folder
  std::string pointer;  // JSON pointer inside the file
  std::string expected;
  bool aboutFolder = false;  // the folder itself, not a place in a file
  std::string Text() const {
    if (aboutFolder) return file + ": expected " + expected;
    return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + expected;
  }
};

// Reads a whole content folder.
class ContentLoader {
 public:
  explicit ContentLoader(Scene& scene);
  ~ContentLoader();

  // Loads and checks everything; true when no problem was found. The
  // templates stay outside the running scene until AddSceneObjects.
  bool Load(const std::string& folder);
  const std::vector<ContentProblem>& Problems() const { return _problems; }
  // Moves the scene file's objects into the running scene (their Awake runs now).
  void AddSceneObjects();

  SceneObject* FindTemplate(const std::string& name) const;
  // Level templates in play order (file name order of levels/).
  const std::vector<SceneObject*>& Levels() const { return _levels; }
  const AssetCatalog& Assets() const { return _assets; }
  AssetCatalog& Assets() { return _assets; }

  // The scene file's objects, until AddSceneObjects moves them into the scene.
  const std::vector<SceneObject*>& SceneObjects() const { return _sceneObjects; }
  // Where an object or component of the loaded content is written: its own
  // entry, or for a part an instance brought along (the instance itself
  // included), the template's entry, unless the instance patches that
  // component. Empty for anything the loader did not build.
  ContentPlace PlaceOf(const SceneObject& o) const;
  // Where an object is listed: for an instance, its own entry ({"instance":
  // ...}); for anything else the same as PlaceOf.
  ContentPlace EntryOf(const SceneObject& o) const;
  ContentPlace PlaceOf(const Behaviour& b) const;
  // The template's component that an instance's component was copied from;
  // null for one written where it stands. A rule that finds a value wrong
  // follows this while the template's value is wrong too, and names the
  // template's entry once instead of every instance.
  const Behaviour* OriginOf(const Behaviour& b) const;

  // The value a key the registry accepts at a level file's root
  // (BehaviourRegistry::AcceptLevelKey) has in a level's file (the level
  // template by name), as written; null when the file has none.
  const nlohmann::json* LevelValue(const std::string& level, const std::string& key) const;

  // Game-level checks after loading (e.g. "the level list is empty") add
  // problems here; a problem already listed is not listed again.
  void AddProblem(ContentProblem p);

  struct Impl;  // the file walk (content.cpp)

 private:
  std::unique_ptr<Impl> _impl;
  Scene& _scene;
  std::vector<ContentProblem> _problems;
  std::set<std::string> _problemTexts;  // each problem listed once
  std::vector<SceneObject*> _levels;
  std::vector<SceneObject*> _sceneObjects;
  AssetCatalog _assets;
};

}  // namespace eng
