/*
 * Steps engines frame by frame and tracks which one is current. Construction and Step both go
 * through MakeCurrent, which moves the engine, scene and clock pointers together, and Step hands
 * them back to the engine that was current before it. Within a frame the clock advances first, so
 * the modules, scene, routines and tweens that follow all work with the new time.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/check.h"
#include "platform/core/scheduler.h"
#include "platform/core/tween.h"

namespace eng {

namespace {
// Engines alive, oldest first; the current one is any of them.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> engines;
  return engines;
}
Engine* g_engine = nullptr;

// Largest game-time step one frame may feed the physics: a long stall
// (a breakpoint, a slow disk) must not trigger hundreds of catch-up steps.
constexpr double MAX_FIXED_BACKLOG = 0.3333;
}  // namespace

// The counter is shared by the whole process, so a module type has the same slot in every engine,
// and an engine lacking that module holds null there or a shorter list.
size_t detail::NextModuleSlot() {
  static size_t next = 0;
  return next++;
}

Engine::Engine()
    : _scene(this), _scheduler(std::make_unique<Scheduler>()), _tweens(std::make_unique<TweenStore>()) {
  LiveEngines().push_back(this);
  MakeCurrent();
}

Engine::~Engine() {
  // Modules are destroyed while the scene, clock and log still exist, since members would
  // otherwise go only after this body.
  _modules.clear();
  _bySlot.clear();
  auto& live = LiveEngines();
  live.erase(std::find(live.begin(), live.end(), this));
  if (g_engine == this) {
    // The newest engine left takes over, not the one current earlier: of A, B and C, destroying a
    // current C selects B.
    g_engine = live.empty() ? nullptr : live.back();
    Scene::SetCurrent(g_engine ? &g_engine->_scene : nullptr);
    Clock::current = g_engine ? &g_engine->_clock : nullptr;
  }
}

void Engine::MakeCurrent() {
  g_engine = this;
  Scene::SetCurrent(&_scene);
  Clock::current = &_clock;
}

Engine& Engine::Current() {
  if (!g_engine) {
    // The handler may return, so the abort below is what guarantees that no null is dereferenced.
    CheckFailed("no Engine is running", __FILE__, __LINE__);
    std::abort();  // there is nothing safe to hand back
  }
  return *g_engine;
}

bool Engine::HasCurrent() { return g_engine != nullptr; }

Scheduler& Routines() { return Engine::Current().scheduler(); }

void Engine::StepModules(void (EngineModule::*hook)()) {
  // Index loop: a hook may add a module (a first Physics::Get(), say).
  for (size_t i = 0; i < _modules.size(); ++i) (_modules[i].get()->*hook)();
}

void Engine::Step(float unscaledDt) {
  if (!ENG_CHECK(std::isfinite(unscaledDt) && unscaledDt >= 0, "a frame lasts a finite, non-negative time"))
    unscaledDt = 0;
  Engine* outer = g_engine;
  MakeCurrent();

  Clock& c = _clock;
  c.frameCount += 1;
  c.unscaledDeltaTime = unscaledDt;
  c.deltaTime = unscaledDt * c.timeScale;
  c.unscaledTime += unscaledDt;
  c.time += c.deltaTime;

  StepModules(&EngineModule::BeginFrame);
  _scene.RunStarts();

  // At a 0.02 s step, a 1 s stall is cut to 0.3333 s: 16 steps run and about 0.0133 s stays for
  // the next frame. The clock's time still gains the full second.
  c.fixedAccumulator = std::min(c.fixedAccumulator + c.deltaTime, MAX_FIXED_BACKLOG);
  // A fixed step of zero would never drain the accumulator.
  while (c.fixedDeltaTime > 0 && c.fixedAccumulator + 1e-7 >= c.fixedDeltaTime) {
    // The 1e-7 tolerance runs a step that rounding left just short, so the accumulator may dip
    // slightly below zero; the next frame makes that up.
    c.fixedAccumulator -= c.fixedDeltaTime;
    c.inFixedStep = true;
    _scene.RunFixedUpdate();
    for (size_t i = 0; i < _modules.size(); ++i) _modules[i]->FixedStep(c.fixedDeltaTime);
    c.inFixedStep = false;
  }

  _scene.RunUpdate();
  _scheduler->Tick(c.frameCount, c.time, c.unscaledTime);
  _tweens->Tick(c.deltaTime, c.unscaledDeltaTime);
  StepModules(&EngineModule::AfterUpdate);
  _scene.RunLateUpdate();
  _scene.FlushDestroyed();
  StepModules(&EngineModule::EndFrame);

  if (outer && outer != this) outer->MakeCurrent();
}

void Engine::RunFrames(int n) {
  float dt = _fixedFrameTime > 0 ? _fixedFrameTime : 1.f / 60.f;
  for (int i = 0; i < n; ++i) Step(dt);
}

void Engine::RunForGameSeconds(double seconds, int maxFrames) {
  double end = _clock.time + seconds;
  float dt = _fixedFrameTime > 0 ? _fixedFrameTime : 1.f / 60.f;
  // The frame limit ends the loop when the time scale is 0 and game time stands still. The 1e-9
  // avoids an extra frame when the summed time falls a hair short of the end.
  for (int i = 0; i < maxFrames && _clock.time + 1e-9 < end; ++i) Step(dt);
}

// ---- Time ---------------------------------------------------------------------------

const Clock& Clock::Missing() { return Engine::Current().clock(); }
float Time::unscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(Engine::Current().clock().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().clock().unscaledTime); }
double Time::timePrecise() { return Engine::Current().clock().time; }
double Time::unscaledTimePrecise() { return Engine::Current().clock().unscaledTime; }
float Time::timeScale() { return Engine::Current().clock().timeScale; }
void Time::SetTimeScale(float scale) {
  // Infinity too: a frame of no time at an endless scale would be NaN.
  if (!ENG_CHECK(std::isfinite(scale), "the time scale is a finite number")) return;
  // A negative scale becomes 0, so game time can stop but not run backwards. Step reads the scale
  // as it begins, so a change made during a frame shows in the next frame's delta.
  Engine::Current().clock().timeScale = scale < 0 ? 0 : scale;
}
float Time::fixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime; }
int64_t Time::frameCount() { return Engine::Current().clock().frameCount; }
int Time::targetFrameRate() { return Engine::Current().clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().clock().targetFrameRate = fps; }
bool Time::inFixedStep() { return Engine::Current().clock().inFixedStep; }

}  // namespace eng
