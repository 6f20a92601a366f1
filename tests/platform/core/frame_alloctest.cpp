// Once a level is loaded, a frame must not touch the heap: on a phone a
// stray allocation per frame turns into collector-like hitches and drift.
// This binary replaces the global operator new to count allocations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scheduler.h"
#include "platform/core/tween.h"
#include "tests/alloc_counter.h"

namespace {
// Replaces the global operator new and delete with versions built on malloc that add to a counter
// while g_counting is set, then runs engine frames and checks how far the counter rose. Each test
// builds a scene and steps it once uncounted, so that first-frame work stays out of the figure,
// and then calls CountAllocations. One test allocates on purpose to show that the counter works;
// the others demand zero at normal speed, in slow motion and with time frozen.
void* Allocate(std::size_t n) {
  if (g_counting) ++g_allocations;
  // malloc(0) may return null, which would look like running out of memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
  if (g_counting) ++g_allocations;
  const auto align = static_cast<std::size_t>(a);
  // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes at alignment 64
  // become 128.
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // Goes through Allocate so that these requests are counted too, and turns its exception into the
  // null that this form promises.
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// free takes memory from both malloc and aligned_alloc, so all the delete forms come down to the
// same call.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using eng::Wait;

class Mover : public eng::BehaviourOf<Mover> {
 public:
  void Update() override { object().SetPosition(object().position() + eng::Vec3{0, 0, 0.01f}); }
  void FixedUpdate() override { object().SetLocalEulerAngles({0, object().localEulerAngles().y + 1, 0}); }
};

// Wakes every 0.1 s of game time for as long as it lives, as the boss fights do.
class Pulse : public eng::BehaviourOf<Pulse> {
 public:
  int beats = 0;
  void Start() override {
    // The returned wait tells the scheduler when to call the lambda again.
    eng::Routines().StartRoutine(this, [this] {
      ++beats;
      return Wait::Seconds(0.1f);
    });
  }
};

// Switches a pooled object off and on again every frame.
class Blinker : public eng::BehaviourOf<Blinker> {
 public:
  // Must be set before the first LateUpdate, which uses it unchecked.
  eng::ObjectRef pooled;
  void LateUpdate() override {
    pooled->SetActive(!pooled->activeSelf());
  }
};

// Keeps one new allocation per frame.
class Hoarder : public eng::BehaviourOf<Hoarder> {
 public:
  std::vector<std::shared_ptr<int>> kept;
  void Update() override { kept.push_back(std::make_shared<int>(1)); }
};

long CountAllocations(eng::Engine& engine, int frames) {
  // The counter starts from zero on each call, and the flag is on only around the frames, so the
  // test's own allocations stay out.
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < frames; ++i) engine.Step(1.f / 60);
  g_counting = false;
  return g_allocations;
}

TEST(FrameAllocations, TheCounterSeesAnAllocatingBehaviour) {
  eng::Engine engine;
  engine.scene().CreateObject("hoarder")->AddBehaviour<Hoarder>();
  engine.Step(1.f / 60);
  // At least, not exactly: each frame makes one shared int, and the growing vector adds a few
  // more.
  EXPECT_GE(CountAllocations(engine, 10), 10);
}

TEST(FrameAllocations, SteadyFramesAllocateNothing) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* root = scene.CreateObject("level");
  for (int i = 0; i < 200; ++i) scene.CreateObject("mover", root)->AddBehaviour<Mover>();
  auto* pulse = scene.CreateObject("boss")->AddBehaviour<Pulse>();
  eng::SceneObject* pooled = scene.CreateObject("pooled", root);
  pooled->AddBehaviour<Mover>();
  scene.CreateObject("pool")->AddBehaviour<Blinker>()->pooled = pooled;

  eng::SceneObject* rider = scene.CreateObject("rider");
  // The tweens last 10 s and the delay 60 s, so they are all still running after 301 frames, about
  // 5 s.
  eng::TweenHandle move = eng::Tweens::Move(rider, {0, 0, 100}, 10.f);
  eng::TweenHandle jump = eng::Tweens::Jump(scene.CreateObject("jumper"), {0, 0, 5}, 2, 10.f);
  eng::TweenHandle turn = eng::Tweens::Rotate(scene.CreateObject("turner"), eng::EulerDeg(0, 170, 0), 10.f);
  eng::Routines().Delay(60.f, [] {});

  engine.Step(1.f / 60);  // warm-up: starts run, lists settle
  ASSERT_EQ(pulse->beats, 1);

  EXPECT_EQ(CountAllocations(engine, 300), 0);

  // 300 frames are 5 s, room for up to 50 wakes 0.1 s apart; 30 leaves slack for wakes that fall
  // between frames.
  EXPECT_GE(pulse->beats, 30) << "the routine kept waking while we counted";
  EXPECT_TRUE(move.IsActive());
  EXPECT_TRUE(jump.IsActive());
  EXPECT_TRUE(turn.IsActive());
  EXPECT_GT(rider->position().z, 10.f);
  EXPECT_EQ(eng::Routines().DelayCount(), 1u);
}

TEST(FrameAllocations, SlowMotionAndFrozenFramesAllocateNothing) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  for (int i = 0; i < 50; ++i) scene.CreateObject("mover")->AddBehaviour<Mover>();
  scene.CreateObject("boss")->AddBehaviour<Pulse>();
  eng::Tweens::Move(scene.CreateObject("rider"), {0, 0, 100}, 10.f);
  engine.Step(1.f / 60);
  // Going from 0 back to 1 also covers the frames in which a frozen clock starts moving again.
  for (float scale : {0.2f, 0.f, 1.f}) {
    eng::Time::SetTimeScale(scale);
    EXPECT_EQ(CountAllocations(engine, 120), 0) << "time scale " << scale;
  }
}

}  // namespace
