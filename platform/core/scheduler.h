// Staged routines, delayed calls and event lists.
//
// A staged routine is a step function that says what to wait for next. Its
// first step runs at once, inside StartRoutine; later steps run in the frame
// loop after Update, once their wait is over. Waits count game time (the
// global time scale slows them; 0 freezes them). A routine ends when a step
// returns Wait::Done(), when it is stopped, or when its owner is destroyed or
// switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/scene.h"

namespace eng {

struct Wait {
  enum class Kind { Seconds, NextFrame, Done };
  Kind kind = Kind::Done;
  float seconds = 0;
  // Resume once this many seconds of game time have passed (never in the same frame).
  static Wait Seconds(float s) { return {Kind::Seconds, s}; }
  // Resume in the next frame.
  static Wait NextFrame() { return {Kind::NextFrame, 0}; }
  static Wait Done() { return {Kind::Done, 0}; }
};

using RoutineStep = std::function<Wait()>;

struct RoutineId {
  uint32_t value = 0;
  bool IsNull() const { return value == 0; }
};
struct DelayId {
  uint32_t value = 0;
  bool IsNull() const { return value == 0; }
};

class Scheduler {
 public:
  // Starts a routine owned by `owner` (null: owned by nobody) and runs its first step now.
  RoutineId StartRoutine(Behaviour* owner, RoutineStep step);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(const Behaviour* owner);
  bool IsRunning(RoutineId id) const;

  // Calls fn once after `seconds` of game time (real time if unscaled).
  // An owner, when given, cancels the call if it is destroyed or switched off first.
  DelayId Delay(float seconds, std::function<void()> fn, Behaviour* owner = nullptr, bool unscaled = false);
  void CancelDelay(DelayId id);

  // Frame loop: resumes routines and fires delayed calls that are due.
  void Tick(int64_t frame, double gameTime, double realTime);
  size_t RoutineCount() const { return _routines.size(); }
  size_t DelayCount() const { return _delays.size(); }

 private:
  struct Routine {
    uint32_t id;
    BehaviourRefBase owner;
    bool owned;
    RoutineStep step;
    Wait wait;
    double resumeAt;
    int64_t waitFrame;
    bool done;
  };
  struct Delayed {
    uint32_t id;
    BehaviourRefBase owner;
    bool owned;
    std::function<void()> fn;
    double dueAt;
    bool unscaled;
    int64_t startFrame;
    bool done;
  };
  void Arm(Routine& r, Wait w);

  struct Starting {
    uint32_t id = 0;
    Id owner;
    bool owned = false;
    bool stopped = false;
  };
  Starting _starting;  // the routine whose first step is running, if any
  std::vector<Routine> _routines;
  std::vector<Delayed> _delays;
  uint32_t _nextId = 1;
};

// The current engine's routines and delayed calls.
Scheduler& Routines();

// A list of callbacks with an argument list (void(), void(bool), void(int), void(float)).
template <class... Args>
class EventList {
 public:
  using Callback = std::function<void(Args...)>;
  void AddListener(Callback cb) { _callbacks.push_back(std::move(cb)); }
  void RemoveAllListeners() { _callbacks.clear(); }
  bool HasListeners() const { return !_callbacks.empty(); }
  size_t Count() const { return _callbacks.size(); }
  void Invoke(Args... args) const {
    // A copy: a callback may add listeners while the list runs.
    auto copy = _callbacks;
    for (auto& cb : copy)
      if (cb) cb(args...);
  }

 private:
  std::vector<Callback> _callbacks;
};

}  // namespace eng
