// The engine's own float functions: sine, cosine, tangent, their inverses,
// exponentials, logarithms and powers.
//
// Use these, never std::sin and friends, for anything that decides the game
// (movement, physics, animation poses, timings, layout the pointer meets): a
// round must come out the same to the bit on every device, and the C
// libraries of the desktop and of the browser give different last bits for
// the same sin or atan2. These are our own code (double-precision kernels,
// math_kernels.h), so they give the same bits everywhere. Drawing and sound
// synthesis may keep the C library.
//
// Accuracy: each result is within one float step (ulp) of the exact value,
// and nearly always (all but about 1 in 20,000) the correctly rounded float;
// tests compare every function with the C library over dense sweeps and
// random inputs. Special values
// follow the C functions: NaN in gives NaN out, infinities and signed zeros
// as C99's annex F says, outside its domain (Asin(2), Log(-1)) NaN.
//
// These need no replacement because IEEE arithmetic defines them exactly and
// every platform computes them alike: + - * /, std::sqrt, std::fabs,
// std::floor, std::ceil, std::trunc, std::round, std::fmod, std::copysign.
// Nothing may fuse a multiply and an add (the build sets -ffp-contract=off).
#pragma once

namespace eng {

// ---- Angles in radians ----------------------------------------------------------
float Sin(float radians);
float Cos(float radians);
void SinCos(float radians, float& sine, float& cosine);
float Tan(float radians);

// ---- Angles in degrees (exact at whole quarter turns: SinDeg(180) is 0) ----------
float SinDeg(float degrees);
float CosDeg(float degrees);
void SinCosDeg(float degrees, float& sine, float& cosine);

// ---- Inverses, in radians -----------------------------------------------------------
// -pi/2..pi/2; NaN outside -1..1.
float Asin(float x);
// 0..pi; NaN outside -1..1.
float Acos(float x);
// -pi/2..pi/2.
float Atan(float x);
// The angle of the point (x, y): -pi..pi, the sign of y (Atan2(0, -1) is pi).
float Atan2(float y, float x);

// ---- Exponentials and logarithms --------------------------------------------------
float Exp(float x);
float Exp2(float x);
// Natural logarithm; -infinity at 0, NaN below.
float Log(float x);
float Log2(float x);
// x to the power y, with C's rules for zeros, infinities and negative bases
// (a negative base needs a whole power, else NaN).
float Pow(float x, float y);

}  // namespace eng
