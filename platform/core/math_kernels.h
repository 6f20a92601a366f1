// The polynomial kernels behind the engine's float functions (float_math.h)
// and its rotation helpers (math.h). Internal to platform/core.
//
// Every kernel works in double precision and its caller rounds the result to
// float once. The kernels are far more accurate than a float needs (relative
// error at most 2e-11, where a float's step is 6e-8), so the float results
// are the correctly rounded ones nearly always (all but about 1 in 20,000)
// and one step off at worst.
// Doubles give the same bits on every platform the game runs on, as long as
// nothing fuses a multiply and an add (the build says -ffp-contract=off) and
// nothing computes with more precision than a double (no x87).
//
// The coefficients come from tools/fit_float_kernels.py, which also prints
// each kernel's largest error; the split constants (PIO2_*, LN2_*) and the
// bits of 2/pi from the same script.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__FAST_MATH__)
#error "the engine's maths needs IEEE arithmetic: build without -ffast-math"
#endif
static_assert(FLT_EVAL_METHOD == 0, "float and double expressions must be evaluated at their own precision");

namespace eng::kernels {

inline constexpr double PI = 3.141592653589793;
inline constexpr double PI_2 = 1.5707963267948966;
inline constexpr double PI_4 = 0.7853981633974483;
inline constexpr double PI_6 = 0.5235987755982989;
inline constexpr double TWO_OVER_PI = 0.6366197723675814;
inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;
inline constexpr double SQRT3 = 1.7320508075688772;
inline constexpr double SQRT2 = 1.4142135623730951;
inline constexpr double TAN_PI_12 = 0.2679491924311227;
inline constexpr double LOG2E = 1.4426950408889634;
inline constexpr double LN2 = 0.6931471805599453;

// pi/2 in two parts: the first has 36 significant bits, so its product with
// a quadrant count below 2^17 is exact; the second is the rest, to 2^-91.
inline constexpr double PIO2_1 = 0x1.921fb54440000p+0;
inline constexpr double PIO2_2 = 0x1.68c234c4c6629p-39;
// ln 2 in two parts: the first has 40 significant bits, so its product with
// an exponent below 2^12 is exact.
inline constexpr double LN2_HI = 0x1.62e42fefa2000p-1;
inline constexpr double LN2_LO = 0x1.9ef35793c7673p-41;

// Adding and then subtracting this rounds a double below 2^51 to a whole
// number (ties to even) with plain arithmetic.
inline constexpr double ROUNDER = 0x1.8p52;

inline double RoundToWhole(double v) { return (v + ROUNDER) - ROUNDER; }

// ---- Sine and cosine of |r| <= pi/4 (a little past it is fine) ---------------
inline double SinPoly(double r) {
  constexpr double S0 = -0.16666666663855292, S1 = 0.008333331874710763, S2 = -0.00019840086735598006,
                   S3 = 2.724992582394754e-06;
  double z = r * r;
  return r + r * z * (S0 + z * (S1 + z * (S2 + z * S3)));
}

inline double CosPoly(double r) {
  constexpr double C0 = 0.0416666666643212, C1 = -0.0013888887672016876, C2 = 2.4800600377120665e-05,
                   C3 = -2.730095919713637e-07;
  double z = r * r;
  return 1.0 - 0.5 * z + z * z * (C0 + z * (C1 + z * (C2 + z * C3)));
}

// Sine and cosine of r + q * pi/2, from the reduced angle r and the quadrant q.
inline void SinCosQuadrant(double r, int q, double& s, double& c) {
  double sr = SinPoly(r), cr = CosPoly(r);
  switch (q & 3) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

// Sine of 0 <= a <= pi/2 (a slerp's angles), without a quadrant count.
inline double SinUpToHalfPi(double a) { return a <= PI_4 ? SinPoly(a) : CosPoly(PI_2 - a); }

// x = q * pi/2 + r with |r| <= pi/4 (a hair more where x * 2/pi rounds up);
// returns q. For finite x; beyond 2^17 the exact reduction of the .cpp.
int ReduceHugeAngle(float x, double& r);
inline int ReduceAngle(float x, double& r) {
  double ax = x < 0 ? -static_cast<double>(x) : static_cast<double>(x);
  if (ax <= PI_4) {  // the game's angles mostly
    r = x;
    return 0;
  }
  if (!(ax < 0x1p17)) return ReduceHugeAngle(x, r);
  double k = RoundToWhole(static_cast<double>(x) * TWO_OVER_PI);
  // k * PIO2_1 and x - k * PIO2_1 are exact, and the rest of pi/2 leaves an
  // error below 2^-74: the float nearest a multiple of pi/2 in this range
  // (252.898209) is 4e-9 away from it, so its sine is still good to 2^-46.
  r = (static_cast<double>(x) - k * PIO2_1) - k * PIO2_2;
  return static_cast<int>(static_cast<int64_t>(k) & 3);
}

// Sine and cosine of an angle in degrees. Degrees reduce exactly (a multiple
// of 90 is a whole number), so a quarter turn gives exactly 1 and 0. The
// angle's size is reduced and its sign put back, so the sine is odd to the bit.
void SinCosHugeDegrees(double degrees, double& s, double& c);
inline void SinCosDegrees(double degrees, double& s, double& c) {
  double ad = degrees < 0 ? -degrees : degrees;
  if (!(ad < 0x1p40)) return SinCosHugeDegrees(degrees, s, c);
  double k = RoundToWhole(ad * (1.0 / 90.0));
  double r = ad - k * 90.0;  // exact: degrees came from a float
  SinCosQuadrant(r * DEG_TO_RAD, static_cast<int>(static_cast<int64_t>(k) & 3), s, c);
  if (std::signbit(degrees)) s = -s;
}

// ---- Arc tangent ---------------------------------------------------------------
// atan t for 0 <= t <= 1: beyond tan(pi/12) it turns to pi/6 + atan u with
// u = (t sqrt3 - 1) / (t + sqrt3), which stays within 0..tan(pi/12).
inline double AtanUnit(double t) {
  constexpr double A0 = -0.3333333330870751, A1 = 0.19999982829039895, A2 = -0.14283788531185376,
                   A3 = 0.1103492279860639, A4 = -0.07838769377003031;
  double base = 0;
  if (t > TAN_PI_12) {
    t = (t * SQRT3 - 1.0) / (t + SQRT3);
    base = PI_6;
  }
  double z = t * t;
  return base + (t + t * z * (A0 + z * (A1 + z * (A2 + z * (A3 + z * A4)))));
}

// atan t for t >= 0, infinity included.
inline double AtanPositive(double t) { return t <= 1.0 ? AtanUnit(t) : PI_2 - AtanUnit(1.0 / t); }

// The angle of the point (x, y) with x, y >= 0 and not both 0: 0..pi/2.
inline double AngleOfQuadrantPoint(double y, double x) {
  return y <= x ? AtanUnit(y / x) : PI_2 - AtanUnit(x / y);
}

// ---- Exponential and logarithm ----------------------------------------------------
// e^r for |r| <= ln2/2 (a hair more is fine).
inline double ExpPoly(double r) {
  constexpr double E0 = 0.5, E1 = 0.16666666718997417, E2 = 0.0416666667189772, E3 = 0.008333298483779547,
                   E4 = 0.0013888854050545525, E5 = 0.00019899273943304254, E6 = 2.485957763460653e-05;
  return 1.0 + r + r * r * (E0 + r * (E1 + r * (E2 + r * (E3 + r * (E4 + r * (E5 + r * E6))))));
}

// 2^n as a double, for -1022 <= n <= 1023.
inline double PowerOfTwo(int n) {
  uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// e^t for |t| <= 700.
inline double Exp(double t) {
  double n = RoundToWhole(t * LOG2E);
  double r = (t - n * LN2_HI) - n * LN2_LO;
  return ExpPoly(r) * PowerOfTwo(static_cast<int>(n));
}

// x = 2^e * m with sqrt(1/2) <= m < sqrt(2); returns ln m. For finite x > 0
// of a normal double (every float is one).
inline double LogOfMantissa(double x, int& e) {
  constexpr double L0 = 0.6666666666737509, L1 = 0.39999998797339875, L2 = 0.2857175453546504,
                   L3 = 0.2219140085479618, L4 = 0.19362653289480364;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  e = static_cast<int>(bits >> 52) - 1023;
  bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  double m;
  std::memcpy(&m, &bits, sizeof m);
  if (m > SQRT2) {
    m *= 0.5;
    ++e;
  }
  // ln m = ln((1 + s) / (1 - s)) = 2s + 2s^3/3 + ...
  double s = (m - 1.0) / (m + 1.0);
  double z = s * s;
  return 2.0 * s + s * z * (L0 + z * (L1 + z * (L2 + z * (L3 + z * L4))));
}

// ln x for finite x > 0 of a normal double.
inline double Log(double x) {
  int e;
  double lm = LogOfMantissa(x, e);
  return e * LN2_HI + (e * LN2_LO + lm);
}

}  // namespace eng::kernels
