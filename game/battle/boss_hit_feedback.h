// Makes each hit a boss takes readable from the fight camera: the body is
// knocked back and springs forward again, and a hit number rises over the
// boss's body. Watches the boss's hit points, so the fight itself is not
// told about it. (The flash is the boss's own.) A boss shows one number at
// a time: a new hit's number replaces the last one, so numbers never pile
// up; the number is placed and sized by the size the hit shrinks the boss
// to, so it stays under the boss's bar; and the last one goes soon after the
// boss has fallen.
#pragma once

#include "platform/core/scene.h"

class Boss;

class BossHitFeedback : public eng::BehaviourOf<BossHitFeedback> {
 public:
  eng::ObjectRef body;       // the child knocked back
  eng::ObjectRef hitNumber;  // pop-up template with a TextEffect, shown as "-1"
  float knockBack = 0.6f;    // how far back the body goes, in the boss's own units
  float knockSeconds = 0.3f;
  float numberHeight = 3.6f; // over the boss's feet at full size
  float numberScale = 2.5f;  // at full size
  // Game seconds the last number stays once the boss has fallen.
  static constexpr float NUMBER_AFTER_FALL = 0.3f;

  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  void ShowHitNumber();

  eng::Ref<Boss> _boss;
  eng::ObjectRef _number;  // the number up now
  float _fallenFor = -1;   // game seconds since the boss fell; -1 while it stands
  int32_t _lastHp = 0;
  float _knockTime = -1;  // game seconds since the last hit; -1 when at rest
  eng::Vec3 _rest{0, 0, 0};
};
