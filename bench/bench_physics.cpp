// One physics step on a level-sized road: static people and obstacles spread
// over 1,400 units, and the rider (a trigger on a rigid body) gliding through
// them. The step should grow about linearly with the number of colliders and,
// once warmed up, allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"

// ---- Allocation counting (this executable only) ---------------------------------------

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC, seeing this malloc behind operator new, takes the free below for a
// mismatch wherever it inlines a delete; the pair is matched by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr float ROAD_LENGTH = 1400;
constexpr float RIDER_SPEED = 20;
constexpr float STEP = 0.02f;
constexpr float PIECE_LENGTH = 100;

struct Road {
  eng::Engine engine;
  eng::SceneObject* rider = nullptr;

  explicit Road(int colliders, bool withGround = false) {
    eng::Random::Seed(7);
    eng::Scene& scene = engine.scene();
    for (int i = 0; withGround && i < static_cast<int>(ROAD_LENGTH / PIECE_LENGTH); ++i) {
      eng::SceneObject* piece = scene.CreateObject("Piece");
      piece->SetPosition({0, -0.5f, PIECE_LENGTH * (static_cast<float>(i) + 0.5f)});
      piece->SetLayer(eng::Layers::NameToLayer("Ground"));
      piece->AddBehaviour<eng::BoxCollider>()->size = {10, 1, PIECE_LENGTH};
    }
    for (int i = 0; i < colliders; ++i) {
      eng::SceneObject* o = scene.CreateObject("Thing");
      o->SetPosition({eng::Random::Range(-5.f, 5.f), 0, eng::Random::Range(0.f, ROAD_LENGTH)});
      if (i % 2 == 0) {
        o->SetLayer(eng::Layers::NameToLayer("People"));
        auto* person = o->AddBehaviour<eng::CapsuleCollider>();
        person->radius = 0.3f;
        person->height = 1.6f;
        person->isTrigger = true;
      } else {
        o->AddBehaviour<eng::BoxCollider>()->size = {1, 1, 1};
      }
    }
    rider = scene.CreateObject("Rider");
    auto* body = rider->AddBehaviour<eng::Rigidbody>();
    body->useGravity = false;
    body->velocity = {0, 0, RIDER_SPEED};
    auto* shape = rider->AddBehaviour<eng::CapsuleCollider>();
    shape->radius = 0.4f;
    shape->height = 1.5f;
    shape->isTrigger = true;
  }

  void Step() {
    if (rider->position().z > ROAD_LENGTH) rider->SetPosition({0, 0, 0});  // next lap
    eng::Physics::Get().FixedStep(STEP);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  // One full lap: every buffer has seen its largest size.
  const int lap = static_cast<int>(ROAD_LENGTH / (RIDER_SPEED * STEP)) + 10;
  for (int i = 0; i < lap; ++i) road.Step();

  long long before = g_allocations.load();
  for (auto _ : state) road.Step();
  long long allocations = g_allocations.load() - before;

  state.counters["colliders"] = static_cast<double>(eng::Physics::Get().ColliderCount());
  state.counters["allocs_per_step"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The rider's ground probe: a short ray straight down onto the road pieces.
void BM_GroundProbe(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)), true);
  road.Step();
  const int ground = eng::Layers::GetMask("Ground");
  eng::RaycastHit hit;
  float z = 0;
  int hits = 0;
  for (auto _ : state) {
    z = z > ROAD_LENGTH ? 0 : z + 0.3f;
    hits += eng::Physics::Raycast({0, 0.2f, z}, {0, -1, 0}, hit, 0.25f, ground) ? 1 : 0;
  }
  state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GroundProbe)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
