// How a boss answers the end of its fight, for the player to see. A boss
// whose crowd has run out while it still stands throws up its arms and
// roars (its controller's "Taunt") and has the fight camera close in on it,
// so the wait before the lose page shows the game answering. A beaten
// boss's fall lands (its death clip calls Landed as it hits the ground) with
// a burst of dust where it lies and a jolt of the camera. Watches the
// battle; the fight itself is not told.
#pragma once

#include "platform/core/scene.h"

class Boss;

class BossReactions : public eng::BehaviourOf<BossReactions> {
 public:
  eng::ObjectRef dust;       // effect template: the burst where the boss lands
  float focusHeight = 3.f;   // the camera closes in on this point over the boss's feet, at full size

  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

  // The fall has reached the ground.
  void Landed();
  bool taunting() const { return _taunting; }

 private:
  // The battle has begun and this boss's crowd has nobody left standing.
  bool CrowdBeaten() const;

  eng::Ref<Boss> _boss;
  bool _taunting = false;
};
