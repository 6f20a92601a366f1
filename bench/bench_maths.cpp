// The engine's float functions against the C library's, and the rotation
// helpers the crowd calls per person against glm's forms of them:
//
//   ./build/release/bench/bench_maths [--benchmark_repetitions=3]
//
//   BM_Ours/Sin ... BM_Ours/Pow           one call of ours a loop (ns per call)
//   BM_CLibrary/Sin ... BM_CLibrary/Pow   the C library's float function
//   BM_Ours/LookRotation(level)           LookRotation of a level forward, up +y (the yaw-only form)
//   BM_Ours/LookRotation(any)             any forward and any up
//   BM_Glm/LookRotation(...)              glm::quatLookAtLH of the normalised forward, normalised
//   BM_Ours/Slerp(arc) BM_Ours/Slerp(near)  rotations far apart, and under two degrees
//   BM_Glm/Slerp(...)                     glm::slerp the short way round, normalised
//
// Inputs cycle through 4096 values drawn once, so the calls are independent
// and the times are throughput. The table at the end puts ours beside the C
// library's or glm's, with the largest error of each float function in float
// steps (ulp) against the C library and against the exact value (the C
// library's double function rounded to float), over dense sweeps and random
// inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/float_math.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace {

constexpr size_t INPUTS = 4096;  // a power of two
constexpr float DEG_TO_RAD = 0.017453292519943295f;

struct Draws {
  uint64_t state;
  uint64_t Next() { return eng::SplitMix64(state); }
  float In(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) * 0x1p-24f; }
  float AnyFinite() {
    for (;;) {
      uint32_t b = static_cast<uint32_t>(Next());
      float x;
      std::memcpy(&x, &b, sizeof x);
      if (std::isfinite(x)) return x;
    }
  }
  eng::Vec3 Direction() {
    float x = In(-1, 1), y = In(-1, 1), z = In(-1, 1);
    return {x, y, z};
  }
  eng::Quat Rotation() {
    float x = In(-180, 180), y = In(-180, 180), z = In(-180, 180);
    return eng::EulerDeg(x, y, z);
  }
};

// One float function, ours and the C library's, with the range the game uses
// for timing and the inputs over which its error is measured.
struct Function {
  const char* name;
  std::function<float(float, float)> ours, library;
  std::function<double(double, double)> exact;
  float lo, hi;          // timing inputs (first argument)
  float lo2 = 0, hi2 = 0;  // second argument, for two-argument functions
  // The C library has no sine of degrees; its stand-in is timed, not
  // compared (a float radian product is no exact reference).
  bool libraryIsReference = true;
};

const std::vector<Function>& Functions() {
  static const std::vector<Function> f = {
      {"Sin", [](float x, float) { return eng::Sin(x); }, [](float x, float) { return std::sin(x); },
       [](double x, double) { return std::sin(x); }, -10, 10},
      {"Cos", [](float x, float) { return eng::Cos(x); }, [](float x, float) { return std::cos(x); },
       [](double x, double) { return std::cos(x); }, -10, 10},
      {"Tan", [](float x, float) { return eng::Tan(x); }, [](float x, float) { return std::tan(x); },
       [](double x, double) { return std::tan(x); }, -10, 10},
      {"SinDeg", [](float x, float) { return eng::SinDeg(x); }, [](float x, float) { return std::sin(x * DEG_TO_RAD); },
       [](double x, double) { return std::sin(std::fmod(x, 360.0) * (M_PI / 180)); }, -720, 720, 0, 0, false},
      {"Asin", [](float x, float) { return eng::Asin(x); }, [](float x, float) { return std::asin(x); },
       [](double x, double) { return std::asin(x); }, -1, 1},
      {"Acos", [](float x, float) { return eng::Acos(x); }, [](float x, float) { return std::acos(x); },
       [](double x, double) { return std::acos(x); }, -1, 1},
      {"Atan", [](float x, float) { return eng::Atan(x); }, [](float x, float) { return std::atan(x); },
       [](double x, double) { return std::atan(x); }, -20, 20},
      {"Atan2", [](float y, float x) { return eng::Atan2(y, x); }, [](float y, float x) { return std::atan2(y, x); },
       [](double y, double x) { return std::atan2(y, x); }, -10, 10, -10, 10},
      {"Exp", [](float x, float) { return eng::Exp(x); }, [](float x, float) { return std::exp(x); },
       [](double x, double) { return std::exp(x); }, -20, 20},
      {"Exp2", [](float x, float) { return eng::Exp2(x); }, [](float x, float) { return std::exp2(x); },
       [](double x, double) { return std::exp2(x); }, -20, 20},
      {"Log", [](float x, float) { return eng::Log(x); }, [](float x, float) { return std::log(x); },
       [](double x, double) { return std::log(x); }, 0, 100},
      {"Log2", [](float x, float) { return eng::Log2(x); }, [](float x, float) { return std::log2(x); },
       [](double x, double) { return std::log2(x); }, 0, 100},
      {"Pow", [](float x, float y) { return eng::Pow(x, y); }, [](float x, float y) { return std::pow(x, y); },
       [](double x, double y) { return std::pow(x, y); }, 0, 10, -5, 5},
  };
  return f;
}

// ---- Timing -------------------------------------------------------------------------

// The function is a plain pointer so ours and the library's pay the same call.
void TimeFloatFunction(benchmark::State& state, float (*f)(float, float), const Function& fn) {
  Draws d{7};
  std::vector<float> a(INPUTS), b(INPUTS);
  for (size_t i = 0; i < INPUTS; ++i) {
    a[i] = d.In(fn.lo, fn.hi);
    b[i] = d.In(fn.lo2, fn.hi2);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a[i], b[i]));
    i = (i + 1) & (INPUTS - 1);
  }
}

// Each function as a plain pointer, ours and the C library's.
struct Pointers {
  float (*ours)(float, float);
  float (*library)(float, float);
};
const Pointers POINTERS[] = {
    {[](float x, float) { return eng::Sin(x); }, [](float x, float) { return std::sin(x); }},
    {[](float x, float) { return eng::Cos(x); }, [](float x, float) { return std::cos(x); }},
    {[](float x, float) { return eng::Tan(x); }, [](float x, float) { return std::tan(x); }},
    {[](float x, float) { return eng::SinDeg(x); }, [](float x, float) { return std::sin(x * DEG_TO_RAD); }},
    {[](float x, float) { return eng::Asin(x); }, [](float x, float) { return std::asin(x); }},
    {[](float x, float) { return eng::Acos(x); }, [](float x, float) { return std::acos(x); }},
    {[](float x, float) { return eng::Atan(x); }, [](float x, float) { return std::atan(x); }},
    {[](float y, float x) { return eng::Atan2(y, x); }, [](float y, float x) { return std::atan2(y, x); }},
    {[](float x, float) { return eng::Exp(x); }, [](float x, float) { return std::exp(x); }},
    {[](float x, float) { return eng::Exp2(x); }, [](float x, float) { return std::exp2(x); }},
    {[](float x, float) { return eng::Log(x); }, [](float x, float) { return std::log(x); }},
    {[](float x, float) { return eng::Log2(x); }, [](float x, float) { return std::log2(x); }},
    {[](float x, float y) { return eng::Pow(x, y); }, [](float x, float y) { return std::pow(x, y); }},
};

// glm's look rotation on the normalised forward, then normalised: the form
// the engine had before its own.
eng::Quat GlmLookRotation(const eng::Vec3& forward, const eng::Vec3& up) {
  return glm::normalize(glm::quatLookAtLH(glm::normalize(forward), up));
}

eng::Quat GlmSlerp(const eng::Quat& a, const eng::Quat& b, float t) {
  return glm::normalize(glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, t));
}

struct LookInputs {
  std::vector<eng::Vec3> forward, up;
};

LookInputs Looks(bool level) {
  Draws d{11};
  LookInputs in;
  for (size_t i = 0; i < INPUTS; ++i) {
    eng::Vec3 f = d.Direction();
    if (level) f.y = 0;
    in.forward.push_back(f);
    in.up.push_back(level ? eng::UP : d.Direction());
  }
  return in;
}

template <class F>
void TimeLook(benchmark::State& state, bool level, F look) {
  const LookInputs in = Looks(level);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(look(in.forward[i], in.up[i]));
    i = (i + 1) & (INPUTS - 1);
  }
}

struct SlerpInputs {
  std::vector<eng::Quat> a, b;
  std::vector<float> t;
};

SlerpInputs Slerps(bool near) {
  Draws d{12};
  SlerpInputs in;
  for (size_t i = 0; i < INPUTS; ++i) {
    eng::Quat a = d.Rotation();
    float degrees = d.In(0, 2);
    eng::Vec3 axis = d.Direction();
    in.a.push_back(a);
    in.b.push_back(near ? a * eng::AngleAxisDeg(degrees, axis) : d.Rotation());
    in.t.push_back(d.In(0, 1));
  }
  return in;
}

template <class F>
void TimeSlerp(benchmark::State& state, bool near, F slerp) {
  const SlerpInputs in = Slerps(near);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(slerp(in.a[i], in.b[i], in.t[i]));
    i = (i + 1) & (INPUTS - 1);
  }
}

void RegisterAll() {
  const auto& functions = Functions();
  for (size_t k = 0; k < functions.size(); ++k) {
    const Function& fn = functions[k];
    benchmark::RegisterBenchmark((std::string("BM_Ours/") + fn.name).c_str(),
                                 [k, &fn](benchmark::State& s) { TimeFloatFunction(s, POINTERS[k].ours, fn); });
    benchmark::RegisterBenchmark((std::string("BM_CLibrary/") + fn.name).c_str(),
                                 [k, &fn](benchmark::State& s) { TimeFloatFunction(s, POINTERS[k].library, fn); });
  }
  auto ours = [](const eng::Vec3& f, const eng::Vec3& u) { return eng::LookRotation(f, u); };
  for (bool level : {true, false}) {
    const std::string which = level ? "(level)" : "(any)";
    benchmark::RegisterBenchmark(("BM_Ours/LookRotation" + which).c_str(),
                                 [=](benchmark::State& s) { TimeLook(s, level, ours); });
    benchmark::RegisterBenchmark(("BM_Glm/LookRotation" + which).c_str(),
                                 [=](benchmark::State& s) { TimeLook(s, level, GlmLookRotation); });
  }
  auto slerp = [](const eng::Quat& a, const eng::Quat& b, float t) { return eng::Slerp(a, b, t); };
  for (bool near : {false, true}) {
    const std::string which = near ? "(near)" : "(arc)";
    benchmark::RegisterBenchmark(("BM_Ours/Slerp" + which).c_str(),
                                 [=](benchmark::State& s) { TimeSlerp(s, near, slerp); });
    benchmark::RegisterBenchmark(("BM_Glm/Slerp" + which).c_str(),
                                 [=](benchmark::State& s) { TimeSlerp(s, near, GlmSlerp); });
  }
}

// ---- Error -----------------------------------------------------------------------------

int64_t Ordered(float x) {
  int32_t i;
  std::memcpy(&i, &x, sizeof i);
  return i < 0 ? -static_cast<int64_t>(i & 0x7FFFFFFF) : i;
}

int64_t UlpsApart(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : -1;
  return std::llabs(Ordered(a) - Ordered(b));
}

struct Error {
  int64_t vsLibrary = 0, vsExact = 0;
  size_t inputs = 0;
};

// A dense sweep of a million steps over the timing range and a million
// random finite floats (pairs of them for two arguments).
Error MeasureError(const Function& fn) {
  Error e;
  auto one = [&](float x, float y) {
    float ours = fn.ours(x, y);
    double exact = fn.exact(x, y);
    ++e.inputs;
    // At the zeros of SinDeg ours is exactly 0 and the double reference is not.
    if (std::fabs(ours - exact) <= 1e-14) return;
    int64_t l = UlpsApart(ours, fn.library(x, y)), x2 = UlpsApart(ours, static_cast<float>(exact));
    if (l > e.vsLibrary) e.vsLibrary = l;
    if (x2 > e.vsExact) e.vsExact = x2;
  };
  constexpr int STEPS = 1000000;
  const bool two = fn.lo2 != fn.hi2;
  for (int i = 0; i <= STEPS; ++i) {
    float x = fn.lo + (fn.hi - fn.lo) * static_cast<float>(i) / STEPS;
    one(x, two ? fn.lo2 + (fn.hi2 - fn.lo2) * static_cast<float>((i * 7919) % STEPS) / STEPS : 0);
  }
  Draws d{99};
  for (int i = 0; i < STEPS; ++i) {
    float x = d.AnyFinite(), y = two ? d.In(fn.lo2, fn.hi2) : 0;
    if (fn.lo >= 0) x = std::fabs(x);  // the logarithms' and the power's bases
    if (fn.lo == -1 && fn.hi == 1) x = d.In(-1, 1);
    one(x, y);
  }
  return e;
}

// Keeps each case's time per iteration (ns) so the table can pair them.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) _ns[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      // With --benchmark_report_aggregates_only the runs come as their median only.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        _medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  // The median of a case's runs; negative when it did not run.
  double Median(const std::string& name) const {
    if (auto m = _medians.find(name); m != _medians.end()) return m->second;
    auto it = _ns.find(name);
    if (it == _ns.end()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> _ns;
  std::map<std::string, double> _medians;
};

std::string Cell(double v, const char* format) {
  char text[32] = "-";
  if (v >= 0) std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nns per call (median of the runs) and the largest error in float steps\n");
  std::printf("%-20s | %8s %10s %6s | %10s %10s\n", "function", "ours", "C library", "ratio", "ulp vs C", "ulp vs exact");
  for (const Function& fn : Functions()) {
    const double o = reporter.Median(std::string("BM_Ours/") + fn.name);
    const double c = reporter.Median(std::string("BM_CLibrary/") + fn.name);
    const Error e = MeasureError(fn);
    std::printf("%-20s | %8s %10s %6s | %10s %10lld\n", fn.name, Cell(o, "%.2f").c_str(), Cell(c, "%.2f").c_str(),
                Cell(o >= 0 && c > 0 ? o / c : -1, "%.2fx").c_str(),
                Cell(fn.libraryIsReference ? static_cast<double>(e.vsLibrary) : -1, "%.0f").c_str(),
                static_cast<long long>(e.vsExact));
  }
  std::printf("%-20s | %8s %10s %6s\n", "helper", "ours", "glm", "ratio");
  for (const char* name : {"LookRotation(level)", "LookRotation(any)", "Slerp(arc)", "Slerp(near)"}) {
    const double o = reporter.Median(std::string("BM_Ours/") + name);
    const double g = reporter.Median(std::string("BM_Glm/") + name);
    std::printf("%-20s | %8s %10s %6s\n", name, Cell(o, "%.2f").c_str(), Cell(g, "%.2f").c_str(),
                Cell(o >= 0 && g > 0 ? o / g : -1, "%.2fx").c_str());
  }
  return 0;
}
