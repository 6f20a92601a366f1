// Vectors, rotations and colours with the engine's conventions.
//
// World axes: +z forward, +x right, +y up. Rotations follow a
// left-handed engine: a positive turn about +y swings +z toward +x, a positive
// turn about +x tips +z down toward -y. glm's quaternion arithmetic gives
// exactly these results for these axes, so the types are glm's and the helpers
// below only add the engine's vocabulary (Euler angles in degrees, look
// rotations, signed angles).
//
// The helpers compute with the engine's own float functions (float_math.h),
// never the C library's, so a rotation comes out the same to the bit on every
// platform. glm functions that reach the C library's sin, cos or acos
// (glm::angleAxis, glm::slerp, glm::eulerAngles, glm::rotate, a quaternion
// built from Euler angles) stay out of anything that decides the game; these
// helpers stand in for them. The ones run for every character each frame
// (Magnitude, Normalized, LookRotation, Slerp) are inline and normalise once.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/float_math.h"

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// ---- Axes -------------------------------------------------------------------
inline constexpr Vec3 RIGHT{1, 0, 0};
inline constexpr Vec3 UP{0, 1, 0};
inline constexpr Vec3 FORWARD{0, 0, 1};
inline constexpr Vec3 ZERO{0, 0, 0};
inline constexpr Vec3 ONE{1, 1, 1};
inline const Quat IDENTITY{1, 0, 0, 0};

// ---- Scalars ------------------------------------------------------------------
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Lerp with t clamped to 0..1, as the engine's own lerps do.
inline Vec3 LerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

// ---- Vectors ------------------------------------------------------------------
// Below this length a direction counts as none (Normalized gives zero).
inline constexpr float MIN_DIRECTION = 1e-5f;
inline float Magnitude(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Unit vector, or the zero vector for (near) zero input.
inline Vec3 Normalized(const Vec3& v) {
  float m = Magnitude(v);
  return m > MIN_DIRECTION ? v / m : ZERO;
}
// The vector with its world-up part removed.
inline Vec3 Horizontal(const Vec3& v) { return {v.x, 0, v.z}; }
// Unsigned angle between two directions, degrees 0..180.
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to`, degrees -180..180, positive when the turn is a
// positive rotation about `axis` (e.g. +z to +x about +y is +90).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// ---- Rotations ----------------------------------------------------------------
// Euler angles in degrees, applied z, then x, then y (about world axes).
Quat EulerDeg(const Vec3& degrees);
inline Quat EulerDeg(float x, float y, float z) { return EulerDeg(Vec3{x, y, z}); }
// Euler angles (degrees, each 0..360) that EulerDeg turns back into q.
Vec3 ToEulerDeg(const Quat& q);
Quat AngleAxisDeg(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up leans toward `up`.
// A zero forward gives the identity.
inline Quat LookRotation(const Vec3& forward, const Vec3& up = UP);
// The turn about +y that faces (x, 0, z): LookRotation of a level forward
// with up +y, which is what a character walking on level ground asks for.
inline Quat YawRotation(float x, float z);
// Spherical interpolation along the shorter arc, t clamped to 0..1. Two
// rotations less than about two degrees apart blend linearly, then normalised:
// there the chord strays from the arc by under 3e-7 radians.
inline Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);

// ---- Colours ------------------------------------------------------------------
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};
Color LerpColor(const Color& a, const Color& b, float t);

// ---- Inline definitions ---------------------------------------------------------

namespace detail {
// Any forward with any up: one normalisation of the forward and one of the
// right, then the quaternion of the basis.
Quat LookRotationGeneral(const Vec3& forward, const Vec3& up);
// Slerp of unit a and b with 0 <= cos(angle) = d < the linear threshold.
Quat SlerpArc(const Quat& a, const Quat& b, float d, float t);
// Cosine of half the angle between two rotations above which Slerp blends
// linearly (half-angles under 0.02 radians).
inline constexpr float SLERP_LINEAR_ABOVE = 0.9998f;
}  // namespace detail

inline Quat YawRotation(float x, float z) {
  float len = std::sqrt(x * x + z * z);
  if (!(len > MIN_DIRECTION)) return IDENTITY;
  // The half-angle quaternion of the turn from +z to (x, z) lies along
  // (len + z, x). Facing ahead, len + z is the larger part; facing back it
  // is x^2 / (len - z), so (|x| / (len - z), sign x) points the same way
  // without cancelling or squaring a tiny x.
  if (z >= 0) {
    float ratio = x / (len + z);
    float inv = 1.f / std::sqrt(1.f + ratio * ratio);
    return Quat(inv, 0, ratio * inv, 0);
  }
  float ratio = std::fabs(x) / (len - z);
  float inv = 1.f / std::sqrt(1.f + ratio * ratio);
  return Quat(ratio * inv, 0, std::copysign(inv, x), 0);
}

inline Quat LookRotation(const Vec3& forward, const Vec3& up) {
  if (forward.y == 0 && up.x == 0 && up.z == 0 && up.y > 0) return YawRotation(forward.x, forward.z);
  return detail::LookRotationGeneral(forward, up);
}

inline Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  float d = glm::dot(a, b);
  Quat bb = d < 0 ? -b : b;
  d = std::fabs(d);
  if (d > detail::SLERP_LINEAR_ABOVE) {
    Quat q = a + (bb - a) * t;
    return q * (1.f / std::sqrt(glm::dot(q, q)));
  }
  return detail::SlerpArc(a, bb, d, t);
}

}  // namespace eng
