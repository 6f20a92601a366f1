// Drawing a frame must not touch the heap once the renderer's lists have
// grown to the scene: a window draws sixty of them a second.
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <memory>

#include "game/content_types.h"
#include "platform/anim/animation_world.h"
#include "platform/content/animation_content.h"
#include "platform/core/engine.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"
#include "tests/alloc_counter.h"
#include "tests/platform/render/gles/gles_driver.h"

namespace {

// Counts the heap allocations made while drawing two scenes, one of mixed objects and one of
// animated skinned people, each drawn both between ticks and at the last tick. A case builds its
// scene, draws warm-up frames so that buffers can reach their full size, sets g_allocations to
// zero and raises g_counting around the measured stretch. The first case counts the drawing alone;
// the second counts the engine's step as well. Both end by checking how many instances were drawn,
// so a count of zero cannot come from empty frames.
eng::MaterialPtr MaterialOf(eng::Color c, const char* shader = "lit") {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  m->shader = shader;
  return m;
}

// An offscreen renderer for each case; skipped where this machine has no GLES3.
class GlesRenderAllocations : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    bool opened = false;
    {
      // In an address-sanitizer build, leak tracking is off only while this guard lives. The inner
      // block ends it right after Open, so what the test allocates later is tracked again.
      DriverStartUp driver;
      opened = offscreen.Open(why);
    }
    if (opened) return;
    // A context without a running renderer is a failure; only a machine that gives no context at
    // all may skip.
    if (offscreen.hasContext()) FAIL() << "renderer did not start: " << why;
    GTEST_SKIP() << "no offscreen GLES3 here: " << why;
  }
  eng::gles::OffscreenRenderer offscreen;
};

// A window draws between ticks (every thing's last two ticks kept and
// blended); a headless picture draws the last tick as it stands: neither allocates.
const bool BLENDS_DRAWING[] = {false, true};

TEST_F(GlesRenderAllocations, AFrameOfMeshesParticlesTrailsAndTextAllocatesNothing) {
  for (bool blends : BLENDS_DRAWING) {
    SCOPED_TRACE(blends ? "drawn between ticks" : "drawn at the last tick");
    eng::Engine engine;
    engine.clock().blendsDrawing = blends;
    // Set in both passes, so that blendsDrawing is the one thing that differs between them.
    engine.clock().drawBlend = 0.5f;
    eng::Scene& scene = engine.scene();
    engine.AddModule<eng::InputModule>()->SetScreenSize(90, 160);
    auto* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->AddBehaviour<eng::Camera>();
    eng::RenderWorld& world = eng::RenderWorld::Of(scene);
    world.meshes().Add("ring", {[](eng::MeshBuilder& b) { b.Torus(glm::mat4(1), 1, 0.4f, 0.1f); },
                                [](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); }});
    // Fifty things over five names give ten of each. "ring" is the mesh added just above, while
    // "unknown" is a name this test adds nowhere.
    const char* shapes[] = {"cube", "capsule", "ring", "sphere", "unknown"};
    for (int i = 0; i < 50; ++i) {
      auto* o = scene.CreateObject("Thing");
      // Ten across and five deep: i = 23 stands at x = 3 - 5 = -2, z = 5 + 2 = 7.
      o->SetPosition({static_cast<float>(i % 10) - 5, 0, 5 + static_cast<float>(i / 10)});
      auto* r = o->AddBehaviour<eng::MeshRenderer>();
      r->SetMesh(shapes[i % 5]);
      // Each thing gets a material object of its own. The eight whose i divides by 7 (0, 7, up to
      // 49) have alpha 0.5, so the frame mixes opaque and see-through colours.
      r->SetSharedMaterial(MaterialOf({0.1f * static_cast<float>(i % 10), 0.5f, 0.5f, i % 7 ? 1.f : 0.5f}));
    }
    auto* burst = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
    // Looping keeps the system playing through the warm-up and the counted frames.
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
      // The rider moves 0.3 further each frame, so the trail keeps changing during the counted
      // frames too.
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
      // Raised after Step and lowered right after the draw: what a tick allocates is not held
      // against the renderer here.
      g_counting = true;
      frame(i);
      g_counting = false;
    }
    EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(offscreen.renderer().lastInstances(), 50);
  }
}

TEST_F(GlesRenderAllocations, AnimatingAndDrawingSkinnedPeopleAllocatesNothing) {
  for (bool blends : BLENDS_DRAWING) {
    SCOPED_TRACE(blends ? "drawn between ticks" : "drawn at the last tick");
    eng::Engine engine;
    engine.clock().blendsDrawing = blends;
    engine.clock().drawBlend = 0.5f;
    RegisterGameContent(engine);
    std::vector<eng::ContentProblem> problems;
    eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
    // Leaves the test at the first content problem, before animators and meshes are asked for by
    // name.
    ASSERT_TRUE(problems.empty());
    eng::Scene& scene = engine.scene();
    engine.AddModule<eng::InputModule>()->SetScreenSize(90, 160);
    auto* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->AddBehaviour<eng::Camera>();
    cam->SetPosition({0, 3, -6});
    const int walk = eng::Animator::StringToHash("IsWalk"), attack = eng::Animator::StringToHash("IsAttack");
    std::vector<eng::Animator*> people;
    for (int i = 0; i < 20; ++i) {
      auto* o = scene.CreateObject("Person");
      o->SetPosition({static_cast<float>(i % 5) - 2, 0, static_cast<float>(i / 5)});
      auto* a = o->AddBehaviour<eng::Animator>();
      // Odd numbers are people and even ones bosses, ten of each; the body mesh below follows the
      // same split.
      a->SetController(i % 2 ? "Person" : "Boss");
      people.push_back(a);
      auto* body = scene.CreateObject("Body", o)->AddBehaviour<eng::SkinnedMeshRenderer>();
      body->SetMesh(i % 2 ? "person/Body" : "boss/Body");
      body->SetSharedMaterial(MaterialOf({0.2f, 0.4f, 1, 1}));
    }
    auto frame = [&](int i) {
      // People start and stop running and fighting, bosses punch: cross-fades,
      // transitions and events all run.
      eng::Animator* a = people[static_cast<size_t>((i % 10) * 2 + 1)];  // a person, not a boss
      // Ten frames visit each of the ten people once (i = 3 picks index 7), so each one's walk
      // flag flips every tenth frame.
      a->SetBool(walk, !a->GetBool(walk));
      if (i % 7 == 0) a->SetBool(attack, !a->GetBool(attack));
      // Index 0 is even, so this is a boss. The name is hashed inside the counted stretch, which
      // holds StringToHash to allocating nothing as well.
      if (i % 5 == 0) people[0]->SetBool(eng::Animator::StringToHash("Punching"), true);
      engine.Step(1.f / 60);
      offscreen.RenderFrame(eng::RenderWorld::Of(scene), 90, 160);
    };
    for (int i = 0; i < 120; ++i) frame(i);
    g_allocations = 0;
    // Counting stays on across whole frames, so setting flags, stepping the animators and drawing
    // must all stay off the heap.
    g_counting = true;
    for (int i = 120; i < 180; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // One instance for each of the twenty bodies; nothing else in this scene has a mesh.
    EXPECT_EQ(offscreen.renderer().lastInstances(), 20);
  }
}

}  // namespace

#endif
