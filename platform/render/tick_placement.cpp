#include "platform/render/tick_placement.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

void TickPlacement::Record(const SceneObject& o, int64_t tick) {
  if (tick == _tick && o.id() == _object) return;
  const bool follows = tick == _tick + 1 && o.id() == _object;
  _tick = tick;
  _object = o.id();
  // Unmoved since the last read, and already still: most of a level's road.
  if (follows && _still && o.placementSerial() == _serial) return;
  _serial = o.placementSerial();
  if (follows) {
    _position[0] = _position[1];
    _rotation[0] = _rotation[1];
    _scale[0] = _scale[1];
  }
  _position[1] = o.position();
  _rotation[1] = o.rotation();
  _scale[1] = o.lossyScale();
  const Vec3 step = _position[1] - _position[0];
  if (!follows || glm::dot(step, step) > JUMP_DISTANCE * JUMP_DISTANCE) {
    _position[0] = _position[1];
    _rotation[0] = _rotation[1];
    _scale[0] = _scale[1];
  }
  _still = _position[0] == _position[1] && _rotation[0] == _rotation[1] && _scale[0] == _scale[1];
}

// A tick turns things by a few degrees: a straight blend, normalised, is as
// good as an arc there and costs less.
Quat TickPlacement::Rotation(float blend) const {
  Quat to = _rotation[1];
  if (glm::dot(_rotation[0], to) < 0) to = -to;
  return glm::normalize(_rotation[0] * (1 - blend) + to * blend);
}

glm::mat4 TickPlacement::Matrix(float blend) const {
  glm::mat4 m = glm::translate(glm::mat4(1), Position(blend)) * glm::mat4_cast(Rotation(blend));
  return glm::scale(m, glm::mix(_scale[0], _scale[1], blend));
}

}  // namespace eng
