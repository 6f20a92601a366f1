// Cameras: joining the render world, and the perspective mapping between
// world points and screen pixels.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/float_math.h"
#include "platform/core/tween.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"

namespace eng {

namespace {
constexpr float DEG_TO_RAD = 0.017453292519943295f;
// A point exactly in the camera's plane has no screen position; nudging it
// keeps the result finite.
constexpr float MIN_DEPTH = 1e-6f;

float Aspect(const Vec2& screen) { return screen.y > 0 ? screen.x / screen.y : 1.f; }
}  // namespace

// Asks for the engine first because RenderWorld::Current is looked up only while one is running;
// null otherwise.
Camera* Camera::main() { return Engine::HasCurrent() ? RenderWorld::Current().MainCamera() : nullptr; }

// Joins the world of the object's own scene, and OnDisable must leave that same one, so neither
// goes through Current.
void Camera::OnEnable() { RenderWorld::Of(object().scene()).Add(this); }
void Camera::OnDisable() { RenderWorld::Of(object().scene()).Remove(this); }

// Pixels count from y = 0 at ndcY -1, upward with the camera's own y. With a 90 degree view on a
// 200 x 100 screen, local (2, 0, 2) has halfHeight 2 and ndcX 2 / (2 * 2) = 0.5, which gives pixel
// (150, 50).
Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& screen) const {
  const SceneObject& o = object();
  Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
  // Keeps the sign, so a point just behind the camera stays behind. The returned z is the depth
  // before the nudge; a negative one means the point is behind and its x and y are mirrored.
  float depth = std::fabs(local.z) < MIN_DEPTH ? std::copysign(MIN_DEPTH, local.z) : local.z;
  float halfHeight = Tan(fieldOfView * 0.5f * DEG_TO_RAD) * depth;
  float ndcX = local.x / (halfHeight * Aspect(screen));
  float ndcY = local.y / halfHeight;
  return {(ndcX + 1) * 0.5f * screen.x, (ndcY + 1) * 0.5f * screen.y, local.z};
}

// The inverse of WorldToScreenPoint: point.z is the depth along the camera's forward axis, not the
// distance to the point.
Vec3 Camera::ScreenToWorldPoint(const Vec3& point, const Vec2& screen) const {
  float w = std::max(1.f, screen.x);
  float h = std::max(1.f, screen.y);
  float ndcX = point.x / w * 2 - 1;
  float ndcY = point.y / h * 2 - 1;
  float halfHeight = Tan(fieldOfView * 0.5f * DEG_TO_RAD) * point.z;
  Vec3 local{ndcX * halfHeight * Aspect(screen), ndcY * halfHeight, point.z};
  const SceneObject& o = object();
  return o.position() + o.rotation() * local;
}

glm::mat4 Camera::ViewMatrix() const {
  const SceneObject& o = object();
  // Built from position and rotation alone, so an object's scale never reaches the view.
  glm::mat4 world = glm::translate(glm::mat4(1.f), o.position()) * glm::mat4_cast(o.rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::DrawnViewMatrix() const {
  const RenderWorld& world = RenderWorld::Of(object().scene());
  // Between ticks the view comes from the blended tick placement; otherwise it is the object's
  // present one.
  if (!world.DrawsBlended(object(), tickPlacement)) return ViewMatrix();
  const float blend = world.drawBlend();
  return glm::inverse(glm::translate(glm::mat4(1.f), tickPlacement.Position(blend)) *
                      glm::mat4_cast(tickPlacement.Rotation(blend)));
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // Left-handed: camera space looks along +z, as the engine's objects do.
  return glm::perspectiveLH_NO(fieldOfView * DEG_TO_RAD, aspect, nearClip, farClip);
}

void Camera::Describe(FieldVisitor& v) {
  v("fieldOfView", fieldOfView);
  v("nearClip", nearClip);
  v("farClip", farClip);
  v("background", background);
}

TweenHandle TweenFieldOfView(Camera* camera, float to, float duration) {
  Ref<Camera> cam(camera);
  float from = camera->fieldOfView;
  // The start value is read now, not at the first step. The Ref lets a step do nothing once the
  // camera is gone.
  return Tweens::To(ObjectRef(&camera->object()), duration, [cam, from, to](float k) {
    if (Camera* c = cam.Get()) c->fieldOfView = Lerp(from, to, k);
  });
}

}  // namespace eng
