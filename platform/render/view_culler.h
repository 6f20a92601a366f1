// Cheap, safe visibility for a frame's camera: a sphere is out when it lies
// wholly behind the camera, beside the view, or beyond the distance where
// fog has turned everything into the sky's colour. "Safe" means it may keep
// something the camera just misses, never drop something it sees.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"

namespace eng {

class ViewCuller {
 public:
  // Takes the camera's view and the frame's shape (width over height).
  void Prepare(const RenderWorld& world, const Camera& camera, float aspect);
  // A sphere in an object's own units (`center`, `radius`), carried by its
  // world matrix; the largest axis scale of `world` scales the radius.
  bool MaybeVisible(const glm::mat4& world, const Vec3& center, float radius) const;
  // The largest axis scale of `world`, for callers testing many spheres.
  static float LargestScale(const glm::mat4& world);
  bool MaybeVisibleScaled(const glm::mat4& world, const Vec3& center, float scaledRadius) const;

 private:
  // Camera-space rows and the view's half-size slopes.
  glm::mat4 _view{1};
  float _slopeX = 1, _slopeY = 1, _near = 0.3f, _far = 1e9f;
};

}  // namespace eng
