// The material catalogue: authored materials handed out by name.
#pragma once

#include <string>
#include <vector>

#include "game/flow/mono_singleton.h"
#include "platform/render/render.h"

struct MaterialItem {
  std::string name;
  eng::MaterialPtr material;
  void Describe(eng::FieldVisitor& v) {
    v("name", name);
    v("material", material);
  }
};

class MaterialSource : public MonoSingleton<MaterialSource> {
 public:
  std::vector<MaterialItem> materialItems;
  // The first item with exactly this name; null when none.
  eng::MaterialPtr GetMaterialByName(const std::string& name) const;
  void Describe(eng::FieldVisitor& v) override { v("materialItems", materialItems); }
};
