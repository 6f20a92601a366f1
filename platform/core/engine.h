// The frame loop. One Engine owns a running scene with everything that
// belongs to it: the clock, the routines and delayed calls, the value
// animations, the layer names, the random stream, the log's own sinks and
// the engine modules (physics and its gravity, input, the render world, the
// save, the sound its sources played, the Android bridge, ...). Engines
// share nothing of the game's, so two can run side by side; the one being
// stepped (or, between frames, the one made last) is the current one that
// static shorthands such as Time, Tweens, Random, Prefs and Log reach.
//
// What a process has only one of stays the process's, and every engine
// shares it: the sound device (one OpenAL device and context a process;
// AudioBackend::SetDevice), the Android runtime the process runs in when an
// engine has no bridge of its own, the process's log sinks (the terminal, a
// host's log file), the keys the game declares for its saves, and the
// product name and system details (device.h). Code that runs outside any
// engine draws from the process's random stream and uses the process's save.
//
// Step runs one frame of the engine; the game runs one a tick, a fixed
// 1/60 s of real time (engine_ticks.h), so what the game calls a frame is a
// tick and a host's drawn frame may run none, one or several. One frame, in
// order:
//   1. clock advances (scaled and unscaled delta)
//   2. modules' BeginFrame (input sampling)
//   3. Start of behaviours that became active since the last frame
//   4. physics steps: FixedUpdate, then each module's FixedStep, as many
//      fixed 0.02 s steps of game time as the accumulator holds
//   5. Update
//   6. staged routines and delayed calls
//   7. value animations
//   8. modules' AfterUpdate (animation sampling: sees this frame's
//      parameters and tweened transforms, before LateUpdate reads poses)
//   9. LateUpdate
//  10. destruction queue flushed
//  11. modules' EndFrame (per-frame input flags cleared, saves written)

//
// A module's own header needs only engine_module.h; this one is for the code
// that makes, steps or looks inside an engine.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace eng {

class Scheduler;
class TweenStore;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();
  // Makes this engine the current one (Step does it for the frame it runs).
  void MakeCurrent();

  Scene& scene() { return _scene; }
  Clock& clock() { return _clock; }
  Scheduler& scheduler() { return *_scheduler; }
  TweenStore& tweens() { return *_tweens; }
  LayerTable& layers() { return _layers; }
  RandomStream& random() { return _random; }
  // This engine's own log sinks: they hear only the lines logged in it.
  LogSinks& log() { return _log; }

  // Modules run in the order added; the engine owns them. One of each type.
  template <class M, class... Args>
  M* AddModule(Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M* raw = m.get();
    const size_t slot = detail::MODULE_SLOT<M>;
    if (_bySlot.size() <= slot) _bySlot.resize(slot + 1, nullptr);
    _bySlot[slot] = raw;
    _modules.push_back(std::move(m));
    return raw;
  }
  template <class M>
  M* GetModule() const {
    const size_t slot = detail::MODULE_SLOT<M>;
    return slot < _bySlot.size() ? static_cast<M*>(_bySlot[slot]) : nullptr;
  }
  // The module of type M, made on first use (given this engine, when M
  // takes one in its constructor).
  template <class M>
  M& Module() {
    if (M* m = GetModule<M>()) return *m;
    if constexpr (std::is_constructible_v<M, Engine&>) return *AddModule<M>(*this);
    else return *AddModule<M>();
  }

  // Runs one frame that took `unscaledDt` seconds of real time (finite, >= 0).
  void Step(float unscaledDt);
  // Fixed frame time for headless runs (seconds; 0 turns it off).
  void SetFixedFrameTime(float dt) { _fixedFrameTime = dt; }
  float fixedFrameTime() const { return _fixedFrameTime; }
  // Runs n frames of the fixed frame time (1/60 s when none is set).
  void RunFrames(int n);
  // Runs frames until `seconds` of game time have passed (at most maxFrames).
  void RunForGameSeconds(double seconds, int maxFrames = 1000000);

 private:
  void StepModules(void (EngineModule::*hook)());

  Scene _scene;
  Clock _clock;
  // Held apart so that this header needs neither's definition.
  std::unique_ptr<Scheduler> _scheduler;
  std::unique_ptr<TweenStore> _tweens;
  LayerTable _layers;
  RandomStream _random;
  LogSinks _log;  // before the modules: a module going may still log
  std::vector<std::unique_ptr<EngineModule>> _modules;
  std::vector<EngineModule*> _bySlot;
  float _fixedFrameTime = 0;
};

}  // namespace eng
