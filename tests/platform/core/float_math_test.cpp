// The engine's float functions against the C library: accuracy over dense
// sweeps and random inputs, and the special values C gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/float_math.h"
#include "platform/core/random.h"

namespace {

// Runs the engine's float functions over large sets of inputs and compares each result with two
// references: the C library's float function and its double function rounded to float. The input
// builders feed tables of cases, Strays::Add gathers the worst distances for a case, and
// ExpectAccurate turns them into test failures that name the input. Distances are counted in steps
// between neighbouring floats, so one limit serves tiny and huge results alike. Special values and
// symmetry are checked bit for bit instead, since there the sign of a zero matters. Seeds are
// fixed, so a failing input comes back on the next run.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float PI_F = 3.14159265358979f;

// The bit pattern of a float, copied with memcpy because reading it through a cast pointer would
// break the aliasing rules.
uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float FromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Floats in order as whole numbers, so the distance of two is their number of
// steps apart (+0 and -0 are one place).
int64_t Ordered(float x) {
  // A float's sign bit is also the sign bit of the integer, so a negative float reads as a
  // negative integer. Dropping that bit leaves the magnitude, which is then negated: the smallest
  // positive float gives 1, its negative gives -1, and -0 (0x80000000) gives 0. Infinity lands one
  // step above the largest finite float.
  int32_t i;
  std::memcpy(&i, &x, sizeof i);
  return i < 0 ? -static_cast<int64_t>(i & 0x7FFFFFFF) : i;
}

int64_t UlpsApart(float a, float b) {
  // NaN patterns have no place in the order. Two NaNs count as agreement, while one NaN against a
  // number is the largest distance there is and so fails any limit.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  return std::llabs(Ordered(a) - Ordered(b));
}

// Deterministic inputs: splitmix64.
struct Inputs {
  uint64_t state;
  uint64_t Next() { return eng::SplitMix64(state); }
  // The shift keeps the top 24 bits, as many as a float holds exactly, and the scale by 2^-24
  // makes them a fraction from 0 up to but not including 1.
  float In(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) * 0x1p-24f; }
  // Any finite float, every exponent alike.
  float AnyFinite() {
    for (;;) {
      // The low 32 random bits serve as sign, exponent and fraction, so subnormals and both zeros
      // can turn up. A pattern with all exponent bits set is an infinity or a NaN and is drawn
      // again, about one time in 256.
      float x = FromBits(static_cast<uint32_t>(Next()));
      if (std::isfinite(x)) return x;
    }
  }
};

// Every input a sweep visits: dense steps over a range plus random ones.
std::vector<float> Sweep(float lo, float hi, int steps, int randoms, uint64_t seed, bool anyFinite = false) {
  std::vector<float> xs;
  // Both ends belong to the sweep, hence <=: 300,000 steps over -30..30 give 300,001 inputs 0.0002
  // apart.
  for (int i = 0; i <= steps; ++i) xs.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(steps));
  Inputs in{seed};
  // With anyFinite set the random inputs ignore lo and hi, which is why such callers pass 0 for
  // both.
  for (int i = 0; i < randoms; ++i) xs.push_back(anyFinite ? in.AnyFinite() : in.In(lo, hi));
  return xs;
}

// Every float between lo and hi (both of one sign), a stride of bit patterns apart.
std::vector<float> EveryNthFloat(float lo, float hi, uint32_t stride) {
  std::vector<float> xs;
  // For positive floats the next bit pattern is the next larger float, so a fixed stride gives
  // each power of two the same number of inputs: 0 to 1 in strides of 997 is about 1.07 million.
  // The largest finite pattern is 0x7F7FFFFF, far enough below 2^32 that adding the stride cannot
  // wrap round.
  for (uint32_t b = Bits(lo); b <= Bits(hi); b += stride) xs.push_back(FromBits(b));
  return xs;
}

std::vector<float> Join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the table of one-argument functions: the function under test, its two references and
// the inputs to try.
struct UnaryCase {
  const char* name;
  std::function<float(float)> ours;
  std::function<float(float)> library;    // the C library's float function
  std::function<double(double)> precise;  // its double function: the exact value as near as a float can tell
  std::vector<float> inputs;
  // Results this close to the exact value count as exact (at the zeros of a
  // function of degrees, where ours is exactly 0 and the double reference
  // is not).
  double absoluteSlack = 0;
};

// How far ours strays over a set of inputs.
struct Strays {
  // Worst distances in float steps, kept apart because the two references have different limits.
  int64_t worstExact = 0, worstLibrary = 0;
  size_t notRounded = 0, inputs = 0;  // results other than the correctly rounded float
  std::pair<float, float> atExact{}, atLibrary{};  // the inputs of the worst
  void Add(float ours, double exact, float library, std::pair<float, float> at, double slack = 0) {
    ++inputs;
    // The subtraction is done in double, so nothing of the exact value is lost. With slack 0 this
    // leaves early only when ours equals the double exactly. Two equal infinities subtract to NaN,
    // which fails the comparison, and they go on to count as 0 steps apart below.
    if (std::fabs(ours - exact) <= slack) return;
    // Rounding the double to float gives the correctly rounded result, so any distance from it
    // means ours was rounded differently. A double too large for a float becomes infinity here,
    // which is what ours must give too.
    int64_t e = UlpsApart(ours, static_cast<float>(exact)), l = UlpsApart(ours, library);
    if (e > 0) ++notRounded;
    // A strict comparison keeps the first input that reached the worst distance.
    if (e > worstExact) worstExact = e, atExact = at;
    if (l > worstLibrary) worstLibrary = l, atLibrary = at;
  }
};

std::string Text(std::pair<float, float> at) {
  // std::to_string prints six decimals, so 1e-30 would read as 0.000000; the bits tell which float
  // it was.
  std::string s = std::to_string(at.first) + " (bits " + std::to_string(Bits(at.first)) + ")";
  // One-argument functions pass NaN as the second value, and it is left out of the message.
  if (!std::isnan(at.second)) s += ", " + std::to_string(at.second) + " (bits " + std::to_string(Bits(at.second)) + ")";
  return s;
}

// Ours within one step of the exact value and two of the C library's float
// function (which may itself be one step off), and the correctly rounded
// float all but once in 10,000.
void ExpectAccurate(const char* name, const Strays& s) {
  EXPECT_LE(s.worstExact, 1) << name << " at " << Text(s.atExact) << " (" << s.inputs << " inputs)";
  EXPECT_LE(s.worstLibrary, 2) << name << " at " << Text(s.atLibrary);
  // For 400,000 inputs the limit is 40, so up to 39 results may miss the correct rounding. An
  // empty set of inputs fails as well, since 0 < 0 is false.
  EXPECT_LT(static_cast<double>(s.notRounded), 1e-4 * static_cast<double>(s.inputs))
      << name << ": " << s.notRounded << " of " << s.inputs << " not correctly rounded";
}

void ExpectAccurate(const UnaryCase& c) {
  Strays s;
  // The float converts to double without loss, so the precise function sees the very same input as
  // ours.
  for (float x : c.inputs) s.Add(c.ours(x), c.precise(x), c.library(x), {x, NOT_A_NUMBER}, c.absoluteSlack);
  ExpectAccurate(c.name, s);
}

TEST(FloatMath, OneArgumentFunctionsAgreeWithTheCLibrary) {
  // The floats nearest a multiple of pi/2 below 2^17 (found by trying every
  // one), where the reduction must keep the most bits, and their negatives.
  const std::vector<float> nearQuarterTurns = {0x1.f9cbe2p+7f,  0x1.f9cbe2p+8f,   0x1.2d97c8p+2f,  0x1.9a48dep+15f,
                                               0x1.f9cbe2p+9f,  0x1.2d97c8p+3f,   0x1.9a48dep+16f, 0x1.f9cbe2p+10f,
                                               -0x1.f9cbe2p+7f, -0x1.9a48dep+16f, -0x1.2d97c8p+2f};
  // The dense part covers the first few turns either side of zero and the random part reaches out
  // to 100,000, which is still below 2^17 = 131,072.
  const auto angles = Join(Join(Sweep(-30.f, 30.f, 300000, 100000, 1), Sweep(-1e5f, 1e5f, 0, 100000, 2)),
                           nearQuarterTurns);
  // Past 2^17 the reduction takes every bit of 2/pi it needs; right at the
  // switch, and anywhere up to the largest float.
  const auto huge = Join(Join(EveryNthFloat(120000.f, 140000.f, 7), Sweep(0, 0, 0, 200000, 3, true)),
                         EveryNthFloat(-140000.f, -120000.f, 7));
  const auto unit = Join(EveryNthFloat(0.f, 1.f, 997), EveryNthFloat(-1.f, -0.f, 997));
  const auto anyFinite = Sweep(0, 0, 0, 300000, 4, true);
  // Starts at the smallest subnormal rather than 0, whose logarithm is among the special values.
  // About 4,000 of the inputs are subnormal.
  const auto positive = EveryNthFloat(FromBits(1), std::numeric_limits<float>::max(), 2011);
  // The lambdas choose between the float and double overloads, which the bare name std::sin could
  // not do. C has no functions of degrees, so those rows use the rounded double result as the
  // library value as well. Their slack is needed at 180 degrees, for instance: the double sine is
  // tiny but not zero, and counts as hundreds of millions of steps from ours. Exp and Exp2 run
  // past both ends of the float range, as e^89 and 2^128 overflow and e^-104 rounds to 0.
  const UnaryCase cases[] = {
      {"Sin", eng::Sin, [](float x) { return std::sin(x); }, [](double x) { return std::sin(x); }, angles},
      {"Cos", eng::Cos, [](float x) { return std::cos(x); }, [](double x) { return std::cos(x); }, angles},
      {"Tan", eng::Tan, [](float x) { return std::tan(x); }, [](double x) { return std::tan(x); }, angles},
      {"Sin of huge angles", eng::Sin, [](float x) { return std::sin(x); }, [](double x) { return std::sin(x); }, huge},
      {"Cos of huge angles", eng::Cos, [](float x) { return std::cos(x); }, [](double x) { return std::cos(x); }, huge},
      {"Tan of huge angles", eng::Tan, [](float x) { return std::tan(x); }, [](double x) { return std::tan(x); }, huge},
      {"SinDeg", eng::SinDeg, [](float x) { return static_cast<float>(std::sin(x * (M_PI / 180))); },
       [](double x) { return std::sin(x * (M_PI / 180)); }, Sweep(-1000.f, 1000.f, 200000, 100000, 5), 1e-14},
      {"CosDeg", eng::CosDeg, [](float x) { return static_cast<float>(std::cos(x * (M_PI / 180))); },
       [](double x) { return std::cos(x * (M_PI / 180)); }, Sweep(-1000.f, 1000.f, 200000, 100000, 6), 1e-14},
      {"Asin", eng::Asin, [](float x) { return std::asin(x); }, [](double x) { return std::asin(x); }, unit},
      {"Acos", eng::Acos, [](float x) { return std::acos(x); }, [](double x) { return std::acos(x); }, unit},
      {"Atan", eng::Atan, [](float x) { return std::atan(x); }, [](double x) { return std::atan(x); },
       Join(Sweep(-20.f, 20.f, 200000, 0, 7), anyFinite)},
      {"Exp", eng::Exp, [](float x) { return std::exp(x); }, [](double x) { return std::exp(x); },
       Sweep(-104.f, 89.f, 500000, 100000, 8)},
      {"Exp2", eng::Exp2, [](float x) { return std::exp2(x); }, [](double x) { return std::exp2(x); },
       Sweep(-150.f, 128.f, 500000, 100000, 9)},
      {"Log", eng::Log, [](float x) { return std::log(x); }, [](double x) { return std::log(x); }, positive},
      {"Log2", eng::Log2, [](float x) { return std::log2(x); }, [](double x) { return std::log2(x); }, positive},
  };
  for (const auto& c : cases) ExpectAccurate(c);
}

struct BinaryInputs {
  const char* name;
  std::vector<std::pair<float, float>> pairs;
};

// Draws n pairs from one generator, so the seed and the order of calls inside draw settle the
// whole list.
std::vector<std::pair<float, float>> Pairs(int n, uint64_t seed, const std::function<std::pair<float, float>(Inputs&)>& draw) {
  Inputs in{seed};
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < n; ++i) out.push_back(draw(in));
  return out;
}

void ExpectAccurate2(const char* name, const std::vector<std::pair<float, float>>& pairs,
                     const std::function<float(float, float)>& ours, const std::function<float(float, float)>& library,
                     const std::function<double(double, double)>& precise) {
  Strays s;
  // The pair goes to all three functions in the same order, so for Atan2 the first value is y and
  // the second is x.
  for (auto [a, b] : pairs) s.Add(ours(a, b), precise(a, b), library(a, b), {a, b});
  ExpectAccurate(name, s);
}

TEST(FloatMath, TwoArgumentFunctionsAgreeWithTheCLibrary) {
  auto atan2f = [](float y, float x) { return std::atan2(y, x); };
  auto atan2d = [](double y, double x) { return std::atan2(y, x); };
  // The braces of std::pair{...} evaluate left to right, so the two draws of a pair keep their
  // order whatever the compiler.
  const BinaryInputs atan2Inputs[] = {
      {"Atan2 near the origin", Pairs(400000, 11, [](Inputs& in) { return std::pair{in.In(-10, 10), in.In(-10, 10)}; })},
      {"Atan2 of any finite pair", Pairs(400000, 12, [](Inputs& in) { return std::pair{in.AnyFinite(), in.AnyFinite()}; })},
  };
  for (const auto& c : atan2Inputs) ExpectAccurate2(c.name, c.pairs, eng::Atan2, atan2f, atan2d);

  auto powf = [](float x, float y) { return std::pow(x, y); };
  auto powd = [](double x, double y) { return std::pow(x, y); };
  // The powers are matched to the bases: 2^120 and 2^-120 still fit a normal float, while fourth
  // powers over the whole range run into infinity and zero.
  const BinaryInputs powInputs[] = {
      {"Pow of small bases", Pairs(400000, 13, [](Inputs& in) { return std::pair{in.In(0, 10), in.In(-20, 20)}; })},
      {"Pow near one with large powers",
       Pairs(200000, 14, [](Inputs& in) { return std::pair{in.In(0.5f, 2), in.In(-120, 120)}; })},
      {"Pow of negative bases to whole powers", Pairs(200000, 15, [](Inputs& in) {
         // A negative base has a real result only for a whole power, and floor gives those from
         // -30 to 29.
         return std::pair{in.In(-50, 0), std::floor(in.In(-30, 30))};
       })},
      {"Pow over the whole range", Pairs(200000, 16, [](Inputs& in) {
         // The sign is dropped because the powers here are mostly fractional, and a negative
         // finite base would then give NaN.
         return std::pair{std::fabs(in.AnyFinite()), in.In(-4, 4)};
       })},
  };
  for (const auto& c : powInputs) ExpectAccurate2(c.name, c.pairs, eng::Pow, powf, powd);
}

struct SpecialCase {
  const char* what;
  float got;
  float want;
};

// Equal bit for bit, except that any NaN matches any NaN.
void ExpectSame(const SpecialCase& c) {
  if (std::isnan(c.want)) {
    EXPECT_TRUE(std::isnan(c.got)) << c.what << " gave " << c.got;
  } else {
    // Comparing bits tells -0 from 0, which a float comparison takes as equal.
    EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << " gave " << c.got << ", not " << c.want;
  }
}

TEST(FloatMath, SpecialValuesAreTheOnesCGives) {
  // Halving PI_F is exact, so PI_F / 2 is a fair bitwise target. The power 2^25 lies where each
  // float is an even whole number, so -3 raised to it overflows to plus infinity, not minus.
  const SpecialCase cases[] = {
      {"Sin(-0)", eng::Sin(-0.f), -0.f},
      {"Sin(inf)", eng::Sin(INF), NOT_A_NUMBER},
      {"Cos(NaN)", eng::Cos(NOT_A_NUMBER), NOT_A_NUMBER},
      {"Tan(-inf)", eng::Tan(-INF), NOT_A_NUMBER},
      {"Sin(1e-30)", eng::Sin(1e-30f), 1e-30f},
      {"Asin(1.0001)", eng::Asin(1.0001f), NOT_A_NUMBER},
      {"Acos(-1)", eng::Acos(-1.f), PI_F},
      {"Acos(1)", eng::Acos(1.f), 0.f},
      {"Asin(-0)", eng::Asin(-0.f), -0.f},
      {"Atan(-inf)", eng::Atan(-INF), -PI_F / 2},
      {"Atan2(0, -1)", eng::Atan2(0.f, -1.f), PI_F},
      {"Atan2(-0, -1)", eng::Atan2(-0.f, -1.f), -PI_F},
      {"Atan2(-0, 0)", eng::Atan2(-0.f, 0.f), -0.f},
      {"Atan2(0, -0)", eng::Atan2(0.f, -0.f), PI_F},
      {"Atan2(1, 0)", eng::Atan2(1.f, 0.f), PI_F / 2},
      {"Atan2(-inf, -inf)", eng::Atan2(-INF, -INF), -3 * PI_F / 4},
      {"Atan2(1, inf)", eng::Atan2(1.f, INF), 0.f},
      {"Atan2(1, -inf)", eng::Atan2(1.f, -INF), PI_F},
      {"Atan2(NaN, 1)", eng::Atan2(NOT_A_NUMBER, 1.f), NOT_A_NUMBER},
      {"Exp(-inf)", eng::Exp(-INF), 0.f},
      {"Exp(inf)", eng::Exp(INF), INF},
      {"Exp(89)", eng::Exp(89.f), INF},
      {"Exp(-104)", eng::Exp(-104.f), 0.f},
      {"Exp(0)", eng::Exp(0.f), 1.f},
      {"Exp2(-149)", eng::Exp2(-149.f), FromBits(1)},
      {"Exp2(10)", eng::Exp2(10.f), 1024.f},
      {"Log(0)", eng::Log(0.f), -INF},
      {"Log(-0)", eng::Log(-0.f), -INF},
      {"Log(-1)", eng::Log(-1.f), NOT_A_NUMBER},
      {"Log(inf)", eng::Log(INF), INF},
      {"Log(1)", eng::Log(1.f), 0.f},
      {"Log2(2^-149)", eng::Log2(FromBits(1)), -149.f},
      {"Log2(1024)", eng::Log2(1024.f), 10.f},
      {"Pow(NaN, 0)", eng::Pow(NOT_A_NUMBER, 0.f), 1.f},
      {"Pow(1, NaN)", eng::Pow(1.f, NOT_A_NUMBER), 1.f},
      {"Pow(2, NaN)", eng::Pow(2.f, NOT_A_NUMBER), NOT_A_NUMBER},
      {"Pow(-2, 0.5)", eng::Pow(-2.f, 0.5f), NOT_A_NUMBER},
      {"Pow(-2, 3)", eng::Pow(-2.f, 3.f), -8.f},
      {"Pow(-2, -2)", eng::Pow(-2.f, -2.f), 0.25f},
      {"Pow(-0, -3)", eng::Pow(-0.f, -3.f), -INF},
      {"Pow(-0, -2)", eng::Pow(-0.f, -2.f), INF},
      {"Pow(-0, 3)", eng::Pow(-0.f, 3.f), -0.f},
      {"Pow(-0, 0.5)", eng::Pow(-0.f, 0.5f), 0.f},
      {"Pow(0, -0.5)", eng::Pow(0.f, -0.5f), INF},
      {"Pow(-1, inf)", eng::Pow(-1.f, INF), 1.f},
      {"Pow(0.5, inf)", eng::Pow(0.5f, INF), 0.f},
      {"Pow(0.5, -inf)", eng::Pow(0.5f, -INF), INF},
      {"Pow(2, -inf)", eng::Pow(2.f, -INF), 0.f},
      {"Pow(-inf, 3)", eng::Pow(-INF, 3.f), -INF},
      {"Pow(-inf, -3)", eng::Pow(-INF, -3.f), -0.f},
      {"Pow(-inf, 2)", eng::Pow(-INF, 2.f), INF},
      {"Pow(inf, -1)", eng::Pow(INF, -1.f), 0.f},
      {"Pow(-3, 2^25)", eng::Pow(-3.f, 0x1p25f), INF},
      {"Pow(2, 128)", eng::Pow(2.f, 128.f), INF},
      {"Pow(2, -149)", eng::Pow(2.f, -149.f), FromBits(1)},
      {"Pow(2, 10)", eng::Pow(2.f, 10.f), 1024.f},
  };
  for (const auto& c : cases) ExpectSame(c);
}

TEST(FloatMath, DegreesAreExactAtQuarterTurnsAndSymmetric) {
  for (int quarter = -40; quarter <= 40; ++quarter) {
    float s, c;
    eng::SinCosDeg(90.f * static_cast<float>(quarter), s, c);
    // The remainder of a negative number is negative or zero in C++, so it is shifted up before
    // indexing: quarter -1 gives -1, then 3, where the sine is -1 and the cosine 0.
    const int q = ((quarter % 4) + 4) % 4;
    const float wantS[] = {0, 1, 0, -1}, wantC[] = {1, 0, -1, 0};
    // This compares values, not bits, so a result of -0 passes where 0 is wanted.
    EXPECT_EQ(s, wantS[q]) << quarter << " quarter turns";
    EXPECT_EQ(c, wantC[q]) << quarter << " quarter turns";
  }
  EXPECT_EQ(eng::SinDeg(30.f), 0.5f);
  EXPECT_EQ(eng::CosDeg(60.f), 0.5f);
  // 1e30f converts to double exactly and fmod has no rounding error, so the reference is reduced
  // to one turn before pi comes into it.
  EXPECT_EQ(eng::SinDeg(1e30f), static_cast<float>(std::sin(std::fmod(static_cast<double>(1e30f), 360.0) * (M_PI / 180))))
      << "huge angles reduce exactly";
  Inputs in{21};
  for (int i = 0; i < 10000; ++i) {
    float x = in.AnyFinite();
    // Sine is odd and cosine even to the last bit, the sign of a zero included.
    ASSERT_EQ(Bits(eng::Sin(-x)), Bits(-eng::Sin(x))) << x;
    ASSERT_EQ(Bits(eng::Cos(-x)), Bits(eng::Cos(x))) << x;
    ASSERT_EQ(Bits(eng::SinDeg(-x)), Bits(-eng::SinDeg(x))) << x;
  }
}

}  // namespace
