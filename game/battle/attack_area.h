// The places around a boss where its crowd stands to fight: half rings in
// front of the boss, the first at `radis`, each further one `extendRadisAdd`
// wider, places spaced by the step formula, handed out oldest first.
// `StartPos` is the marker where the crowd gathers before fanning out.
#pragma once

#include <deque>

#include "platform/core/scene.h"
#include "platform/core/scheduler.h"

class AttackArea : public eng::BehaviourOf<AttackArea> {
 public:
  // The largest ring radius and widening content may give (world units).
  static constexpr float MAX_RING_RADIUS = 100;
  // Places on one half ring at most: a step that rounds to nothing still
  // gives a countable ring.
  static constexpr int MAX_PLACES_PER_RING = 10000;

  float radis = 5.0f;
  float extendRadis = 5.0f;
  float extendRadisAdd = 0.8f;
  float angleStep = 0;
  float dis = 1.0f;
  eng::ObjectRef StartPos;
  int32_t count = 0;
  float angle = 0;
  eng::ObjectRef perfab;
  std::deque<eng::Vec3> attackPos;

  void Awake() override;
  void Start() override;
  void Describe(eng::FieldVisitor& v) override;

  eng::Vec3 GetPoint();
  // Degrees between neighbouring places: twice the angle a chord of `step`
  // subtends on a circle of radius r (the factor is 360/pi on purpose, which
  // keeps neighbours about 2 x step apart).
  static float CalculateEqualStepRotation(float r, float step);
  static eng::Vec3 RotateRound(const eng::Vec3& position, const eng::Vec3& center, const eng::Vec3& axis,
                               float angle);
  // The initial fill of 100 places.
  void CreatPos();
  // Adds addNum places, continuing the pattern.
  void CreatPos(int addNum);
  // Clones `perfab` at each place, one every deleyTime seconds (a staged routine).
  eng::RoutineId CreatPos(float deleyTime);

 private:
  // Opens the next ring when the current one is full; returns the place at `angle`.
  eng::Vec3 NextPlace();
  // angle += angleStep, without the drift of a long running sum.
  void AdvanceAngle();
  float _angleCarry = 0;
};
