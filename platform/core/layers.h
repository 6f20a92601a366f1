// Named layers: 32 slots an engine fills with names. The engine itself
// names 0 "Default" and 12 "UI"; a game defines the rest (its ground, its
// characters) before its content is loaded, since content names layers.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace eng {

class LayerTable {
 public:
  static constexpr int COUNT = 32;
  LayerTable();

  // Names slot `layer` (0..31); a name already taken elsewhere moves here.
  void Define(int layer, std::string_view name);
  // -1 for an unknown or empty name.
  int NameToLayer(std::string_view name) const;
  // "" for an unnamed or out-of-range layer.
  const std::string& LayerToName(int layer) const;

 private:
  std::array<std::string, COUNT> _names;
};

// The running engine's layer table, as the game reads it.
class Layers {
 public:
  static constexpr int ALL = -1;
  static void Define(int layer, std::string_view name);
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // Bit mask of one named layer; 0 for an unknown name.
  static int GetMask(std::string_view name);
  // Whether `layer` is in a bit mask (ALL holds every layer).
  static bool InMask(int layer, int mask);
};

}  // namespace eng
