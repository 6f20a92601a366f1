// One frame of play with two crowds in formation behind a moving rider: the
// followers step themselves, the formations move their points, and the
// physics step tests the rider's trigger against every follower.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/game/crowd/crowd_fixture.h"

namespace {

constexpr float FRAME = 1.f / 60.f;

void BM_CrowdFrame(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int followers = static_cast<int>(state.range(0));
  eng::Engine engine;
  CrowdRig rig(engine.scene());
  engine.Step(FRAME);  // the formations make their first points
  rig.Recruit(ColorState::Red, followers / 2);
  rig.Recruit(ColorState::Blue, followers - followers / 2);
  rig.push->velocity = {0, 0, 8};
  for (int i = 0; i < 300; ++i) engine.Step(FRAME);  // let the crowds string out

  for (auto _ : state) engine.Step(FRAME);
  state.counters["followers"] = followers;
}

}  // namespace

BENCHMARK(BM_CrowdFrame)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
