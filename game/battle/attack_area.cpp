#include "game/battle/attack_area.h"

#include <algorithm>
#include <cmath>

#include "platform/core/float_math.h"
#include "platform/core/scheduler.h"

namespace {
constexpr float PI = 3.1415927f;
constexpr int INITIAL_PLACES = 100;
// A ring is full once the angle passes 180 degrees by a degree (which lets
// the place at 180 through despite rounding), or by half a step when the
// steps are smaller than that, so a ring of many places still ends at 180.
constexpr float RING_FULL_SLACK = 1.f;
// Whole places that fit on the half ring of radius r; the count is cut to
// 1..MAX_PLACES_PER_RING before it becomes an int, since a step of nothing
// (a ring grown past the float range) or of more than half a turn (no arcsine)
// has no int to be.
int PlacesOnHalfRing(float r, float dis) {
  const float places = 180.f / AttackArea::CalculateEqualStepRotation(r, dis);
  if (!(places >= 1)) return 1;
  if (places >= static_cast<float>(AttackArea::MAX_PLACES_PER_RING)) return AttackArea::MAX_PLACES_PER_RING;
  return static_cast<int>(places);
}

}  // namespace

void AttackArea::Describe(eng::FieldVisitor& v) {
  v("radis", radis);
  v("extendRadisAdd", extendRadisAdd);
  v("dis", dis);
  v("StartPos", StartPos);
  v("perfab", perfab);
}

void AttackArea::Awake() {
  extendRadis = radis;
  attackPos.clear();
}

void AttackArea::Start() { CreatPos(); }

float AttackArea::CalculateEqualStepRotation(float r, float step) {
  return 2.f * eng::Asin(step * 0.5f / r) * 360.f / PI;
}

eng::Vec3 AttackArea::RotateRound(const eng::Vec3& position, const eng::Vec3& center, const eng::Vec3& axis,
                                  float angleDeg) {
  return center + eng::AngleAxisDeg(angleDeg, axis) * (position - center);
}

void AttackArea::AdvanceAngle() {
  // Summed with its rounding carried along: a ring of thousands of places
  // would otherwise drift by more than half a step before it reaches 180.
  const float y = angleStep - _angleCarry;
  const float t = angle + y;
  _angleCarry = (t - angle) - y;
  angle = t;
}

eng::Vec3 AttackArea::NextPlace() {
  if (angle > 180.f + std::min(RING_FULL_SLACK, 0.5f * angleStep)) {
    extendRadis += extendRadisAdd;
    angle = 0;
    _angleCarry = 0;
    angleStep = 180.f / static_cast<float>(PlacesOnHalfRing(extendRadis, dis));
  }
  float a = angle * PI / 180.f;
  eng::Vec3 direction{eng::Cos(a), 0, -eng::Sin(a)};
  return object().position() + direction * extendRadis;
}

void AttackArea::CreatPos() {
  angleStep = CalculateEqualStepRotation(extendRadis, dis);
  while (count < INITIAL_PLACES) {
    attackPos.push_back(NextPlace());
    AdvanceAngle();
    ++count;
  }
}

void AttackArea::CreatPos(int addNum) {
  angleStep = CalculateEqualStepRotation(extendRadis, dis);
  for (int i = 0; i < addNum; ++i) {
    attackPos.push_back(NextPlace());
    AdvanceAngle();
  }
}

eng::RoutineId AttackArea::CreatPos(float deleyTime) {
  angleStep = CalculateEqualStepRotation(extendRadis, dis);
  eng::Ref<AttackArea> self(this);
  bool resumed = false;
  // The count is checked before each wait, not after it: a marker whose wait
  // has begun is still made, even if the initial fill completes meanwhile.
  return eng::Routines().StartRoutine(this, [self, deleyTime, resumed]() mutable {
    AttackArea* area = self.Get();
    if (!area) return eng::Wait::Done();
    if (resumed) {
      eng::Vec3 place = area->NextPlace();
      if (eng::SceneObject* t = area->perfab.Get()) eng::CurrentScene().Clone(*t, place, eng::IDENTITY);
      ++area->count;
      area->AdvanceAngle();
    }
    resumed = true;
    if (area->count >= INITIAL_PLACES) return eng::Wait::Done();
    return eng::Wait::Seconds(deleyTime);
  });
}

eng::Vec3 AttackArea::GetPoint() {
  if (attackPos.empty()) CreatPos(10);
  eng::Vec3 p = attackPos.front();
  attackPos.pop_front();
  return p;
}
