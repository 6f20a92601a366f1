// A running person drawn offscreen with the camera held still: its limbs
// move between two frames, and with the clock frozen they do not. This is
// the whole chain at once: state machine, clips, palette, the skinned draw.
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <memory>

#include "game/content_types.h"
#include "platform/anim/animation_world.h"
#include "platform/content/animation_content.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/render/render_world.h"
#include "tests/platform/render/gles/gles_driver.h"

namespace {

constexpr int W = 96, H = 160;

struct RunningPerson {
  eng::Engine engine;
  eng::gles::OffscreenRenderer offscreen;
  std::string why;
  bool ready = false;

  RunningPerson() {
    {
      DriverStartUp driver;
      ready = offscreen.Open(why);
    }
    if (!ready) return;
    RegisterGameContent(engine);
    std::vector<eng::ContentProblem> problems;
    eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
    for (auto& p : problems) ADD_FAILURE() << p.Text();
    engine.AddModule<eng::InputModule>()->SetScreenSize(W, H);
    eng::Scene& scene = engine.scene();
    auto* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->AddBehaviour<eng::Camera>()->fieldOfView = 40;
    cam->SetPosition({0, 1, -4.5f});  // in front of the person, who faces -z here
    auto* person = scene.CreateObject("Person");
    person->SetEulerAngles({0, 180, 0});
    auto* a = person->AddBehaviour<eng::Animator>();
    a->SetController("Person");
    a->SetBool(eng::Animator::StringToHash("IsWalk"), true);
    auto* body = scene.CreateObject("Body", person)->AddBehaviour<eng::SkinnedMeshRenderer>();
    body->SetMesh("person/Body");
    auto blue = std::make_shared<eng::Material>();
    blue->color = {0.2f, 0.35f, 1, 1};
    body->SetSharedMaterial(blue);
    engine.RunFrames(20);
  }
  std::vector<uint8_t> Frame() {
    offscreen.RenderFrame(eng::RenderWorld::Of(engine.scene()), W, H);
    return offscreen.ReadPixels();
  }
};

// Pixels that differ between two frames, and how many pixels show the person.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
  return n;
}
int Bluish(const std::vector<uint8_t>& a) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    if (a[i + 2] > a[i] + 40) ++n;
  return n;
}

TEST(SkinnedRender, ARunningPersonsLimbsMoveAndAFrozenClockHoldsThem) {
  RunningPerson s;
  if (!s.ready) {
    if (s.offscreen.hasContext()) FAIL() << "renderer did not start: " << s.why;
    GTEST_SKIP() << "no offscreen GLES3 here: " << s.why;
  }
  std::vector<uint8_t> a = s.Frame();
  ASSERT_GT(Bluish(a), 300) << "the person is in view";
  s.engine.RunFrames(8);  // about a quarter of a stride
  std::vector<uint8_t> b = s.Frame();
  EXPECT_GT(Differing(a, b), 60) << "arms and legs swung between the frames";

  eng::Time::SetTimeScale(0);
  s.engine.RunFrames(1);
  std::vector<uint8_t> c = s.Frame();
  s.engine.RunFrames(8);
  std::vector<uint8_t> d = s.Frame();
  EXPECT_EQ(Differing(c, d), 0) << "a frozen clock freezes the pose";
}

}  // namespace

#endif
