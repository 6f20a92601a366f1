#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/time.h"

namespace eng {

namespace {
bool OwnerGone(const BehaviourRefBase& owner, bool owned) {
  if (!owned) return false;
  Behaviour* b = owner.GetBase();
  return !b || !b->object().activeInHierarchy();
}
}  // namespace

void Scheduler::Arm(Routine& r, Wait w) {
  r.wait = w;
  r.resumeAt = Time::timePrecise() + w.seconds;
  r.waitFrame = Time::frameCount();
  if (w.kind == Wait::Kind::Done) r.done = true;
}

RoutineId Scheduler::StartRoutine(Behaviour* owner, RoutineStep step) {
  uint32_t id = _nextId++;
  Routine r{id, {}, owner != nullptr, std::move(step), {}, 0, 0, false};
  if (owner) r.owner.id = owner->id();
  // The first step runs before the routine is listed; a stop it asks for
  // (of itself or of its owner's routines) is remembered here. Saved and
  // restored, since a first step may start routines of its own.
  Starting outer = _starting;
  _starting = {id, r.owner.id, r.owned, false};
  Wait first = r.step();
  bool stopped = _starting.stopped;
  _starting = outer;
  Arm(r, first);
  if (!r.done && !stopped) _routines.push_back(std::move(r));
  return {id};
}

void Scheduler::StopRoutine(RoutineId id) {
  if (_starting.id == id.value) _starting.stopped = true;
  for (auto& r : _routines)
    if (r.id == id.value) r.done = true;
}

void Scheduler::StopAllRoutines(const Behaviour* owner) {
  if (!owner) return;
  if (_starting.owned && _starting.owner == owner->id()) _starting.stopped = true;
  for (auto& r : _routines)
    if (r.owned && r.owner.id == owner->id()) r.done = true;
}

bool Scheduler::IsRunning(RoutineId id) const {
  for (auto& r : _routines)
    if (r.id == id.value) return !r.done;
  return false;
}

DelayId Scheduler::Delay(float seconds, std::function<void()> fn, Behaviour* owner, bool unscaled) {
  uint32_t id = _nextId++;
  Delayed d{id, {}, owner != nullptr, std::move(fn), 0, unscaled, Time::frameCount(), false};
  if (owner) d.owner.id = owner->id();
  d.dueAt = (unscaled ? Time::unscaledTimePrecise() : Time::timePrecise()) + seconds;
  _delays.push_back(std::move(d));
  return {id};
}

void Scheduler::CancelDelay(DelayId id) {
  for (auto& d : _delays)
    if (d.id == id.value) d.done = true;
}

void Scheduler::Tick(int64_t frame, double gameTime, double realTime) {
  // Index loops over a range fixed now: steps may start routines and delays,
  // which push to the vectors; those join next frame.
  const size_t nr = _routines.size();
  for (size_t i = 0; i < nr; ++i) {
    if (_routines[i].done) continue;
    if (OwnerGone(_routines[i].owner, _routines[i].owned)) {
      _routines[i].done = true;
      continue;
    }
    Routine& r = _routines[i];
    if (r.waitFrame >= frame) continue;  // never resume in the frame that armed the wait
    if (r.wait.kind == Wait::Kind::Seconds && gameTime + 1e-9 < r.resumeAt) continue;
    RoutineStep step = std::move(r.step);  // the vector may grow during the step
    Wait w = step();
    Routine& again = _routines[i];
    again.step = std::move(step);
    if (!again.done) Arm(again, w);
  }
  std::erase_if(_routines, [](const Routine& r) { return r.done; });

  const size_t nd = _delays.size();
  for (size_t i = 0; i < nd; ++i) {
    Delayed& d = _delays[i];
    if (d.done) continue;
    if (OwnerGone(d.owner, d.owned)) {
      d.done = true;
      continue;
    }
    if (d.startFrame >= frame) continue;
    double now = d.unscaled ? realTime : gameTime;
    if (now + 1e-9 < d.dueAt) continue;
    d.done = true;
    auto fn = std::move(d.fn);
    if (fn) fn();
  }
  std::erase_if(_delays, [](const Delayed& d) { return d.done; });
}

}  // namespace eng
