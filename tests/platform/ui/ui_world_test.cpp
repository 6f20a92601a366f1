// What the interface hands the render world to draw: every canvas's images,
// texts and flat bursts as screen-pixel quads, and the world canvases and
// texts placed where the camera sees them. Runs without a GL context (the
// font is baked by the GLES backend, so these run where it is built).
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/font.h"
#include "platform/render/render_world.h"
#include "platform/render/ui_batches.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_world.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using eng::UiQuad;
using eng::UiShape;

class InterfaceDrawing : public testing::Test {
 protected:
  void SetUp() override {
    eng::InputModule::Get().SetScreenSize(750, 1334);
    canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddBehaviour<eng::Canvas>();
    camera = scene.CreateObject("Camera")->AddBehaviour<eng::Camera>();
  }
  eng::Image* AddImage(eng::SceneObject* parent, Vec2 position, Vec2 size, Color c, const char* shape = "rect") {
    auto* o = scene.CreateObject("Image", parent);
    auto* r = o->AddBehaviour<eng::UIRect>();
    r->anchoredPosition = position;
    r->sizeDelta = size;
    auto* image = o->AddBehaviour<eng::Image>();
    image->sprite = std::make_shared<eng::Sprite>();
    image->sprite->shape = shape;
    image->color = c;
    return image;
  }
  // One frame of the interface as the render world hands it to a backend.
  const std::vector<UiQuad>& Draw(eng::UiBatches& into) {
    into.Clear();
    world.DrawInterface(camera, SCREEN, into);
    return into.quads();
  }
  const std::vector<UiQuad>& Collect() { return Draw(ui); }

  static constexpr Vec2 SCREEN{750, 1334};

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  eng::SceneObject* canvasObject = nullptr;
  eng::Camera* camera = nullptr;
  eng::UiBatches ui{nullptr};
};

TEST_F(InterfaceDrawing, AnImageIsItsScreenRectangleInSpriteTimesImageColour) {
  auto* image = AddImage(canvasObject, {100, 0}, {200, 100}, {1, 0.5f, 1, 1});
  image->sprite->color = {0.5f, 1, 1, 0.5f};
  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].center[0], 375 + 100);
  EXPECT_FLOAT_EQ(quads[0].center[1], 667);
  EXPECT_FLOAT_EQ(quads[0].half[0], 100);
  EXPECT_FLOAT_EQ(quads[0].half[1], 50);
  EXPECT_FLOAT_EQ(quads[0].color[0], 0.5f);
  EXPECT_FLOAT_EQ(quads[0].color[1], 0.5f);
  EXPECT_FLOAT_EQ(quads[0].color[3], 0.5f);
  EXPECT_GT(quads[0].clipX, 1e6f);

  image->fillAmount = 0.25f;
  EXPECT_FLOAT_EQ(Collect()[0].clipX, 375 + 100 - 100 + 50);
  image->fillAmount = 0;
  EXPECT_TRUE(Collect().empty());
  image->fillAmount = 1;
  image->sprite->color.a = 0;  // a "clear" picture only catches taps
  EXPECT_TRUE(Collect().empty());
}

// A frame is laid out at the size the backend draws, whatever the input's
// screen says (an offscreen capture, a window's framebuffer), and without
// the interface world the render world hands a backend nothing.
TEST_F(InterfaceDrawing, TheInterfaceIsLaidOutAtTheSizeOfTheFrameDrawn) {
  AddImage(canvasObject, {100, 0}, {200, 100}, {1, 1, 1, 1});
  world.DrawInterface(camera, {1500, 2668}, ui);  // twice the input's 750 x 1334
  ASSERT_EQ(ui.quads().size(), 1u);
  EXPECT_FLOAT_EQ(ui.quads()[0].center[0], 750 + 200);
  EXPECT_FLOAT_EQ(ui.quads()[0].center[1], 1334);
  EXPECT_FLOAT_EQ(ui.quads()[0].half[0], 200);

  eng::Engine bare;  // no canvas or text was ever switched on there
  eng::UiBatches none{nullptr};
  eng::RenderWorld::Of(bare.scene()).DrawInterface(nullptr, SCREEN, none);
  EXPECT_TRUE(none.quads().empty());
  EXPECT_FALSE(eng::RenderWorld::Of(bare.scene()).InterfaceHolds(*bare.scene().CreateObject("x")));
  EXPECT_TRUE(world.InterfaceHolds(*scene.CreateObject("Badge", canvasObject)));
  engine.MakeCurrent();
}

TEST_F(InterfaceDrawing, ShapesAndIconsByTheSpritesShape) {
  struct Case {
    const char* shape;
    size_t quads;
    UiShape first;
    bool slashed;
  };
  const Case cases[] = {
      {"rect", 1, UiShape::Rect, false},          {"round", 1, UiShape::Round, false},
      {"icon:sound", 4, UiShape::Rect, false},    {"icon:sound-off", 3, UiShape::Rect, true},
      {"icon:vibrate", 5, UiShape::RoundOutline, false}, {"icon:vibrate-off", 6, UiShape::RoundOutline, true},
      {"icon:person", 6, UiShape::Round, false},         {"icon:unknown", 1, UiShape::Round, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto* image = AddImage(canvasObject, {0, 0}, {80, 80}, {1, 1, 1, 1}, c.shape);
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), c.quads);
    EXPECT_EQ(static_cast<UiShape>(quads[0].kind), c.first);
    EXPECT_EQ(quads.back().angle != 0, c.slashed);
    for (const UiQuad& q : quads) {  // every piece stays inside the picture
      EXPECT_LE(std::fabs(q.center[0] - 375) + q.half[0], 41);
      EXPECT_LE(std::fabs(q.center[1] - 667) + q.half[1], 41);
    }
    scene.Destroy(&image->object());
    engine.RunFrames(1);
  }
}

TEST_F(InterfaceDrawing, FlatBurstsDrawTheirShapesSizedInCanvasUnits) {
  struct Case {
    eng::ParticleShape shape;
    UiShape drawn;
  };
  const Case cases[] = {{eng::ParticleShape::Soft, UiShape::Soft},   {eng::ParticleShape::Disc, UiShape::Round},
                        {eng::ParticleShape::Star, UiShape::Star},   {eng::ParticleShape::Paper, UiShape::Rect},
                        {eng::ParticleShape::Rays, UiShape::Rays}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    auto* o = scene.CreateObject("Effect", canvasObject);
    auto* ps = o->AddBehaviour<eng::ParticleSystem>();
    ps->burstCount = 1;
    ps->look.shape = c.shape;
    ps->look.emitter = eng::ParticleEmitter::Still;
    ps->look.startSize = ps->look.endSize = 2;  // 200 canvas units
    ps->look.sizeJitter = 0;
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(static_cast<UiShape>(quads[0].kind), c.drawn);
    EXPECT_NEAR(quads[0].half[1], c.shape == eng::ParticleShape::Paper ? 60 : 100, 1) << "a 750 x 1334 screen: 1 pixel a unit";
    EXPECT_NEAR(quads[0].center[1], 667, 0.5f);
    scene.Destroy(o);
    engine.RunFrames(1);
  }
}

TEST_F(InterfaceDrawing, CanvasesDrawBySortingOrderAndSkipSwitchedOffElements) {
  auto* top = scene.CreateObject("Top");
  top->AddBehaviour<eng::Canvas>()->sortingOrder = 5;
  AddImage(top, {0, 0}, {10, 10}, {0, 1, 0, 1});
  AddImage(canvasObject, {0, 0}, {10, 10}, {1, 0, 0, 1});
  AddImage(canvasObject, {0, 0}, {10, 10}, {0, 0, 1, 1})->object().SetActive(false);
  AddImage(canvasObject, {0, 0}, {10, 10}, {0, 0, 1, 1})->SetEnabled(false);
  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].color[0], 1);  // order 0 first
  EXPECT_EQ(quads[1].color[1], 1);
}

TEST_F(InterfaceDrawing, ACanvasOnASceneObjectStandsWhereTheCameraSeesIt) {
  auto* boss = scene.CreateObject("Boss");
  boss->SetPosition({0, 0, 10});
  auto* bar = scene.CreateObject("HpBar", boss);
  bar->AddBehaviour<eng::Canvas>()->referenceResolution = {200, 30};
  auto* rect = bar->AddBehaviour<eng::UIRect>();
  rect->sizeDelta = {200, 24};
  auto* fill = AddImage(bar, {0, 0}, {0, 0}, {1, 0, 0, 1});
  auto* fillRect = fill->object().GetBehaviour<eng::UIRect>();
  fillRect->anchorMin = {0, 0};
  fillRect->anchorMax = {1, 1};
  fill->fillAmount = 0.5f;

  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].center[0], 375, 0.5f);  // straight ahead
  EXPECT_NEAR(quads[0].center[1], 667, 0.5f);
  // 200 canvas units are 3 world units; at depth 10 with a 60 degree view
  // the screen's 1334 pixels span 2 tan 30 * 10 = 11.5 units.
  float expectedHalf = 1334 / (2 * std::tan(0.5236f) * 10) * 200 * eng::UiWorld::WORLD_UNITS_PER_CANVAS_UNIT / 2;
  EXPECT_NEAR(quads[0].half[0], expectedHalf, 0.5f);
  EXPECT_NEAR(quads[0].clipX, 375, 0.5f);

  boss->SetPosition({0, 0, -10});  // behind the camera
  EXPECT_TRUE(Collect().empty());
}

// A badge that the screen's edge would cut is pulled inside, whole, a margin
// from the edge; one whose object is well past the edge slides off with it;
// one well inside, or one that does not ask to keep on screen, stands where
// the camera sees it.
TEST_F(InterfaceDrawing, ACanvasThatKeepsOnScreenStaysWholeInsideTheEdges) {
  auto* crowd = scene.CreateObject("Crowd");
  auto* badge = scene.CreateObject("Badge", crowd);
  auto* canvas = badge->AddBehaviour<eng::Canvas>();
  canvas->referenceResolution = {64, 40};
  badge->AddBehaviour<eng::UIRect>()->sizeDelta = {64, 40};
  auto* face = AddImage(badge, {0, 0}, {0, 0}, {1, 0, 0, 1});
  face->object().GetBehaviour<eng::UIRect>()->anchorMin = {0, 0};
  face->object().GetBehaviour<eng::UIRect>()->anchorMax = {1, 1};
  // At depth 10 the screen's 1334 pixels span 11.5 units: 115.5 pixels a
  // unit, so the 0.96 x 0.6 unit badge is 111 x 69 pixels, the margin 15.
  const float ppu = 1334 / (2 * 0.57735f * 10), half[2] = {111 / 2.f, 69 / 2.f}, margin = 0.02f * 750;
  struct Case {
    const char* where;
    Vec3 position;
    bool keep;
    float x, y;  // the badge's centre on the screen
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 10}, true, 375, 667},
      {"half off the left edge", {-3.25f, 0, 10}, true, margin + half[0], 667},
      {"just past the right edge", {3.4f, 0, 10}, true, 750 - margin - half[0], 667},
      {"below the bottom, half off the left", {-3.25f, -6, 10}, true, margin + half[0], margin + half[1]},
      {"a little over the top", {0, 6, 10}, true, 375, 1334 - margin - half[1]},
      {"far off the right edge: off with it", {10, 0, 10}, true, 375 + 10 * ppu - 2 * half[0] - margin, 667},
      {"half off the left edge, not kept", {-3.25f, 0, 10}, false, 375 - 3.25f * ppu, 667},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    crowd->SetPosition(c.position);
    canvas->keepOnScreen = c.keep;
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].center[0], c.x, 1);
    EXPECT_NEAR(quads[0].center[1], c.y, 1);
    EXPECT_NEAR(quads[0].half[0], half[0], 1) << "the badge keeps its size";
    Vec2 min, max;
    float depth = 0;
    ASSERT_TRUE(eng::UiWorld::WorldCanvasRect(*canvas, *camera, SCREEN, min, max, depth));
    EXPECT_NEAR((min.x + max.x) / 2, quads[0].center[0], 0.01f) << "the rectangle is where it is drawn";
    EXPECT_NEAR(depth, 10, 0.01f);
  }
  crowd->SetPosition({0, 0, -10});  // behind the camera: never pulled onto the screen
  canvas->keepOnScreen = true;
  EXPECT_TRUE(Collect().empty());
}

TEST_F(InterfaceDrawing, WhatIsDrawnOverTheWorldKeepsUnderTheTopBand) {
  auto* boss = scene.CreateObject("Boss");
  auto* bar = scene.CreateObject("HpBar", boss);
  bar->AddBehaviour<eng::Canvas>()->referenceResolution = {200, 30};
  bar->AddBehaviour<eng::UIRect>()->sizeDelta = {200, 24};
  // At depth 10: 115.5 pixels a unit, so the 0.36 units high bar is 41.6 pixels.
  const float ppu = 1334 / (2 * 0.57735f * 10), height = 24 * 0.015f * ppu, band = 150;
  world.settings.overlayTopInset = band;
  struct Case {
    const char* where;
    float y;       // the bar's height in the world
    float bottom;  // its lower edge on the screen
  };
  const Case cases[] = {
      {"under the band", 3, 667 + 3 * ppu - height / 2},
      {"its top in the band", 4.9f, 1334 - band - height},
      {"its bottom in the band", 5.5f, 1334 - band - height},
      {"wholly over the screen", 6.5f, 667 + 6.5f * ppu - height / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    boss->SetPosition({0, c.y, 10});
    Vec2 min, max;
    float depth = 0;
    ASSERT_TRUE(eng::UiWorld::WorldCanvasRect(*bar->GetBehaviour<eng::Canvas>(), *camera, SCREEN, min, max, depth));
    EXPECT_NEAR(min.y, c.bottom, 0.5f);
    EXPECT_NEAR(max.y - min.y, height, 0.5f) << "whole";
  }
  // A floating text, the same way: its middle moves down until its top clears the band.
  auto* label = scene.CreateObject("Label");
  label->SetPosition({0, 5.2f, 10});
  auto* t = label->AddBehaviour<eng::Text>();
  t->fontSize = 40;
  Vec2 middle;
  float size = 0;
  ASSERT_TRUE(eng::UiWorld::WorldTextPlace(*t, *camera, SCREEN, middle, size));
  EXPECT_NEAR(size, 0.4f * ppu, 0.5f);
  EXPECT_NEAR(middle.y + size / 2, 1334 - band, 0.5f);
  world.settings.overlayTopInset = 0;
  ASSERT_TRUE(eng::UiWorld::WorldTextPlace(*t, *camera, SCREEN, middle, size));
  EXPECT_NEAR(middle.y, 667 + 5.2f * ppu, 0.5f) << "no band: where the camera sees it";
}

class InterfaceText : public InterfaceDrawing {
 protected:
  void SetUp() override {
    InterfaceDrawing::SetUp();
    std::string error;
    if (!font.Load(eng::DefaultFontPath(), error)) GTEST_SKIP() << error;
  }
  eng::Text* AddText(const char* s, Vec2 size) {
    auto* o = scene.CreateObject("Label", canvasObject);
    o->AddBehaviour<eng::UIRect>()->sizeDelta = size;
    auto* t = o->AddBehaviour<eng::Text>();
    t->text = s;
    t->fontSize = 40;
    return t;
  }
  // Distinct glyph centres' rows, lowest first (letters of one line share a baseline, not a centre).
  int Letters(const std::vector<UiQuad>& quads) const {
    return static_cast<int>(std::count_if(quads.begin(), quads.end(), [](const UiQuad& q) { return q.color[3] == 1; }));
  }
  eng::Font font;
  eng::UiBatches text{&font};
};

TEST_F(InterfaceText, EveryLetterGetsAShadowAndSpacesTakeRoomButNoQuad) {
  AddText("LEVLE 1", {400, 70});
  Draw(text);
  const auto& quads = text.quads();
  EXPECT_EQ(Letters(quads), 6);
  EXPECT_EQ(quads.size(), 12u);
  float left = 1e9f, right = -1e9f;
  for (const UiQuad& q : quads)
    if (q.color[3] == 1) {
      left = std::min(left, q.center[0] - q.half[0]);
      right = std::max(right, q.center[0] + q.half[0]);
    }
  EXPECT_NEAR((left + right) / 2, 375, 4);  // centred across its rectangle
}

TEST_F(InterfaceText, TextSitsAtTheLeftTheMiddleOrTheRightOfItsRectangle) {
  auto* t = AddText("22", {300, 70});
  struct Case {
    eng::TextAlignment alignment;
    float edge;  // where the letters start (left) or end (right) or centre
  };
  const Case cases[] = {{eng::TextAlignment::Left, 375 - 150},
                        {eng::TextAlignment::Center, 375},
                        {eng::TextAlignment::Right, 375 + 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    t->alignment = c.alignment;
    Draw(text);
    float left = 1e9f, right = -1e9f;
    for (const UiQuad& q : text.quads())
      if (q.color[3] == 1) {
        left = std::min(left, q.center[0] - q.half[0]);
        right = std::max(right, q.center[0] + q.half[0]);
      }
    float at = c.alignment == eng::TextAlignment::Left ? left
               : c.alignment == eng::TextAlignment::Right ? right
                                                           : (left + right) / 2;
    EXPECT_NEAR(at, c.edge, 5);
  }
}

TEST_F(InterfaceText, LongTextWrapsAtSpacesInsideItsRectangle) {
  AddText("DRAG TO STEER - TAP TO START", {250, 200});
  Draw(text);
  float lowest = 1e9f, highest = -1e9f, left = 1e9f, right = -1e9f;
  for (const UiQuad& q : text.quads())
    if (q.color[3] == 1) {
      lowest = std::min(lowest, q.center[1]);
      highest = std::max(highest, q.center[1]);
      left = std::min(left, q.center[0] - q.half[0]);
      right = std::max(right, q.center[0] + q.half[0]);
    }
  EXPECT_GT(highest - lowest, 60);  // more than one line
  EXPECT_GE(left, 375 - 125 - 1);
  EXPECT_LE(right, 375 + 125 + 1);
}

TEST_F(InterfaceText, TextWithNoCanvasFloatsWhereItsObjectIs) {
  auto* popup = scene.CreateObject("Popup");
  popup->SetPosition({0, 0, 8});
  auto* t = popup->AddBehaviour<eng::Text>();
  t->text = "+1";
  t->fontSize = 64;
  Draw(text);
  ASSERT_EQ(Letters(text.quads()), 2);
  float x = 0;
  for (const UiQuad& q : text.quads())
    if (q.color[3] == 1) x += q.center[0] / 2;
  EXPECT_NEAR(x, 375, 15);

  t->color.a = 0;  // faded out
  Draw(text);
  EXPECT_TRUE(text.quads().empty());
}

}  // namespace

#endif  // TWOTONE_HAS_GLES
