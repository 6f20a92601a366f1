#include "game/rider/collider_event.h"

void ColliderEvent::Describe(eng::FieldVisitor& v) { v("compTag", compTag); }

void ColliderEvent::Awake() {
  _onceEnterTrigger = false;
  _onceExitTrigger = false;
}

void ColliderEvent::OnTriggerEnter(eng::Collider& other) {
  if (_onceEnterTrigger || !other.object().CompareTag(compTag)) return;
  _onceEnterTrigger = true;
  enterDo.Invoke();
}

void ColliderEvent::OnTriggerExit(eng::Collider& other) {
  if (_onceExitTrigger || !other.object().CompareTag(compTag)) return;
  _onceExitTrigger = true;
  exitDo.Invoke();
}
