// Vectors, rotations and colours with the engine's conventions.
//
// World axes: +z forward (down the road), +x right, +y up. Rotations follow a
// left-handed engine: a positive turn about +y swings +z toward +x, a positive
// turn about +x tips +z down toward -y. glm's quaternion arithmetic gives
// exactly these results for these axes, so the types are glm's and the helpers
// below only add the engine's vocabulary (Euler angles in degrees, look
// rotations, signed angles).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
float Magnitude(const Vec3& v);
// Unit vector, or the zero vector for (near) zero input.
Vec3 Normalized(const Vec3& v);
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
Quat LookRotation(const Vec3& forward, const Vec3& up = UP);
// Spherical interpolation along the shorter arc, t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);

// ---- Colours ------------------------------------------------------------------
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};
Color LerpColor(const Color& a, const Color& b, float t);

}  // namespace eng
