#include "platform/core/engine.h"

#include <cassert>

#include "platform/core/tween.h"

namespace eng {

namespace {
Engine* g_engine = nullptr;
// Largest game-time step one frame may feed the physics: a long stall
// (a breakpoint, a slow disk) must not trigger hundreds of catch-up steps.
constexpr double kMaxFixedBacklog = 0.3333;
}  // namespace

Engine::Engine() {
  _previous = g_engine;
  g_engine = this;
  Scene::SetCurrent(&_scene);
  Tweens::KillAll();
}

Engine::~Engine() {
  Tweens::KillAll();
  _modules.clear();
  g_engine = _previous;
  Scene::SetCurrent(_previous ? &_previous->_scene : nullptr);
}

Engine& Engine::Current() {
  assert(g_engine && "no Engine is running");
  return *g_engine;
}

bool Engine::HasCurrent() { return g_engine != nullptr; }

void Engine::Step(float unscaledDt) {
  Clock& c = _clock;
  c.frameCount += 1;
  c.unscaledDeltaTime = unscaledDt;
  c.deltaTime = unscaledDt * c.timeScale;
  c.unscaledTime += unscaledDt;
  c.time += c.deltaTime;

  // Index loops: a hook may add a module (a first Physics::Get(), say).
  for (size_t i = 0; i < _modules.size(); ++i) _modules[i]->BeginFrame();
  _scene.RunStarts();

  c.fixedAccumulator = std::min(c.fixedAccumulator + c.deltaTime, kMaxFixedBacklog);
  // A fixed step of zero would never drain the accumulator.
  while (c.fixedDeltaTime > 0 && c.fixedAccumulator + 1e-7 >= c.fixedDeltaTime) {
    c.fixedAccumulator -= c.fixedDeltaTime;
    c.inFixedStep = true;
    _scene.RunFixedUpdate();
    for (size_t i = 0; i < _modules.size(); ++i) _modules[i]->FixedStep(c.fixedDeltaTime);
    c.inFixedStep = false;
  }

  _scene.RunUpdate();
  _scheduler.Tick(c.frameCount, c.time, c.unscaledTime);
  Tweens::Tick(c.deltaTime, c.unscaledDeltaTime);
  _scene.RunLateUpdate();
  _scene.FlushDestroyed();
  for (size_t i = 0; i < _modules.size(); ++i) _modules[i]->EndFrame();
}

void Engine::RunFrames(int n) {
  float dt = _fixedFrameTime > 0 ? _fixedFrameTime : 1.f / 60.f;
  for (int i = 0; i < n; ++i) Step(dt);
}

void Engine::RunForGameSeconds(double seconds, int maxFrames) {
  double end = _clock.time + seconds;
  float dt = _fixedFrameTime > 0 ? _fixedFrameTime : 1.f / 60.f;
  for (int i = 0; i < maxFrames && _clock.time + 1e-9 < end; ++i) Step(dt);
}

// ---- Time ---------------------------------------------------------------------------

float Time::deltaTime() {
  const Clock& c = Engine::Current().clock();
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(Engine::Current().clock().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().clock().unscaledTime); }
double Time::timePrecise() { return Engine::Current().clock().time; }
double Time::unscaledTimePrecise() { return Engine::Current().clock().unscaledTime; }
float Time::timeScale() { return Engine::Current().clock().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().clock().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime; }
int64_t Time::frameCount() { return Engine::Current().clock().frameCount; }
int Time::targetFrameRate() { return Engine::Current().clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().clock().targetFrameRate = fps; }
bool Time::inFixedStep() { return Engine::Current().clock().inFixedStep; }

}  // namespace eng
