/*
 * Finds a material by exact name; the first match wins, and an unknown name gives null.
 */
#include "game/presentation/material_source.h"

eng::MaterialPtr MaterialSource::GetMaterialByName(const std::string& name) const {
  for (const MaterialItem& item : materialItems)
    if (item.name == name) return item.material;
  return nullptr;
}
