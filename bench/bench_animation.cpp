// The animation world's step for a crowd of the game's people: state
// machines, clip sampling, cross-fades, joint matrices and the palette, in
// nanoseconds per joint per frame. Target: 15 ns a joint or less, at a
// level's ~300 characters and at 5,000 (300 characters of 18 joints in
// about 0.08 ms a frame). A run that draws nothing never asks for the
// palette: BM_StepPeopleUndrawn is what it pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/content_types.h"
#include "platform/anim/animation_world.h"
#include "platform/content/animation_content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

void AnimatePeople(benchmark::State& state, bool drawn) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  RegisterGameContent(engine);
  std::vector<eng::ContentProblem> problems;
  eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
  eng::AnimationWorld& world = engine.Module<eng::AnimationWorld>();
  if (!problems.empty() || !world.FindController("Person")) {
    state.SkipWithError("the content's models did not load");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const int walk = eng::Animator::StringToHash("IsWalk"), attack = eng::Animator::StringToHash("IsAttack");
  std::vector<eng::Animator*> people;
  for (int i = 0; i < count; ++i) {
    auto* a = engine.scene().CreateObject("Person")->AddBehaviour<eng::Animator>();
    a->SetController("Person");
    people.push_back(a);
  }
  // A crowd as a level has it: most running, some fighting, some standing,
  // every one at its own point of its clip.
  for (int i = 0; i < count; ++i) {
    people[static_cast<size_t>(i)]->SetBool(walk, i % 4 != 0);
    world.Advance(0.013f);
  }
  for (int i = 0; i < count; i += 5) people[static_cast<size_t>(i)]->SetBool(attack, true);
  const double joints = static_cast<double>(count) * static_cast<double>(world.FindModel("person")->joints.size());
  int frame = 0;
  for (auto _ : state) {
    // Every second a few people change what they do, so cross-fades run too.
    if (++frame % 60 == 0)
      for (int i = frame % 7; i < count; i += 7) {
        eng::Animator* a = people[static_cast<size_t>(i)];
        a->SetBool(walk, !a->GetBool(walk));
      }
    auto start = std::chrono::steady_clock::now();
    world.Advance(1.f / 60.f);
    // The joint matrices are worked out when the palette is asked for, as a renderer does.
    if (drawn) benchmark::DoNotOptimize(world.palette().data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["ns_per_joint"] = benchmark::Counter(joints * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["joints"] = joints;
}
void BM_AnimatePeople(benchmark::State& state) { AnimatePeople(state, true); }
void BM_StepPeopleUndrawn(benchmark::State& state) { AnimatePeople(state, false); }

// On a shared machine other work only ever slows a run down: the fastest of
// a few repetitions is the figure to read.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(300)
      ->Arg(5000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(7)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->DisplayAggregatesOnly(true);
}
BENCHMARK(BM_AnimatePeople)->Apply(Sizes);
BENCHMARK(BM_StepPeopleUndrawn)->Apply(Sizes);

}  // namespace
