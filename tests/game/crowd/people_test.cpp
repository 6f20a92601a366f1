/*
 * Checks which material a person's body wears: the authored one, one of its own pair, the
 * catalogue's, or a private instance. The fixture puts a red and blue catalogue into the scene and
 * builds people whose renderer sits on a child. Each test makes people, drives them through their
 * public calls and reads the outcome back, mostly from the renderer that Body finds. The sources
 * differ in name and colour, so a wrong choice shows in the comparison.
 */
#include "game/crowd/people.h"

#include <gtest/gtest.h>

#include "game/crowd/people_item.h"
#include "game/presentation/material_source.h"
#include "platform/core/engine.h"

namespace {

eng::MaterialPtr MakeMaterial(const char* name, eng::Color color) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  return m;
}

// A person whose body renderer sits on a child, as on the rigged models.
struct PeopleColour : ::testing::Test {
  eng::Engine engine;
  eng::MaterialPtr authored = MakeMaterial("authored", {1, 1, 1, 1});
  eng::MaterialPtr blueBody = MakeMaterial("body blue", {0, 0, 1, 1});
  eng::MaterialPtr redBody = MakeMaterial("body red", {1, 0, 0, 1});
  eng::MaterialPtr catalogueBlue = MakeMaterial("blue", {0, 0, 0.8f, 1});
  eng::MaterialPtr catalogueRed = MakeMaterial("red", {0.8f, 0, 0, 1});

  PeopleColour() {
    auto* source = engine.scene().CreateObject("Materials")->AddBehaviour<MaterialSource>();
    source->materialItems = {{"red", catalogueRed}, {"blue", catalogueBlue}};
  }

  PeopleItem* MakePerson(ColorState state, std::vector<eng::MaterialPtr> materials) {
    eng::SceneObject* root = engine.scene().CreateTemplate("Person");
    eng::SceneObject* body = engine.scene().CreateTemplate("Body", root);
    body->AddBehaviour<eng::SkinnedMeshRenderer>()->SetSharedMaterial(authored);
    auto* person = root->AddBehaviour<PeopleItem>();
    // State and materials must be filled in before AddToScene, because the body's first material
    // is chosen from them as the object enters the scene. Set afterwards, they would come too late
    // for that choice.
    person->curColorState = state;
    person->materials = std::move(materials);
    engine.scene().AddToScene(root);
    return person;
  }

  static eng::SkinnedMeshRenderer* Body(People* p) {
    return p->object().Find("Body")->GetBehaviour<eng::SkinnedMeshRenderer>();
  }
};

TEST_F(PeopleColour, CreationWearsTheMaterialOfItsColourOnlyWithExactlyTwo) {
  struct Case {
    ColorState state;
    size_t materialCount;
    const char* expected;
  };
  const Case cases[] = {
      {ColorState::Red, 2, "body red"},    {ColorState::Blue, 2, "body blue"},
      {ColorState::Red, 1, "authored"},    {ColorState::Blue, 1, "authored"},
      {ColorState::Red, 3, "authored"},    {ColorState::Blue, 0, "authored"},
  };
  for (const Case& c : cases) {
    std::vector<eng::MaterialPtr> all{blueBody, redBody, MakeMaterial("extra", {})};
    // The list is cut from its end, so blue stays at index 0 and red at index 1: a count of 1
    // leaves blue alone, 0 leaves nothing, and 3 keeps the extra one too.
    all.resize(c.materialCount);
    PeopleItem* person = MakePerson(c.state, all);
    EXPECT_EQ(Body(person)->sharedMaterial()->name, c.expected)
        << "state " << static_cast<int>(c.state) << ", " << c.materialCount << " materials";
  }
}

TEST_F(PeopleColour, TheBodyRendererOnAChildIsFoundAndRemembered) {
  PeopleItem* person = MakePerson(ColorState::Red, {});
  EXPECT_EQ(person->skinnedMeshRenderer.Get(), Body(person));
}

TEST_F(PeopleColour, SetCurColorStateWearsTheCatalogueMaterialOverItsOwnPair) {
  PeopleItem* person = MakePerson(ColorState::Red, {blueBody, redBody});
  person->SetCurColorState(ColorState::Blue);
  EXPECT_EQ(person->GetCurColorState(), ColorState::Blue);
  EXPECT_EQ(Body(person)->sharedMaterial(), catalogueBlue);
  person->SetCurColorState(ColorState::Red);
  EXPECT_EQ(Body(person)->sharedMaterial(), catalogueRed);
}

TEST_F(PeopleColour, AnUnknownStateIsStoredButLeavesTheBodyAlone) {
  PeopleItem* person = MakePerson(ColorState::Red, {blueBody, redBody});
  // No material goes with 7, so the body keeps the red one of its own pair that it received at
  // creation.
  person->SetCurColorState(static_cast<ColorState>(7));
  EXPECT_EQ(static_cast<int>(person->GetCurColorState()), 7);
  EXPECT_EQ(Body(person)->sharedMaterial(), redBody);
}

TEST_F(PeopleColour, ChangesThroughGetCurMaterialStayOnOneCharacter) {
  PeopleItem* first = MakePerson(ColorState::Red, {blueBody, redBody});
  PeopleItem* second = MakePerson(ColorState::Red, {blueBody, redBody});
  // The first call gives this person an instance of its own. The edits below land on that
  // instance, while redBody remains the starting look of both people.
  eng::MaterialPtr own = first->GetCurMaterial();
  ASSERT_NE(own, nullptr);
  own->EnableKeyword("_EMISSION");
  own->color = {0, 1, 0, 1};
  EXPECT_EQ(first->GetCurMaterial(), own) << "the instance is made once";
  EXPECT_FALSE(redBody->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(redBody->color, (eng::Color{1, 0, 0, 1}));
  EXPECT_FALSE(second->GetCurMaterial()->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(second->GetCurMaterial()->color, (eng::Color{1, 0, 0, 1}));
}

}  // namespace
