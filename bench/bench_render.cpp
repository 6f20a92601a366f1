// Offscreen GLES3 frames of level 1 while the autoplayer plays it, the ride
// and the fight: the cost of drawing one frame (gathering, upload, draws and
// the wait for the software rasteriser), at the size of a phone screen; and
// the gathering alone. Skips without EGL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"

#ifdef TWOTONE_HAS_GLES
#include "game/content_types.h"
#include "platform/anim/animation_world.h"
#include "platform/content/animation_content.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/render/render_world.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"

namespace {

constexpr int WARM_FRAMES = 180;  // 3 s of play: the road, the crowds, the HUD
constexpr int GIVE_UP_FRAMES = 60 * 90;

bool FightStarted() {
  PeopleManager* pm = PeopleManager::Instance();
  for (Boss* b : {pm->blueBoss.Get(), pm->redBoss.Get()})
    if (b && b->_isAttack) return true;
  return false;
}

// A save file that is removed when it goes.
struct ScratchSave {
  std::string path;
  explicit ScratchSave(const char* name) : path((std::filesystem::temp_directory_path() / name).string()) {
    std::ofstream(path) << "{\"CUR_LEVEL\": 0}\n";
  }
  ~ScratchSave() { std::filesystem::remove(path); }
};

// A fresh save at level 1 and the autoplayer set up to play it. Start is
// false, and the benchmark skipped, when the content does not load. The
// save outlives the runner, which may still write it as it goes.
struct Level1Run {
  ScratchSave save;
  RunOptions options;
  GameSession runner;

  explicit Level1Run(const char* name) : save(name) {
    options.contentDir = TWOTONE_CONTENT_DIR;
    options.prefsFile = save.path;
    options.bot = true;
  }
  bool Start(benchmark::State& state) {
    std::vector<std::string> problems;
    if (runner.Setup(options, problems)) return true;
    state.SkipWithError("content did not load");
    return false;
  }
};

// Plays level 1 with the autoplayer until `ready` says so, then times
// drawing each of the following frames.
void RenderFramesFrom(benchmark::State& state, const std::function<bool(int frame)>& ready) {
  eng::Log::SetEcho(false);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  eng::gles::OffscreenRenderer offscreen;
  std::string why;
  if (!offscreen.Open(why)) {
    state.SkipWithError(("no offscreen GLES3: " + why).c_str());
    return;
  }
  Level1Run run("twotone-bench-render-prefs.json");
  run.options.rounds = 1;  // the win page stays up once the fight is over
  if (!run.Start(state)) return;
  GameSession& runner = run.runner;
  const RunOptions& o = run.options;
  runner.engine().GetModule<eng::InputModule>()->SetScreenSize(width, height);
  eng::RenderWorld& world = eng::RenderWorld::Of(runner.engine().scene());
  std::ostringstream out;
  for (int i = 0; i < GIVE_UP_FRAMES && !ready(i); ++i) runner.StepFrame(o.frameTime, out);
  offscreen.RenderFrame(world, width, height);

  for (auto _ : state) {
    runner.StepFrame(o.frameTime, out);
    auto start = std::chrono::steady_clock::now();
    offscreen.RenderFrame(world, width, height);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["instances"] = offscreen.renderer().lastInstances();
  state.counters["draws"] = offscreen.renderer().lastDrawCalls();
}

// The ride: 5 s of road, crowds, jumps and the HUD.
void BM_RenderLevel1(benchmark::State& state) {
  RenderFramesFrom(state, [](int frame) { return frame >= WARM_FRAMES; });
}
BENCHMARK(BM_RenderLevel1)->Args({720, 1280})->Args({450, 800})->UseManualTime()->Iterations(300)->Unit(
    benchmark::kMillisecond);

// The fight: 5 s from the bosses' first punch, with the hits, the deaths,
// the fall and the win page.
void BM_RenderFight(benchmark::State& state) {
  RenderFramesFrom(state, [](int) { return FightStarted(); });
}
BENCHMARK(BM_RenderFight)->Args({720, 1280})->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// Finding what to draw, without GL: the 3D batches and the interface quads
// of one frame of level 1, gathered from its render world.
void BM_GatherLevel1(benchmark::State& state) {
  eng::Log::SetEcho(false);
  Level1Run run("twotone-bench-gather-prefs.json");
  if (!run.Start(state)) return;
  GameSession& runner = run.runner;
  const RunOptions& o = run.options;
  std::ostringstream out;
  for (int i = 0; i < WARM_FRAMES; ++i) runner.StepFrame(o.frameTime, out);
  eng::RenderWorld& world = eng::RenderWorld::Of(runner.engine().scene());
  eng::WorldBatches batches;
  eng::UiBatches ui(nullptr);
  const eng::Camera* camera = world.MainCamera();
  for (auto _ : state) {
    batches.Collect(world, *camera, world.time(), static_cast<float>(eng::Screen::width()) / eng::Screen::height());
    ui.Clear();
    world.DrawInterface(camera, eng::Screen::size(), ui);
    benchmark::DoNotOptimize(batches.InstanceCount());
  }
  state.counters["instances"] = batches.InstanceCount();
}
BENCHMARK(BM_GatherLevel1)->Unit(benchmark::kMicrosecond);

// 300 skinned people running in rows before the camera, as a big crowd
// looks: the palette upload, the skinned draws and the rasteriser's work
// for them, at phone size. Each iteration also steps the animation.
void BM_RenderSkinnedCrowd(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int width = 720, height = 1280;
  eng::gles::OffscreenRenderer offscreen;
  std::string why;
  if (!offscreen.Open(why)) {
    state.SkipWithError(("no offscreen GLES3: " + why).c_str());
    return;
  }
  eng::Engine engine;
  RegisterGameContent(engine);
  std::vector<eng::ContentProblem> problems;
  eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
  if (!problems.empty()) {
    state.SkipWithError("the content's models did not load");
    return;
  }
  engine.AddModule<eng::InputModule>()->SetScreenSize(width, height);
  eng::Scene& scene = engine.scene();
  auto* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->AddBehaviour<eng::Camera>();
  cam->SetPosition({0, 6, -6});
  cam->SetEulerAngles({30, 0, 0});
  auto blue = std::make_shared<eng::Material>();
  blue->color = {0.2f, 0.4f, 1, 1};
  const int walk = eng::Animator::StringToHash("IsWalk");
  for (int i = 0; i < 300; ++i) {
    auto* person = scene.CreateObject("Person");
    person->SetPosition({static_cast<float>(i % 15) * 0.7f - 4.9f, 0, static_cast<float>(i / 15) * 0.9f});
    person->SetLocalScale(eng::Vec3{0.5f});
    auto* a = person->AddBehaviour<eng::Animator>();
    a->SetController("Person");
    a->SetBool(walk, true);
    auto* body = scene.CreateObject("Body", person)->AddBehaviour<eng::SkinnedMeshRenderer>();
    body->SetMesh("person/Body");
    body->SetSharedMaterial(blue);
    engine.Step(0.011f);  // every one at its own point of the stride
  }
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  offscreen.RenderFrame(world, width, height);
  for (auto _ : state) {
    engine.Step(1.f / 60);
    auto start = std::chrono::steady_clock::now();
    offscreen.RenderFrame(world, width, height);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["instances"] = offscreen.renderer().lastInstances();
  state.counters["draws"] = offscreen.renderer().lastDrawCalls();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSkinnedCrowd)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

#else

namespace {
void BM_RenderLevel1(benchmark::State& state) {
  for (auto _ : state) state.SkipWithError("built without the GLES3 renderer");
}
BENCHMARK(BM_RenderLevel1);
}  // namespace

#endif
