/*
 * Checks how a death effect is tinted. The fixture builds a root burst with a child burst, a child
 * shell with a mesh, and a further burst below the shell. The start colour reaches the root and
 * its direct child, while the all-colour call also reaches the deepest burst. Tests compare the
 * shell's own material with the shared one, which must never change.
 */
#include "game/presentation/effect_item.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/presentation/material_source.h"
#include "platform/core/engine.h"

namespace {

eng::MaterialPtr NamedMaterial(const char* name, eng::Color color) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  return m;
}

class EffectItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene& scene = engine.scene();
    // The catalogue comes first because the effect looks up its two crowd colours there when it
    // wakes.
    auto* catalogue = scene.CreateObject("Materials")->AddBehaviour<MaterialSource>();
    catalogue->materialItems = {{"humanblue", NamedMaterial("humanblue", {0, 0, 1, 1})},
                                {"humanred", NamedMaterial("humanred", {1, 0, 0, 1})}};

    // The death effect as the content lays it out.
    eng::SceneObject* root = scene.CreateTemplate("DieEffect");
    rootParticles = root->AddBehaviour<eng::ParticleSystem>();
    // With playing on awake turned off, the playing seen in the first test has to come from the
    // effect item.
    rootParticles->playOnAwake = false;
    item = root->AddBehaviour<EffectItem>();
    subParticles = scene.CreateTemplate("Sparks", root)->AddBehaviour<eng::ParticleSystem>();
    eng::SceneObject* shell = scene.CreateTemplate("Shell", root);
    shellRenderer = shell->AddBehaviour<eng::MeshRenderer>();
    shellRenderer->SetSharedMaterial(shared);
    deepParticles = scene.CreateTemplate("Dust", shell)->AddBehaviour<eng::ParticleSystem>();
    // The tree is built as a template and wakes only here, when its children are all in place.
    scene.AddToScene(root);
  }

  eng::Engine engine;
  eng::MaterialPtr shared = NamedMaterial("shell", {0.2f, 0.3f, 0.4f, 0.8f});
  EffectItem* item = nullptr;
  eng::ParticleSystem* rootParticles = nullptr;
  eng::ParticleSystem* subParticles = nullptr;
  eng::ParticleSystem* deepParticles = nullptr;
  eng::MeshRenderer* shellRenderer = nullptr;
};

TEST_F(EffectItemTest, ReadsTheCrowdColoursAndPlaysWhenSwitchedOn) {
  EXPECT_EQ(item->colorBlue, (eng::Color{0, 0, 1, 1}));
  EXPECT_EQ(item->colorRed, (eng::Color{1, 0, 0, 1}));
  EXPECT_TRUE(rootParticles->isPlaying());
}

TEST_F(EffectItemTest, TheStartColourReachesBothBurstsAndTheShellKeepsItsAlpha) {
  const eng::Color halfRed{1, 0, 0, 0.5f};
  item->SetStartColor(halfRed);
  EXPECT_EQ(rootParticles->startColor, halfRed);
  EXPECT_EQ(subParticles->startColor, halfRed);
  // Red, green and blue come from the new colour, but alpha stays at the shell's 0.8 instead of
  // taking the 0.5 passed in.
  EXPECT_EQ(shellRenderer->material()->color, (eng::Color{1, 0, 0, 0.8f}));
  EXPECT_EQ(shared->color, (eng::Color{0.2f, 0.3f, 0.4f, 0.8f}));  // other effects share it
  // This burst sits under the shell, two levels below the root, where the start colour does not
  // go.
  EXPECT_NE(deepParticles->startColor, halfRed);
}

TEST_F(EffectItemTest, TheAllColourReachesEveryBurstBelowTheRoot) {
  const eng::Color blue{0, 0, 1, 1};
  item->SetAllStartColor(blue);
  for (eng::ParticleSystem* p : {rootParticles, subParticles, deepParticles}) EXPECT_EQ(p->startColor, blue);
}

TEST_F(EffectItemTest, TheSubMaterialReplacesTheShellsMaterial) {
  eng::MaterialPtr other = NamedMaterial("other", {1, 1, 0, 1});
  item->SetSubMaterial(other);
  EXPECT_EQ(shellRenderer->sharedMaterial(), other);
  // Tinting after the swap must colour the shell's own copy and leave the replacement material
  // yellow.
  item->SetMaterialColor({0, 1, 0, 1}, &shellRenderer->object());
  EXPECT_EQ(shellRenderer->material()->color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(other->color, (eng::Color{1, 1, 0, 1}));
}

}  // namespace
