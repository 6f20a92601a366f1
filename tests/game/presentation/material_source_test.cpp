/*
 * Checks that a lookup by name in a catalogue of materials compares the exact text, takes the
 * earliest of duplicates and gives null when nothing matches.
 */
#include "game/presentation/material_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"

namespace {

eng::MaterialPtr NamedMaterial(const char* name) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  return m;
}

TEST(MaterialSource, FindsTheFirstItemWithExactlyTheName) {
  eng::Engine engine;
  auto* catalogue = engine.scene().CreateObject("Materials")->AddBehaviour<MaterialSource>();
  eng::MaterialPtr first = NamedMaterial("first");
  eng::MaterialPtr second = NamedMaterial("second");
  // Two items share "red" but hold different materials, so the result shows which one won.
  catalogue->materialItems = {{"blue", NamedMaterial("blue")}, {"red", first}, {"red", second}};
  EXPECT_EQ(catalogue->GetMaterialByName("red"), first);
  EXPECT_EQ(catalogue->GetMaterialByName("Red"), nullptr);
  EXPECT_EQ(catalogue->GetMaterialByName("green"), nullptr);
}

}  // namespace
