#include "platform/core/math.h"

#include <cmath>

#include "platform/core/math_kernels.h"

namespace eng {

namespace k = kernels;

namespace {
constexpr float RAD_TO_DEG = 57.29577951308232f;
}  // namespace

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  float c = Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return Acos(c) * RAD_TO_DEG;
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
  double s, c;
  k::SinCosDegrees(0.5 * static_cast<double>(degrees), s, c);
  float fs = static_cast<float>(s);
  return Quat(static_cast<float>(c), n.x * fs, n.y * fs, n.z * fs);
}

Quat EulerDeg(const Vec3& d) {
  // Ry * Rx * Rz written out from the three half-angle turns.
  double sx, cx, sy, cy, sz, cz;
  k::SinCosDegrees(0.5 * static_cast<double>(d.x), sx, cx);
  k::SinCosDegrees(0.5 * static_cast<double>(d.y), sy, cy);
  k::SinCosDegrees(0.5 * static_cast<double>(d.z), sz, cz);
  return Quat(static_cast<float>(cx * cy * cz + sx * sy * sz), static_cast<float>(sx * cy * cz + cx * sy * sz),
              static_cast<float>(cx * sy * cz - sx * cy * sz), static_cast<float>(cx * cy * sz - sx * sy * cz));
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
  float x = Asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = Atan2(fwd.x, fwd.z);
    z = Atan2(right.y, up.y);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    y = Atan2(-right.z, right.x);
    z = 0;
  }
  return {Wrap360(x * RAD_TO_DEG), Wrap360(y * RAD_TO_DEG), Wrap360(z * RAD_TO_DEG)};
}

namespace detail {

namespace {
// The rotation whose columns are the orthonormal r, u, f (where +x, +y and +z
// go), from the largest of its four candidates so the square root is never
// of a tiny number.
Quat FromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
  float trace = r.x + u.y + f.z;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.f) * 2.f;  // 4w
    float inv = 1.f / s;
    return Quat(0.25f * s, (u.z - f.y) * inv, (f.x - r.z) * inv, (r.y - u.x) * inv);
  }
  if (r.x > u.y && r.x > f.z) {
    float s = std::sqrt(1.f + r.x - u.y - f.z) * 2.f;  // 4x
    float inv = 1.f / s;
    return Quat((u.z - f.y) * inv, 0.25f * s, (u.x + r.y) * inv, (f.x + r.z) * inv);
  }
  if (u.y > f.z) {
    float s = std::sqrt(1.f + u.y - r.x - f.z) * 2.f;  // 4y
    float inv = 1.f / s;
    return Quat((f.x - r.z) * inv, (u.x + r.y) * inv, 0.25f * s, (f.y + u.z) * inv);
  }
  float s = std::sqrt(1.f + f.z - r.x - u.y) * 2.f;  // 4z
  float inv = 1.f / s;
  return Quat((r.y - u.x) * inv, (f.x + r.z) * inv, (f.y + u.z) * inv, 0.25f * s);
}
}  // namespace

Quat LookRotationGeneral(const Vec3& forward, const Vec3& up) {
  float ff = glm::dot(forward, forward);
  if (!(ff > MIN_DIRECTION * MIN_DIRECTION)) return IDENTITY;
  Vec3 f = forward * (1.f / std::sqrt(ff));
  Vec3 r = glm::cross(up, f);
  float rr = glm::dot(r, r);
  if (!(rr >= MIN_DIRECTION * MIN_DIRECTION)) {
    // Up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? UP : RIGHT, f);
    rr = glm::dot(r, r);
  }
  r *= 1.f / std::sqrt(rr);
  return FromBasis(r, glm::cross(f, r), f);  // f and r are unit and square: so is their cross
}

Quat SlerpArc(const Quat& a, const Quat& b, float d, float t) {
  double dd = d;
  double s = std::sqrt(1.0 - dd * dd);  // sin of the angle between them; 1 - d^2 is exact for a float d
  double angle = k::AngleOfQuadrantPoint(s, dd);
  double inv = 1.0 / s;
  float wa = static_cast<float>(k::SinUpToHalfPi((1.0 - t) * angle) * inv);
  float wb = static_cast<float>(k::SinUpToHalfPi(t * angle) * inv);
  // a and b are unit, so is their blend along the arc: no normalising.
  return a * wa + b * wb;
}

}  // namespace detail

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 f = Normalized(from), t = Normalized(to);
  if (f == ZERO || t == ZERO) return IDENTITY;
  float d = glm::dot(f, t);
  if (d > 0.999999f) return IDENTITY;
  if (d < -0.999999f) {
    // A half turn about any axis square to from.
    Vec3 axis = glm::cross(RIGHT, f);
    if (Magnitude(axis) < MIN_DIRECTION) axis = glm::cross(UP, f);
    axis = Normalized(axis);
    return Quat(0, axis.x, axis.y, axis.z);
  }
  // The half-way quaternion: (1 + cos a, sin a * axis) has half the angle a.
  Vec3 c = glm::cross(f, t);
  Quat q(1.f + d, c.x, c.y, c.z);
  return q * (1.f / std::sqrt(glm::dot(q, q)));
}

Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace eng
