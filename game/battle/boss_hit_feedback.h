// Makes each hit a boss takes readable from the fight camera: the body is
// knocked back and springs forward again, and a hit number rises over the
// boss's head. Watches the boss's hit points, so the fight itself is not
// told about it. (The flash is the boss's own.)
#pragma once

#include "platform/core/scene.h"

class Boss;

class BossHitFeedback : public eng::BehaviourOf<BossHitFeedback> {
 public:
  eng::ObjectRef body;       // the child knocked back
  eng::ObjectRef hitNumber;  // pop-up template with a TextEffect, shown as "-1"
  float knockBack = 0.6f;    // how far back the body goes, in the boss's own units
  float knockSeconds = 0.3f;
  float numberHeight = 4.6f; // over the boss's feet at full size
  float numberScale = 2.5f;

  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  void ShowHitNumber();

  eng::Ref<Boss> _boss;
  int32_t _lastHp = 0;
  float _knockTime = -1;  // game seconds since the last hit; -1 when at rest
  eng::Vec3 _rest{0, 0, 0};
};
