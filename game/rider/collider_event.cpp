/*
 * Gates each list with its own latch, checked together with the tag, so objects with another tag
 * do not use up the single run.
 */
#include "game/rider/collider_event.h"

namespace {
void RunAll(const std::vector<AuthoredCall>& calls) {
  for (const AuthoredCall& c : calls) c.Invoke();
}
}  // namespace

void ColliderEvent::Describe(eng::FieldVisitor& v) {
  v("enterDo", enterCalls);
  v("exitDo", exitCalls);
  v("compTag", compTag);
}

void ColliderEvent::Awake() {
  _onceEnterTrigger = false;
  _onceExitTrigger = false;
}

void ColliderEvent::OnTriggerEnter(eng::Collider& other) {
  if (_onceEnterTrigger || !other.object().CompareTag(compTag)) return;
  // Set before the calls run, so a call that leads to another entry cannot run the list again.
  _onceEnterTrigger = true;
  RunAll(enterCalls);
  enterDo.Invoke();
}

void ColliderEvent::OnTriggerExit(eng::Collider& other) {
  if (_onceExitTrigger || !other.object().CompareTag(compTag)) return;
  _onceExitTrigger = true;
  RunAll(exitCalls);
  exitDo.Invoke();
}
