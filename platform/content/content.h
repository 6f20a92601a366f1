// Authored content as data: JSON files that the loader turns into template
// objects (and the running scene), checked whole before anything runs.
//
// Layout of a content folder:
//   assets.json          materials, pictures and sound clips by name
//   templates/*.json     one template object a file, named by its "name"
//   levels/*.json        level templates (also templates, listed in play order)
//   scene.json           {"objects": [...]}: the running scene's root objects
//
// An object:
//   { "name": "Cart", "tag": "Player", "layer": "Default", "active": true,
//     "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//     "components": [ { "type": "BoxCollider", "size": [1, 2, 1], ... } ],
//     "children": [ ... ] }
// or an instance of a template, with its own placement and component patches:
//   { "instance": "Crate", "name": "C1", "position": [1,0,3],
//     "components": [ { "type": "BoxCollider", "isTrigger": true } ] }
//
// Field values: numbers, booleans, strings, [x,y,z] vectors, [x,y,z] Euler
// rotations in degrees, [r,g,b,a] colours, enums as numbers or member names
// the registry knows, lists as arrays, records as objects. References:
//   {"ref": "Cart/Wheel"}      an object of the same file by path from its root
//   {"template": "Crate"}      a template object by name
//   "red"                      an asset by name (materials, pictures, clips)
// A behaviour field takes an object reference and uses the first behaviour
// of the field's type on that object.
//
// Every problem is reported once as "FILE: /json/pointer: what was expected"
// and nothing of a broken folder is put into the scene.
#pragma once

#include <map>
#include <memory>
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

  // Whole-folder checks after loading (e.g. "the level list is empty") add problems here.
  void AddProblem(ContentProblem p) { _problems.push_back(std::move(p)); }

  struct Impl;  // the file walk (content.cpp)

 private:
  std::unique_ptr<Impl> _impl;
  Scene& _scene;
  std::vector<ContentProblem> _problems;
  std::vector<SceneObject*> _levels;
  std::vector<SceneObject*> _sceneObjects;
  AssetCatalog _assets;
};

}  // namespace eng
