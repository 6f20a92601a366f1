// The GLES3 renderer drawing small scenes offscreen. Skips where this
// machine has no surfaceless EGL.
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <cstdio>
#include <filesystem>
#include <memory>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/engine.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"
#include "tests/platform/render/gles/gles_driver.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Draws small scenes into a 64 by 96 offscreen picture and checks single pixels of what is read
// back. One renderer is opened for the whole suite, while each case gets a new engine and scene
// with a known sky and no fog. A case builds its scene with the Add helpers, calls Render, and
// then looks at pixels through At, which reads the picture kept by the latest Render. Without
// GLES3 support in the build, one skipped test takes the suite's place.
struct Rgb {
  int r, g, b;
};

eng::MaterialPtr MaterialOf(Color c, const char* shader = "lit") {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  m->shader = shader;
  return m;
}

// The static members outlive a case and the engine does not. A setting changed on the renderer
// itself therefore carries over into the next case unless it is put back.
class GlesRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    DriverStartUp driver;
    _offscreen = std::make_unique<eng::gles::OffscreenRenderer>();
    if (_offscreen->Open(_why)) return;
    // A context that would not start the renderer is a fault of ours, not of the machine.
    _rendererBroken = _offscreen->hasContext();
    // Must come after hasContext has been read from the object. The null pointer left here is what
    // SetUp later takes as the sign to skip.
    _offscreen.reset();
  }
  static void TearDownTestSuite() { _offscreen.reset(); }

  void SetUp() override {
    // Asked first, because _offscreen is null after either kind of failed start and the next line
    // alone would turn a broken renderer into a skip.
    if (_rendererBroken) FAIL() << "renderer did not start: " << _why;
    if (!_offscreen) GTEST_SKIP() << "no offscreen GLES3 here: " << _why;
    _engine = std::make_unique<eng::Engine>();
    _engine->AddModule<eng::InputModule>()->SetScreenSize(WIDTH, HEIGHT);
    // A fixed sky colour, with fog off, lets ExpectSky compare background pixels with plain
    // numbers.
    Look().skybox = MaterialOf(SKY, "sky");
    Look().fog = false;
  }
  void TearDown() override { _engine.reset(); }

  eng::RenderWorld& World() { return eng::RenderWorld::Of(scene()); }
  eng::RenderSettings& Look() { return World().settings; }

  eng::SceneObject* AddCamera() {
    auto* cam = scene().CreateObject("Camera");
    // Camera::main() goes by this tag. The camera is left unturned and looks along +z, which is
    // why the cases put their meshes at positive z.
    cam->SetTag("MainCamera");
    cam->AddBehaviour<eng::Camera>();
    return cam;
  }
  eng::SceneObject* AddMesh(const char* mesh, Vec3 at, Color c, const char* shader = "lit") {
    auto* o = scene().CreateObject(mesh);
    o->SetPosition(at);
    auto* r = o->AddBehaviour<eng::MeshRenderer>();
    r->SetMesh(mesh);
    r->SetSharedMaterial(MaterialOf(c, shader));
    return o;
  }
  // A canvas whose units are pixels of the test's screen.
  eng::SceneObject* AddCanvas() {
    auto* o = scene().CreateObject("Canvas");
    o->AddBehaviour<eng::Canvas>()->referenceResolution = {WIDTH, HEIGHT};
    return o;
  }
  // An element of `size` pixels whose bottom-left corner is at `corner`.
  eng::SceneObject* AddElement(eng::SceneObject* canvas, Vec2 corner, Vec2 size) {
    auto* o = scene().CreateObject("Element", canvas);
    auto* rect = o->AddBehaviour<eng::UIRect>();
    // With both anchors and the pivot at the canvas's bottom-left, anchoredPosition is the
    // element's own corner and sizeDelta its whole size.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = corner;
    rect->sizeDelta = size;
    return o;
  }
  eng::Image* AddImage(eng::SceneObject* canvas, Vec2 corner, Vec2 size, Color c, const char* shape = "rect") {
    auto* image = AddElement(canvas, corner, size)->AddBehaviour<eng::Image>();
    image->sprite = std::make_shared<eng::Sprite>();
    image->sprite->shape = shape;
    image->color = c;
    return image;
  }

  void Render() {
    // One engine frame runs before the draw, so changes a case has just made, such as a destroyed
    // image, have taken effect in the picture.
    _engine->RunFrames(1);
    ASSERT_TRUE(_offscreen->RenderFrame(World(), WIDTH, HEIGHT));
    // Keeps the address of the renderer's pixels, not a copy. Values to be compared across two
    // renders have to be taken out with At before the second one.
    _pixels = &_offscreen->ReadPixels();
  }
  // x right, y up from the bottom-left corner, as the screen counts.
  Rgb At(int x, int y) const {
    // Four bytes a pixel, bottom row first: At(56, 8) starts at byte (8 * 64 + 56) * 4 = 2272. The
    // fourth byte, alpha, is left out.
    const uint8_t* p = _pixels->data() + (static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
  }
  eng::Scene& scene() { return _engine->scene(); }

  static constexpr int WIDTH = 64;
  static constexpr int HEIGHT = 96;
  static constexpr Color SKY{0.2f, 0.4f, 0.9f, 1};
  static inline std::unique_ptr<eng::gles::OffscreenRenderer> _offscreen;
  static inline std::string _why;
  static inline bool _rendererBroken = false;
  std::unique_ptr<eng::Engine> _engine;
  const std::vector<uint8_t>* _pixels = nullptr;
};

// SKY in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.9 * 255 = 229.5, with 2 either way for
// rounding.
void ExpectSky(Rgb p) {
  EXPECT_NEAR(p.r, 51, 2);
  EXPECT_NEAR(p.g, 102, 2);
  EXPECT_NEAR(p.b, 230, 2);
}

TEST_F(GlesRender, RedCubeInFrontOfTheCameraOnTheSkyWithAnImageOnTop) {
  AddCamera();
  AddMesh("cube", {0, 0, 5}, {1, 0, 0, 1});
  AddImage(AddCanvas(), {48, 0}, {16, 16}, {0, 1, 0, 1});
  Render();

  Rgb centre = At(WIDTH / 2, HEIGHT / 2);
  // The face toward the camera is its front, lit by the sun.
  EXPECT_GT(centre.r, 150);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  ExpectSky(At(1, HEIGHT - 2));
  ExpectSky(At(1, 1));
  // The image covers x 48 to 63 and y 0 to 15, so this probe is well inside it and away from its
  // edges.
  Rgb image = At(56, 8);
  EXPECT_EQ(image.r, 0);
  EXPECT_EQ(image.g, 255);
  EXPECT_EQ(image.b, 0);

  // The PNG holds the same picture, top row first, whether the renderer
  // writes its last frame or the game asks for a screenshot.
  const auto dir = std::filesystem::temp_directory_path();
  const std::string lastFrame = (dir / "twotone_gles_last_frame.png").string();
  const std::string capture = (dir / "twotone_gles_capture.png").string();
  ASSERT_TRUE(_offscreen->SavePng(lastFrame));
  ASSERT_TRUE(World().HasScreenCapture());
  ASSERT_TRUE(World().CaptureToFile(capture, WIDTH, HEIGHT));
  for (const std::string& path : {lastFrame, capture}) {
    SCOPED_TRACE(path);
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three channels whatever the file holds, which the offsets below rely
    // on; n receives the file's own count.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    // Rows now count from the top: row 96 - 8 = 88 is y = 7 from the bottom, still inside the
    // green image.
    const unsigned char* bottomRight = png + (static_cast<size_t>(HEIGHT - 8) * WIDTH + 56) * 3;
    EXPECT_EQ(bottomRight[1], 255);
    EXPECT_EQ(png[0], 51);  // top-left: sky
    stbi_image_free(png);
    std::remove(path.c_str());
  }
  // A file that cannot be written must be reported through the return value.
  EXPECT_FALSE(World().CaptureToFile((dir / "no-such-folder" / "x.png").string(), WIDTH, HEIGHT));
}

// A replay recorded on a screen of another size, shown in a window: the
// game lays out for its own screen, and the picture fits the window.
TEST_F(GlesRender, AScreenOfAnotherSizeThanTheFramebufferIsDrawnToFitIt) {
  eng::InputModule::Get().SetScreenSize(2 * WIDTH, 2 * HEIGHT);
  AddCamera();
  eng::SceneObject* canvas = AddCanvas();
  canvas->GetBehaviour<eng::Canvas>()->referenceResolution = {2 * WIDTH, 2 * HEIGHT};
  // In a 128 by 192 layout this covers x from 64 and y from 96. Halved to fit the picture it
  // starts at (32, 48), so the probe at (48, 72) is inside it and the one at (16, 24) is on the
  // sky.
  AddImage(canvas, {WIDTH, HEIGHT}, {WIDTH, HEIGHT}, {1, 1, 0, 1});  // the screen's top-right quarter
  _offscreen->renderer().SetLayoutSize(2 * WIDTH, 2 * HEIGHT);
  Render();
  // Cleared straight after the draw, before any check, because later cases use the same renderer.
  _offscreen->renderer().SetLayoutSize(0, 0);
  Rgb inside = At(WIDTH * 3 / 4, HEIGHT * 3 / 4);
  EXPECT_GT(inside.r, 240);
  EXPECT_GT(inside.g, 240);
  EXPECT_LT(inside.b, 20);
  ExpectSky(At(WIDTH / 4, HEIGHT / 4));
}

TEST_F(GlesRender, FogPullsFarThingsTowardTheFogColour) {
  Look().fog = true;
  Look().fogColor = {0, 1, 0, 1};
  Look().fogStart = 0;
  Look().fogEnd = 10;
  AddCamera();
  // Unlit, so that only fog can change the red. On a straight ramp from 0 to 10, distance 9 is
  // nine tenths fog: red near 26 and green near 230. The limits of 60 and 180 leave room for the
  // cube's nearer face.
  AddMesh("cube", {0, 0, 9}, {1, 0, 0, 1}, "unlit");
  Render();
  Rgb centre = At(WIDTH / 2, HEIGHT / 2);
  EXPECT_LT(centre.r, 60);
  EXPECT_GT(centre.g, 180);
}

TEST_F(GlesRender, NothingButSkyWithoutACameraOrForAHiddenMesh) {
  AddMesh("cube", {0, 0, 5}, {1, 0, 0, 1});
  Render();
  ExpectSky(At(WIDTH / 2, HEIGHT / 2));

  AddCamera();
  AddMesh("none", {0, 0, 5}, {1, 0, 0, 1});
  scene().Destroy(scene().CreateObject("unused"));
  _engine->scene().ForEachActive<eng::MeshRenderer>([](eng::MeshRenderer* r) {
    // The cube from the first half would show now that there is a camera, so it is switched off.
    // The mesh named "none" stays on and must draw nothing.
    if (r->mesh() == "cube") r->SetEnabled(false);
  });
  Render();
  ExpectSky(At(WIDTH / 2, HEIGHT / 2));
}

// When coloured is false the probe must show the sky, which proves that the pixel was left alone
// and not painted dark.
struct ImageCase {
  const char* name;
  const char* shape;
  float fill;
  Vec2 probe;  // in the 40 x 40 image whose corner is at (12, 28)
  bool coloured;
};

TEST_F(GlesRender, ImagesDrawTheirShapeAndHorizontalFill) {
  const ImageCase cases[] = {
      {"rect centre", "rect", 1, {20, 20}, true},
      {"rect corner", "rect", 1, {1, 1}, true},
      {"round centre", "round", 1, {20, 20}, true},
      {"round cuts its corners", "round", 1, {1, 1}, false},
      {"half fill keeps the left", "rect", 0.5f, {8, 20}, true},
      {"half fill drops the right", "rect", 0.5f, {32, 20}, false},
      {"no fill draws nothing", "rect", 0, {20, 20}, false},
      {"an icon draws inside its box", "icon:sound", 1, {10, 20}, true},
  };
  AddCamera();
  auto* canvas = AddCanvas();
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 40 by 40 image at (12, 28) sits in the middle of the 64 by 96 screen.
    auto* image = AddImage(canvas, {12, 28}, {40, 40}, {1, 1, 0, 1}, c.shape);
    image->fillAmount = c.fill;
    Render();
    // Probe {32, 20} becomes pixel (44, 48). A half-filled image ends after x = 31, so that pixel
    // must be sky.
    Rgb p = At(12 + static_cast<int>(c.probe.x), 28 + static_cast<int>(c.probe.y));
    if (c.coloured) {
      EXPECT_GT(p.r, 240);
      EXPECT_GT(p.g, 240);
      EXPECT_LT(p.b, 15);
    } else {
      ExpectSky(p);
    }
    // Otherwise the first case's full yellow rectangle would still lie under the later images, and
    // the cases that expect sky would fail.
    scene().Destroy(&image->object());
  }
}

TEST_F(GlesRender, TextIsDrawnCentredInItsRectangle) {
  if (!std::filesystem::exists(eng::DefaultFontPath())) GTEST_SKIP() << "no font";
  // On a black background any bright pixel must be letter ink. No camera is added, so this also
  // has text drawn without one.
  Look().skybox = MaterialOf({0, 0, 0, 1}, "sky");
  auto* canvas = AddCanvas();
  auto* text = AddElement(canvas, {0, 30}, {64, 40})->AddBehaviour<eng::Text>();
  text->text = "HI";
  text->fontSize = 30;
  Render();

  long sumX = 0, sumY = 0, lit = 0;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      if (At(x, y).r > 128) {
        sumX += x;
        sumY += y;
        ++lit;
        EXPECT_TRUE(y >= 30 && y < 70) << "letter ink outside its rectangle at " << x << "," << y;
      }
  // Proves that there is enough ink to judge, and keeps the averages below from dividing by zero.
  ASSERT_GT(lit, 40);
  // The average position of the ink is compared with the rectangle's centre, (32, 50). Letters are
  // not quite symmetrical, hence the 3 pixels of slack.
  EXPECT_NEAR(static_cast<double>(sumX) / lit, 32, 3);
  EXPECT_NEAR(static_cast<double>(sumY) / lit, 50, 3);
}

TEST_F(GlesRender, ParticlesShowWhilePlayingInTheirStartColour) {
  AddCamera();
  auto* burst = scene().CreateObject("Burst");
  burst->SetPosition({0, -0.5f, 4});
  auto* ps = burst->AddBehaviour<eng::ParticleSystem>();
  ps->startColor = {0, 1, 0, 1};
  ps->burstCount = 60;
  ps->duration = 2;
  auto greenPixels = [&] {
    int n = 0;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x)
        if (At(x, y).g > 150 && At(x, y).b < 150) ++n;
    return n;
  };
  Render();
  EXPECT_GT(greenPixels(), 20);
  // Stop has to take away the living particles as well: although the duration is 2 seconds, the
  // very next picture may hold none.
  ps->Stop();
  Render();
  EXPECT_EQ(greenPixels(), 0);
}

}  // namespace

#else

TEST(GlesRender, NeedsTheRenderer) { GTEST_SKIP() << "built without the GLES3 renderer"; }

#endif
