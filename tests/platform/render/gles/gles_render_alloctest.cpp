// Drawing a frame must not touch the heap once the renderer's lists have
// grown to the scene: a window draws sixty of them a second.
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <memory>

#include "platform/core/engine.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"
#include "tests/alloc_counter.h"
#include "tests/platform/render/gles/gles_driver.h"

namespace {

eng::MaterialPtr MaterialOf(eng::Color c, const char* shader = "lit") {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  m->shader = shader;
  return m;
}

TEST(GlesRenderAllocations, AFrameOfMeshesParticlesTrailsAndTextAllocatesNothing) {
  eng::gles::OffscreenRenderer offscreen;
  std::string why;
  bool opened = false;
  {
    DriverStartUp driver;
    opened = offscreen.Open(why);
  }
  if (!opened) {
    if (offscreen.hasContext()) FAIL() << "renderer did not start: " << why;
    GTEST_SKIP() << "no offscreen GLES3 here: " << why;
  }
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  engine.AddModule<eng::InputModule>()->SetScreenSize(90, 160);
  auto* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->AddBehaviour<eng::Camera>();
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  world.meshes().Add("ring", {[](eng::MeshBuilder& b) { b.Torus(glm::mat4(1), 1, 0.4f, 0.1f); },
                              [](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); }});
  const char* shapes[] = {"cube", "capsule", "ring", "sphere", "unknown"};
  for (int i = 0; i < 50; ++i) {
    auto* o = scene.CreateObject("Thing");
    o->SetPosition({static_cast<float>(i % 10) - 5, 0, 5 + static_cast<float>(i / 10)});
    auto* r = o->AddBehaviour<eng::MeshRenderer>();
    r->SetMesh(shapes[i % 5]);
    r->SetSharedMaterial(MaterialOf({0.1f * static_cast<float>(i % 10), 0.5f, 0.5f, i % 7 ? 1.f : 0.5f}));
  }
  auto* burst = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
  burst->loop = true;
  auto* rider = scene.CreateObject("Rider");
  rider->AddBehaviour<eng::TrailRenderer>()->SetSharedMaterial(MaterialOf({1, 1, 1, 0.8f}, "unlit"));
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddBehaviour<eng::Canvas>();
  auto* label = scene.CreateObject("Label", canvas);
  label->AddBehaviour<eng::UIRect>()->sizeDelta = {400, 100};
  label->AddBehaviour<eng::Text>()->text = "LEVLE 1 - TAP TO START";
  auto* icon = scene.CreateObject("Icon", canvas);
  icon->AddBehaviour<eng::UIRect>();
  auto* image = icon->AddBehaviour<eng::Image>();
  image->sprite = std::make_shared<eng::Sprite>();
  image->sprite->shape = "icon:vibrate-off";
  image->fillAmount = 0.5f;

  auto frame = [&](int i) {
    rider->SetPosition({0, 0, 0.3f * static_cast<float>(i)});
    offscreen.RenderFrame(world, 90, 160);
  };
  for (int i = 0; i < 60; ++i) {  // long enough for the trail to be full
    engine.Step(1.f / 60);
    frame(i);
  }
  g_allocations = 0;
  for (int i = 60; i < 90; ++i) {
    engine.Step(1.f / 60);
    g_counting = true;
    frame(i);
    g_counting = false;
  }
  EXPECT_EQ(g_allocations, 0);
  EXPECT_GT(offscreen.renderer().lastInstances(), 50);
}

}  // namespace

#endif
