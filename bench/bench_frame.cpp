// Cost of one frame of the loop per behaviour: every behaviour moves its
// object a little each Update, as the road's people and scenery do.
//
//   ./build/release/bench/bench_frame
//
// per_behaviour is the frame time divided by the number of behaviours.
// The "nested" runs put the movers under a turned level root, as a level
// clone does, so each move pays for the parent's transform as well.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"

namespace {

class Mover : public eng::BehaviourOf<Mover> {
 public:
  eng::Vec3 velocity{0.1f, 0, 1};
  void Update() override { object().SetPosition(object().position() + velocity * eng::Time::deltaTime()); }
};

void BM_FrameOfMovers(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const bool nested = state.range(1) != 0;
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* level = nullptr;
  if (nested) {
    level = scene.CreateObject("level");
    level->SetRotation(eng::EulerDeg(0, 30, 0));
  }
  for (int i = 0; i < count; ++i) {
    eng::SceneObject* o = scene.CreateObject("mover", level);
    o->SetLocalPosition({static_cast<float>(i % 7), 0, static_cast<float>(i)});
    o->AddBehaviour<Mover>();
  }
  engine.Step(1.f / 60);  // first frame: the Start pass

  for (auto _ : state) engine.Step(1.f / 60);

  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_behaviour"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FrameOfMovers)
    ->ArgNames({"behaviours", "nested"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
