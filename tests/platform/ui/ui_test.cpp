// The pointer test decides whether a tap starts the round or steers the
// rider, and whether a page button fires, so it must agree with where the
// elements are drawn on phones of any size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/tween.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace {

using eng::Vec2;

// Checks on the pointer test, the canvas scale, button clicks and a colour tween, run against a
// real engine and scene. The Ui fixture owns one canvas; tests hang elements under it, then ask
// the canvas directly what lies at a pixel. ButtonTest adds a button and goes through the input
// module instead, where pointer events take effect when the engine steps. The screen size lives in
// the shared InputModule, outside the fixture, so SetUp puts it back to 750 x 1334 before each
// test.
class Ui : public ::testing::Test {
 protected:
  void SetUp() override { Screen(750, 1334); }
  static void Screen(int w, int h) { eng::InputModule::Get().SetScreenSize(w, h); }

  // Anchors are fractions of the parent, and sizeDelta is added to the span between them. Equal
  // anchors therefore make sizeDelta the whole size, while anchors 0 to 1 with a zero sizeDelta
  // fill the parent.
  eng::Image* Element(const char* name, eng::SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                      Vec2 position, Vec2 size) {
    eng::SceneObject* o = scene.CreateObject(name, parent);
    auto* r = o->AddBehaviour<eng::UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o->AddBehaviour<eng::Image>();
  }

  // Keeps the order Raycast reports, topmost first, so comparing names also checks which element
  // is in front.
  std::vector<std::string> HitNames(Vec2 at) {
    std::vector<eng::Graphic*> hits;
    canvas->Raycast(at, hits);
    std::vector<std::string> names;
    for (auto* g : hits) names.push_back(g->object().name());
    return names;
  }

  // Declaration order matters: each of these members is initialised from one above it.
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* root = scene.CreateObject("Canvas");
  eng::Canvas* canvas = root->AddBehaviour<eng::Canvas>();
};

using Names = std::vector<std::string>;

TEST_F(Ui, ScaleFactorBlendsWidthAndHeightOnALogScale) {
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  // At 1500 x 1334 the width ratio is 2 and the height ratio 1. Match 0 takes the width, 1 the
  // height, and 0.5 gives 2^0.5 = 1.414, where a plain average would give 1.5.
  const Case cases[] = {
      {750, 1334, 0.5f, 1.f},   {1500, 2668, 0.5f, 2.f},  {1500, 1334, 0.f, 2.f},
      {1500, 1334, 1.f, 1.f},   {1500, 1334, 0.5f, std::sqrt(2.f)},
  };
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
  }
}

TEST_F(Ui, RaycastFollowsAnchorsOnEveryScreenSize) {
  // A corner button 100 units square, 20 units in from the top right; a panel
  // inset 50 units on every side, with a small badge at its bottom left.
  Element("Corner", root, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
  eng::Image* panel = Element("Panel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
  // The panel starts at (50, 50), so the badge covers 60 to 110 on both axes: (80, 80) hits both
  // and (40, 40) neither. At double size it covers 120 to 220, which leaves (250, 250) to the
  // panel alone.
  Element("Badge", &panel->object(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});

  struct Case {
    int w, h;
    Vec2 at;
    Names hits;
  };
  const Case cases[] = {
      // Reference screen, one pixel per unit.
      {750, 1334, {720, 1300}, {"Corner"}},
      {750, 1334, {740, 1324}, {}},
      {750, 1334, {80, 80}, {"Badge", "Panel"}},
      {750, 1334, {40, 40}, {}},
      // Twice the reference: everything doubles.
      {1500, 2668, {1440, 2600}, {"Corner"}},
      {1500, 2668, {1470, 2640}, {}},
      {1500, 2668, {150, 150}, {"Badge", "Panel"}},
      {1500, 2668, {90, 90}, {}},
      {1500, 2668, {250, 250}, {"Panel"}},
  };
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    // No engine step comes between the resize and the raycast, so the layout has to follow the new
    // size at once.
    EXPECT_EQ(HitNames(c.at), c.hits) << c.w << "x" << c.h << " at " << c.at.x << "," << c.at.y;
  }
}

TEST_F(Ui, RaycastSkipsWhatCannotBeHit) {
  Element("Back", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Element("Hidden", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->object().SetActive(false);
  Element("Off", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->SetEnabled(false);
  Element("Label", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->raycastTarget = false;
  // A nested canvas answers for its own elements, so the outer canvas must leave them out.
  eng::SceneObject* inner = scene.CreateObject("Inner", root);
  inner->AddBehaviour<eng::Canvas>();
  Element("OtherCanvas", inner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  EXPECT_EQ(HitNames({375, 667}), Names{"Back"});
  canvas->SetEnabled(false);
  EXPECT_EQ(HitNames({375, 667}), Names{});
}

// ---- Buttons ---------------------------------------------------------------------------

class ButtonTest : public Ui {
 protected:
  void SetUp() override {
    Ui::SetUp();
    eng::Image* img = Element("Button", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    button = img->object().AddBehaviour<eng::Button>();
    button->onClick.AddListener([this] { ++clicks; });
    // The label is a child graphic: pressing it presses the button.
    Element("Label", &img->object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  }
  // The step after each event puts the press and the release in separate frames.
  void Press(Vec2 down, Vec2 up) {
    auto& input = eng::InputModule::Get();
    input.PointerDown(0, down.x, down.y);
    engine.Step(1.f / 60);
    input.PointerUp(0, up.x, up.y);
    engine.Step(1.f / 60);
  }
  eng::Button* button = nullptr;
  int clicks = 0;
};

// The button is 200 x 100 about the screen's centre, so it spans y 617 to 717 and 300 falls below
// it.
const Vec2 ON_BUTTON{375, 667};
const Vec2 OFF_BUTTON{375, 300};

TEST_F(ButtonTest, AClickNeedsThePressAndTheReleaseOverTheButton) {
  struct Case {
    const char* what;
    Vec2 down, up;
    int clicks;
  };
  const Case cases[] = {
      {"press and release over it", ON_BUTTON, ON_BUTTON, 1},
      {"release elsewhere", ON_BUTTON, OFF_BUTTON, 0},
      {"press elsewhere", OFF_BUTTON, ON_BUTTON, 0},
  };
  for (const Case& c : cases) {
    // The cases share one button and counter, so each starts again from zero.
    clicks = 0;
    Press(c.down, c.up);
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

TEST_F(ButtonTest, ATapWithinOneFrameClicks) {
  auto& input = eng::InputModule::Get();
  input.PointerDown(0, ON_BUTTON.x, ON_BUTTON.y);
  input.PointerUp(0, ON_BUTTON.x, ON_BUTTON.y);
  // Both events wait for this single step; input that kept only the latest pointer state would
  // lose the tap.
  engine.Step(1.f / 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ANonInteractableOrCoveredButtonDoesNotClick) {
  button->interactable = false;
  Press(ON_BUTTON, ON_BUTTON);
  EXPECT_EQ(clicks, 0);

  // Switched back on so that only the cover, created later and so drawn above, can stop the second
  // press.
  button->interactable = true;
  Element("Cover", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Press(ON_BUTTON, ON_BUTTON);
  EXPECT_EQ(clicks, 0) << "an element drawn over the button takes the press";
}

TEST_F(ButtonTest, AClonedButtonStartsWithoutTheOriginalsHandlers) {
  eng::SceneObject* copy = scene.Clone(button->object(), root);
  // Click is called directly, so where the copy lies plays no part in the result.
  copy->GetBehaviour<eng::Button>()->Click();
  EXPECT_EQ(clicks, 0);
  button->Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, TweenColorReachesItsTarget) {
  eng::Image* img = Element("Fade", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  img->color = {1, 1, 1, 0};
  eng::TweenColor(img, {1, 0, 0, 1}, 0.2f);
  engine.RunForGameSeconds(0.1);
  EXPECT_GT(img->color.a, 0.f);
  EXPECT_LT(img->color.a, 1.f);
  // This makes 0.25 seconds in all, past the tween's 0.2, so the colour must equal the target
  // exactly, not merely come near it.
  engine.RunForGameSeconds(0.15);
  EXPECT_EQ(img->color, (eng::Color{1, 0, 0, 1}));
}

}  // namespace
