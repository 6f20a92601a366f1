/*
 * Shows a floating pop-up and follows its label colour, its height and its lifetime on game time.
 * The fixture rebuilds the three-level object for each test; a Show call sets the text and starts
 * the fade and the rise, and the tests then run the engine to points just before and after each
 * change. About 0.9 s after the call the pop-up removes itself, unless it has been switched off by
 * then.
 */
#include "game/presentation/text_effect.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace {

// Green at half opacity, unlike the red and blue a pop-up can take, so a label that keeps its
// authored colour is easy to tell.
constexpr eng::Color AUTHORED{0, 1, 0, 0.5f};

class TextEffectTest : public ::testing::Test {
 protected:
  // The pop-up as the content lays it out: root, rising child, label grandchild.
  void SetUp() override {
    eng::Scene& scene = engine.scene();
    eng::SceneObject* root = scene.CreateTemplate("Popup");
    effect = root->AddBehaviour<TextEffect>();
    riser = scene.CreateTemplate("Rise", root);
    label = scene.CreateTemplate("Label", riser)->AddBehaviour<eng::Text>();
    label->color = AUTHORED;
    scene.AddToScene(root);
    popup = root;
  }

  eng::Engine engine;
  TextEffect* effect = nullptr;
  eng::SceneObject* riser = nullptr;
  eng::Text* label = nullptr;
  eng::ObjectRef popup;
};

struct ShowCase {
  const char* what;
  void (*show)(TextEffect&, ColorType);
  ColorType colorType;
  const char* text;
  eng::Color shown;  // the colour once faded in
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.what; }

class TextEffectShowTest : public TextEffectTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(TextEffectShowTest, FadesInOverAFifthOfASecondFromTransparent) {
  const ShowCase& c = GetParam();
  c.show(*effect, c.colorType);
  EXPECT_EQ(label->text, c.text);
  // A value that is neither Red nor Blue keeps the authored green; its opacity is checked only
  // from the middle of the fade on.
  if (c.colorType == ColorType::Red || c.colorType == ColorType::Blue) {
    EXPECT_FLOAT_EQ(label->color.a, 0.f);
  }
  EXPECT_FLOAT_EQ(label->color.r, c.shown.r);
  EXPECT_FLOAT_EQ(label->color.g, c.shown.g);
  EXPECT_FLOAT_EQ(label->color.b, c.shown.b);
  engine.RunForGameSeconds(0.1);
  EXPECT_GT(label->color.a, 0.f);
  EXPECT_LT(label->color.a, 1.f);
  // 0.1 + 0.11 = 0.21 s, just past the 0.2 s fade.
  engine.RunForGameSeconds(0.11);
  EXPECT_EQ(label->color, c.shown);
}

// These wrappers give the three member calls one plain function type that a ShowCase can hold.
void AddOne(TextEffect& e, ColorType t) { e.ShowAddOne(t); }
void SubOne(TextEffect& e, ColorType t) { e.ShowSubOne(t); }
void Zero(TextEffect& e, ColorType t) { e.ShowZore(t); }

INSTANTIATE_TEST_SUITE_P(
    Labels, TextEffectShowTest,
    ::testing::Values(ShowCase{"gain", AddOne, ColorType::Red, "+1", {1, 0, 0, 1}},
                      ShowCase{"loss", SubOne, ColorType::Blue, "-1", {0, 0, 1, 1}},
                      ShowCase{"nothing", Zero, static_cast<ColorType>(0), "0", {0, 1, 0, 1}}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.what); });

TEST_F(TextEffectTest, RisesSteadilyToHeightOneThenGoesAfterAboutNineTenthsOfASecond) {
  effect->ShowAddOne(ColorType::Blue);
  engine.RunForGameSeconds(0.25);
  // The tolerance is a little over one frame's rise: at 2 units a second, 1/60 s adds about 0.033.
  EXPECT_NEAR(riser->localPosition().y, 0.5f, 0.04f);
  engine.RunForGameSeconds(0.27);
  EXPECT_FLOAT_EQ(riser->localPosition().y, 1.f);
  engine.RunForGameSeconds(0.33);  // 0.85 s
  EXPECT_TRUE(popup);
  engine.RunForGameSeconds(0.1);
  EXPECT_FALSE(popup);
}

TEST_F(TextEffectTest, TheLifetimeCountsGameTime) {
  eng::Time::SetTimeScale(0.5f);
  effect->ShowAddOne(ColorType::Red);
  engine.RunFrames(90);  // 1.5 s of real time, 0.75 s of game time
  EXPECT_TRUE(popup);
  engine.RunFrames(24);  // 0.95 s of game time
  EXPECT_FALSE(popup);
}

TEST_F(TextEffectTest, APopUpSwitchedOffWhenItsTimeComesStays) {
  effect->ShowSubOne(ColorType::Red);
  engine.RunForGameSeconds(0.6);
  // Off from 0.6 s, before the usual end near 0.9 s, and still there at 1.6 s.
  popup->SetActive(false);
  engine.RunForGameSeconds(1.0);
  EXPECT_TRUE(popup);
}

}  // namespace
