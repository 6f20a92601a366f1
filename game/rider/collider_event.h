// A trigger volume that runs its entry list the first time an object with
// `compTag` comes in and its exit list the first time one goes out. Road
// pieces use the exit list to learn that the rider has left them.
#pragma once

#include <string>
#include <vector>

#include "game/rider/authored_call.h"
#include "platform/physics/physics.h"
#include "platform/core/scheduler.h"

class ColliderEvent : public eng::BehaviourOf<ColliderEvent> {
 public:
  eng::EventList<> enterDo;
  eng::EventList<> exitDo;
  // The calls content binds to each list; they run before the listeners
  // added at run time.
  std::vector<AuthoredCall> enterCalls;
  std::vector<AuthoredCall> exitCalls;
  std::string compTag = "Player";

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  void SetCompTag(const std::string& tag) { compTag = tag; }

 private:
  bool _onceEnterTrigger = false;
  bool _onceExitTrigger = false;
};
