/*
 * Stores layer names per engine and turns them into slot numbers and masks; the Layers lookups go
 * to whichever engine is current, so a number is good only for the engine that gave it.
 */
#include "platform/core/layers.h"

#include <cstdint>

#include "platform/core/check.h"
#include "platform/core/engine.h"

namespace eng {

LayerTable::LayerTable() {
  _names[0] = "Default";
  _names[12] = "UI";
}

void LayerTable::Define(int layer, std::string_view name) {
  if (!ENG_CHECK(layer >= 0 && layer < COUNT, "layers are numbered 0 to 31")) return;
  if (!ENG_CHECK(!name.empty(), "a layer needs a name")) return;
  // Clearing the name first keeps it in one slot at most: Define(5, "UI") leaves slot 12 unnamed.
  for (auto& n : _names)
    if (n == name) n.clear();
  _names[static_cast<size_t>(layer)] = std::string(name);
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed slots hold empty strings, which an empty name would match.
  if (name.empty()) return -1;
  for (int i = 0; i < COUNT; ++i)
    if (_names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  static const std::string NONE;
  if (layer < 0 || layer >= COUNT) return NONE;
  return _names[static_cast<size_t>(layer)];
}

void Layers::Define(int layer, std::string_view name) { Engine::Current().layers().Define(layer, name); }
int Layers::NameToLayer(std::string_view name) { return Engine::Current().layers().NameToLayer(name); }
std::string Layers::LayerToName(int layer) { return Engine::Current().layers().LayerToName(layer); }

int Layers::GetMask(std::string_view name) {
  int layer = NameToLayer(name);
  // The shift is unsigned because layer 31 lands on the sign bit; "UI" in slot 12 gives 4096.
  return layer < 0 ? 0 : static_cast<int>(1u << layer);
}

bool Layers::InMask(int layer, int mask) {
  if (mask == ALL) return true;
  if (layer < 0 || layer >= LayerTable::COUNT) return false;
  return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

}  // namespace eng
