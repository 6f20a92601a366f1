// Where a drawn thing stood at the last two ticks, so a frame drawn between
// ticks places it part of the way from one to the other (see
// engine_ticks.h). The render world records every drawn thing at the end of
// each tick while its engine's clock blends drawing; a backend asks for the
// blended matrix. A copy starts with no record (a clone has not been drawn).
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace eng {

class TickPlacement {
 public:
  // A thing that moved farther than this in one tick was put somewhere
  // else (a pooled person taken up again, a level loaded): it is drawn
  // where it is now, not slid there.
  static constexpr float JUMP_DISTANCE = 3.f;

  TickPlacement() = default;
  TickPlacement(const TickPlacement&) {}
  TickPlacement& operator=(const TickPlacement&) { return *this; }

  // Takes `o`'s world placement as that of tick `tick` (the clock's frame
  // count); the tick before's is the one recorded last if that was tick - 1,
  // else the same.
  void Record(const SceneObject& o, int64_t tick);
  // Whether the record is of `o` at tick `tick`.
  bool IsOf(const SceneObject& o, int64_t tick) const { return _tick == tick && _object == o.id(); }
  // The world matrix `blend` of the way from the tick before to the last
  // one (0 to 1): position and scale straight, rotation along the shorter arc.
  glm::mat4 Matrix(float blend) const;
  Vec3 Position(float blend) const { return glm::mix(_position[0], _position[1], blend); }
  Quat Rotation(float blend) const;

 private:
  Vec3 _position[2]{};
  Quat _rotation[2]{Quat{1, 0, 0, 0}, Quat{1, 0, 0, 0}};
  Vec3 _scale[2]{Vec3{1, 1, 1}, Vec3{1, 1, 1}};
  Id _object;
  int64_t _tick = -1;
  uint32_t _serial = 0;  // the object's placement serial when last read
  bool _still = false;    // both ticks alike: nothing to blend
};

}  // namespace eng
