#include "platform/core/float_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/math_kernels.h"

namespace eng {

namespace k = kernels;

namespace {

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// 2/pi, 32 bits a word, after a word of zeros (the bits before the binary
// point), so a window may start up to 32 bits before it.
constexpr uint32_t TWO_OVER_PI_WORDS[] = {0x00000000u, 0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u,
                                          0xDB629599u, 0x3C439041u, 0xFE5163ABu, 0xDEBBC561u};

// 32 bits of the table from bit `at` on (0: the first bit of the zero word).
uint32_t TableBits(int at) {
  int word = at >> 5, shift = at & 31;
  uint32_t hi = TWO_OVER_PI_WORDS[word];
  if (shift == 0) return hi;
  return (hi << shift) | (TWO_OVER_PI_WORDS[word + 1] >> (32 - shift));
}

}  // namespace

namespace kernels {

// |x| >= 2^17: x = m * 2^e exactly (m a whole number of 24 bits), and
// x * 2/pi modulo 4 needs only the 96 bits of 2/pi that start where m * 2^e
// times a bit stops being a multiple of 4 (Payne and Hanek's reduction).
int ReduceHugeAngle(float x, double& r) {
  uint32_t b = Bits(x);
  uint64_t m = (b & 0x7FFFFFu) | 0x800000u;
  int e = static_cast<int>((b >> 23) & 0xFF) - 150;  // x = m * 2^e, e >= -6 here
  // Bit i of 2/pi (1 just after the point) is bit i + 31 of the table; the
  // window starts at i = e - 1, so m * window * 2^-94 is x * 2/pi mod 4.
  int at = e - 1 + 31;
  uint64_t w0 = TableBits(at), w1 = TableBits(at + 32), w2 = TableBits(at + 64);
  uint64_t p0 = m * w0, p1 = m * w1, p2 = m * w2;  // each below 2^56
  uint64_t low = p2 + (p1 << 32);
  uint64_t carry = low < p2 ? 1 : 0;
  uint32_t high = static_cast<uint32_t>(p0 + (p1 >> 32) + carry);  // bits 64..95 of the product
  // Bits 94..95 count quarter turns; bits 0..93 are the fraction, read as a
  // signed 94-bit number so a fraction past one half rounds the count up.
  int q = static_cast<int>(high >> 30) + static_cast<int>((high >> 29) & 1);
  uint64_t top = (static_cast<uint64_t>(high & 0x3FFFFFFFu) << 34) | (low >> 30);
  int64_t signedTop;
  std::memcpy(&signedTop, &top, sizeof signedTop);
  double fraction = static_cast<double>(signedTop) * 0x1p-64 + static_cast<double>(low & 0x3FFFFFFFu) * 0x1p-94;
  r = fraction * PI_2;
  if (x < 0) {
    r = -r;
    q = -q;
  }
  return q & 3;
}

void SinCosHugeDegrees(double degrees, double& s, double& c) {
  if (!std::isfinite(degrees)) {
    s = c = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  SinCosDegrees(std::fmod(degrees, 360.0), s, c);  // exact
}

}  // namespace kernels

// ---- Angles -----------------------------------------------------------------------

// Zero is the one input whose sign the reduction loses; sin(-0) is -0.

void SinCos(float radians, float& sine, float& cosine) {
  if (!std::isfinite(radians) || radians == 0) {
    sine = radians == 0 ? radians : radians - radians;
    cosine = radians == 0 ? 1.f : sine;
    return;
  }
  double r, s, c;
  int q = k::ReduceAngle(radians, r);
  k::SinCosQuadrant(r, q, s, c);
  sine = static_cast<float>(s);
  cosine = static_cast<float>(c);
}

float Sin(float radians) {
  if (!std::isfinite(radians) || radians == 0) return radians == 0 ? radians : radians - radians;
  double r;
  int q = k::ReduceAngle(radians, r);
  double v = (q & 1) ? k::CosPoly(r) : k::SinPoly(r);
  return static_cast<float>(q & 2 ? -v : v);
}

float Cos(float radians) {
  if (!std::isfinite(radians)) return radians - radians;
  double r;
  int q = k::ReduceAngle(radians, r);
  double v = (q & 1) ? k::SinPoly(r) : k::CosPoly(r);
  return static_cast<float>((q + 1) & 2 ? -v : v);
}

float Tan(float radians) {
  if (!std::isfinite(radians) || radians == 0) return radians == 0 ? radians : radians - radians;
  double r;
  int q = k::ReduceAngle(radians, r);
  double s = k::SinPoly(r), c = k::CosPoly(r);
  return static_cast<float>((q & 1) ? -c / s : s / c);
}

void SinCosDeg(float degrees, float& sine, float& cosine) {
  double s, c;
  k::SinCosDegrees(degrees, s, c);
  sine = static_cast<float>(s);
  cosine = static_cast<float>(c);
}

float SinDeg(float degrees) {
  float s, c;
  SinCosDeg(degrees, s, c);
  return s;
}

float CosDeg(float degrees) {
  float s, c;
  SinCosDeg(degrees, s, c);
  return c;
}

// ---- Inverses -------------------------------------------------------------------------

float Atan(float x) {
  double ax = std::fabs(static_cast<double>(x));
  return static_cast<float>(std::copysign(k::AtanPositive(ax), static_cast<double>(x)));
}

float Atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
  double a;
  if (ay == 0 && ax == 0) a = 0;
  else if (std::isinf(ax) && std::isinf(ay)) a = k::PI_4;
  else a = k::AngleOfQuadrantPoint(ay, ax);
  if (std::signbit(x)) a = k::PI - a;
  return static_cast<float>(std::copysign(a, static_cast<double>(y)));
}

float Asin(float x) {
  double d = x, ad = std::fabs(d);
  if (!(ad <= 1)) return std::isnan(x) ? x : NOT_A_NUMBER;
  double c = std::sqrt(1.0 - d * d);  // d * d and 1 - d * d are exact for a float d
  return static_cast<float>(std::copysign(k::AngleOfQuadrantPoint(ad, c), d));
}

float Acos(float x) {
  double d = x, ad = std::fabs(d);
  if (!(ad <= 1)) return std::isnan(x) ? x : NOT_A_NUMBER;
  double s = std::sqrt(1.0 - d * d);
  double a = k::AngleOfQuadrantPoint(s, ad);
  return static_cast<float>(d < 0 ? k::PI - a : a);
}

// ---- Exponentials and logarithms --------------------------------------------------------

float Exp(float x) {
  if (std::isnan(x)) return x;
  if (x > 200) return INF;
  if (x < -200) return 0;
  return static_cast<float>(k::Exp(x));
}

float Exp2(float x) {
  if (std::isnan(x)) return x;
  if (x > 200) return INF;
  if (x < -200) return 0;
  double n = k::RoundToWhole(x);
  double r = (static_cast<double>(x) - n) * k::LN2;  // x - n is exact
  return static_cast<float>(k::ExpPoly(r) * k::PowerOfTwo(static_cast<int>(n)));
}

float Log(float x) {
  if (!(x > 0) || std::isinf(x)) return x == 0 ? -INF : (x > 0 ? x : (std::isnan(x) ? x : NOT_A_NUMBER));
  return static_cast<float>(k::Log(x));
}

float Log2(float x) {
  if (!(x > 0) || std::isinf(x)) return x == 0 ? -INF : (x > 0 ? x : (std::isnan(x) ? x : NOT_A_NUMBER));
  int e;
  double lm = k::LogOfMantissa(x, e);
  return static_cast<float>(e + lm * k::LOG2E);  // exact at powers of two
}

namespace {
enum class Whole { No, Even, Odd };

Whole WholeKind(float y) {
  if (std::floor(y) != y) return Whole::No;  // infinities are whole here and even
  if (std::fabs(y) >= 0x1p24f) return Whole::Even;
  return (static_cast<int64_t>(y) & 1) ? Whole::Odd : Whole::Even;
}

// |x|^y for x >= 0 (or -0), y != 0, x != 1.
double PowAbs(double ax, double y) {
  if (ax == 0) return y < 0 ? std::numeric_limits<double>::infinity() : 0.0;
  if (std::isinf(ax)) return y < 0 ? 0.0 : std::numeric_limits<double>::infinity();
  double t = y * k::Log(ax);  // ln |x| to about 1e-13: e^t lands within a float step
  if (t > 200) return std::numeric_limits<double>::infinity();
  if (t < -200) return 0.0;
  return k::Exp(t);
}
}  // namespace

float Pow(float x, float y) {
  if (y == 0 || x == 1) return 1;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  double ax = std::fabs(static_cast<double>(x));
  if (std::isinf(y)) {
    if (ax == 1) return 1;  // (-1)^infinity
    return static_cast<float>((ax < 1) == (y < 0) ? std::numeric_limits<double>::infinity() : 0.0);
  }
  double v = PowAbs(ax, y);
  if (!std::signbit(x)) return static_cast<float>(v);
  Whole w = WholeKind(y);
  if (w == Whole::No) return x == 0 ? static_cast<float>(v) : NOT_A_NUMBER;  // (-0)^0.5 is +0
  return static_cast<float>(w == Whole::Odd ? -v : v);
}

}  // namespace eng
