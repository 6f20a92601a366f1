// The main camera's moves at the fight, after its glide there: a slow push
// toward a boss that has beaten its crowd, turning partly to it (the other
// fight may still be going on), for the wait
// before the lose page (with two such bosses, half as far, toward the
// middle of them);
// and a short jolt when a beaten boss hits the ground.
#pragma once

#include "platform/core/scene.h"
#include "platform/core/tween.h"

class FightCamera : public eng::BehaviourOf<FightCamera> {
 public:
  float closeIn = 0.25f;         // share of the way to the boss the push covers
  float turn = 0.6f;             // share of the turn that would face the boss square
  float closeInSeconds = 2.5f;   // game seconds; the lose page comes after 2
  float joltStrength = 0.3f;     // world units
  float joltSeconds = 0.35f;

  void Describe(eng::FieldVisitor& v) override;

  // Starts the push toward `on`, or turns it toward the middle of every
  // point asked for so far.
  void CloseIn(const eng::Vec3& on);
  void Jolt();

 private:
  eng::Vec3 _focusSum{0, 0, 0};
  int _focusCount = 0;
  eng::TweenHandle _move, _turn;
};
