#include "platform/render/view_culler.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ViewCuller::Prepare(const RenderWorld& world, const Camera& camera, float aspect) {
  _view = camera.DrawnViewMatrix();
  _slopeY = std::tan(camera.fieldOfView * 0.5f * 0.017453293f);
  _slopeX = _slopeY * aspect;
  _near = camera.nearClip;
  _far = camera.farClip;
  // Past the fog's end everything has the fog's colour; when the sky has
  // that colour too, nothing there can be told from the sky.
  const RenderSettings& look = world.settings;
  Color sky = look.skybox ? look.skybox->color : camera.background;
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.02f; };
  if (look.fog && near(sky.r, look.fogColor.r) && near(sky.g, look.fogColor.g) && near(sky.b, look.fogColor.b))
    _far = std::min(_far, look.fogEnd);
}

float ViewCuller::LargestScale(const glm::mat4& world) {
  return std::sqrt(std::max({glm::dot(Vec3(world[0]), Vec3(world[0])), glm::dot(Vec3(world[1]), Vec3(world[1])),
                             glm::dot(Vec3(world[2]), Vec3(world[2]))}));
}

bool ViewCuller::MaybeVisible(const glm::mat4& world, const Vec3& center, float radius) const {
  return MaybeVisibleScaled(world, center, radius * LargestScale(world));
}

bool ViewCuller::MaybeVisibleScaled(const glm::mat4& world, const Vec3& center, float r) const {
  glm::vec4 at = _view * (world * glm::vec4(center, 1));
  float depth = at.z;
  if (depth + r < _near || depth - r > _far) return false;
  // Beside the view: the sphere lies wholly outside a side plane (slopes
  // widened by the radius, a cheap and safe test).
  float reach = r * 1.5f;
  return !(std::fabs(at.x) - reach > depth * _slopeX || std::fabs(at.y) - reach > depth * _slopeY);
}

}  // namespace eng
