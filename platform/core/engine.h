// The frame loop. One Engine owns the running scene, the clock, the
// scheduler and the engine modules (physics, input, ...), and makes itself
// the current one while it lives.
//
// One frame, in order:
//   1. clock advances (scaled and unscaled delta)
//   2. modules' BeginFrame (input sampling)
//   3. Start of behaviours that became active since the last frame
//   4. physics steps: FixedUpdate, then each module's FixedStep, as many
//      fixed 0.02 s steps of game time as the accumulator holds
//   5. Update
//   6. staged routines and delayed calls
//   7. value animations
//   8. LateUpdate
//   9. destruction queue flushed
//  10. modules' EndFrame (per-frame input flags cleared)
#pragma once

#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace eng {

// A piece of the engine that takes part in the frame loop.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float dt) { (void)dt; }
  virtual void EndFrame() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  Scene& scene() { return _scene; }
  Clock& clock() { return _clock; }
  Scheduler& scheduler() { return _scheduler; }

  // Modules run in the order added; the engine owns them.
  template <class M, class... Args>
  M* AddModule(Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M* raw = m.get();
    _modules.push_back(std::move(m));
    return raw;
  }
  template <class M>
  M* GetModule() const {
    for (auto& m : _modules)
      if (auto* t = dynamic_cast<M*>(m.get())) return t;
    return nullptr;
  }

  // Runs one frame that took `unscaledDt` seconds of real time.
  void Step(float unscaledDt);
  // Fixed frame time for headless runs (seconds; 0 turns it off).
  void SetFixedFrameTime(float dt) { _fixedFrameTime = dt; }
  float fixedFrameTime() const { return _fixedFrameTime; }
  // Runs n frames of the fixed frame time (1/60 s when none is set).
  void RunFrames(int n);
  // Runs frames until `seconds` of game time have passed (at most maxFrames).
  void RunForGameSeconds(double seconds, int maxFrames = 1000000);

 private:
  Scene _scene;
  Clock _clock;
  Scheduler _scheduler;
  std::vector<std::unique_ptr<EngineModule>> _modules;
  float _fixedFrameTime = 0;
  Engine* _previous = nullptr;
};

// Shorthands for the current engine's services.
inline Scheduler& Routines() { return Engine::Current().scheduler(); }

}  // namespace eng
