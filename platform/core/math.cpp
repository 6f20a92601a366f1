/*
 * Builds rotations from angles and directions and reads angles back out of them. AngleAxisDeg,
 * LookRotation and FromToRotation rely on Normalized giving exactly ZERO for a vector too short to
 * have a direction, and answer IDENTITY then. Angles are degrees for callers and radians inside
 * the trigonometric calls.
 */
#include "platform/core/math.h"

#include <cmath>

namespace eng {

namespace {
constexpr float DEG_TO_RAD = 0.017453292519943295f;
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float EPSILON = 1e-5f;
}  // namespace

float Magnitude(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 Normalized(const Vec3& v) {
  float m = Magnitude(v);
  return m > EPSILON ? v / m : ZERO;
}

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where acos gives NaN.
  float c = Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return std::acos(c) * RAD_TO_DEG;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float unsignedAngle = Angle(from, to);
  float s = glm::dot(axis, glm::cross(from, to));
  // Opposite directions have a zero cross product, so they give +180, not -180.
  return s < 0 ? -unsignedAngle : unsignedAngle;
}

Quat AngleAxisDeg(float degrees, const Vec3& axis) {
  Vec3 n = Normalized(axis);
  if (n == ZERO) return IDENTITY;
  return glm::angleAxis(degrees * DEG_TO_RAD, n);
}

Quat EulerDeg(const Vec3& d) {
  // The rightmost factor acts first. ToEulerDeg is derived from this exact product, so the two
  // must change together.
  return AngleAxisDeg(d.y, UP) * AngleAxisDeg(d.x, RIGHT) * AngleAxisDeg(d.z, FORWARD);
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0) r += 360.f;
  // A tiny negative such as -1e-6 plus 360 rounds to 360 itself; this brings it back to 0.
  if (r >= 360.f) r -= 360.f;
  return r;
}
}  // namespace

Vec3 ToEulerDeg(const Quat& qIn) {
  // Inverse of R = Ry * Rx * Rz: read the angles off the rotated basis.
  Quat q = glm::normalize(qIn);
  Vec3 fwd = q * FORWARD;  // = Ry*Rx*z: (sin y cos x, -sin x, cos y cos x)
  Vec3 up = q * UP;
  Vec3 right = q * RIGHT;
  float sx = Clamp(-fwd.y, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Past about 89.7 degrees of pitch, cos x is nearly 0 and both atan2 calls below would work on
  // rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(fwd.x, fwd.z);
    // These are cos x sin z and cos x cos z; the shared factor is positive and cancels.
    z = std::atan2(right.y, up.y);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    y = std::atan2(-right.z, right.x);
    z = 0;
  }
  return {Wrap360(x * RAD_TO_DEG), Wrap360(y * RAD_TO_DEG), Wrap360(z * RAD_TO_DEG)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (f == ZERO) return IDENTITY;
  Vec3 r = glm::cross(up, f);
  if (Magnitude(r) < EPSILON) {
    // Up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? UP : RIGHT, f);
  }
  r = Normalized(r);
  // Recomputed from the other two axes, so the matrix is a pure rotation even when `up` was not
  // perpendicular to `forward`.
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: where +x, +y, +z go
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping the sign picks the shorter arc.
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(glm::slerp(a, bb, t));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 f = Normalized(from), t = Normalized(to);
  if (f == ZERO || t == ZERO) return IDENTITY;
  float d = glm::dot(f, t);
  if (d > 0.999999f) return IDENTITY;
  // Opposite directions leave the cross product without an axis, so any perpendicular serves for
  // the half turn. RIGHT fails when f lies along x, hence the second try with UP.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(RIGHT, f);
    if (Magnitude(axis) < EPSILON) axis = glm::cross(UP, f);
    return glm::angleAxis(3.14159265f, Normalized(axis));
  }
  return glm::angleAxis(std::acos(d), Normalized(glm::cross(f, t)));
}

Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace eng
