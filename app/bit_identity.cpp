// Checksums of the game's maths and of whole rounds, one line each:
//
//   twotone_bit_identity CONTENT_DIR
//
// A round must come out the same to the bit on the desktop and in the
// browser, so this program is built both ways (natively, and as wasm run
// under node) and the two must print the same text (the CTest
// BitIdentity.DesktopAndBrowserComputeTheSameBits compares them). It hashes
// every result of each float function and rotation helper over a million
// inputs, the C library's exact functions the game keeps using as well, and
// five headless rounds (levels 1 to 5, seed 1): the round line and every
// scene object's name, activity, position and rotation every half second of
// the round and as it is decided.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/flow/data.h"
#include "platform/core/engine.h"
#include "platform/core/float_math.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/host/prefs.h"

namespace {

constexpr int INPUTS = 1000000;
constexpr int ROUNDS_FROM_LEVEL = 1, ROUNDS_TO_LEVEL = 5;
constexpr uint64_t ROUND_SEED = 1;
constexpr int64_t STATE_EVERY_FRAMES = 30;

// FNV-1a over the bits of what is added. Every NaN hashes alike: which NaN
// an operation makes is one thing the platforms may differ in, and the game
// never shows one.
class Hash {
 public:
  void Add(float x) {
    uint32_t b;
    if (std::isnan(x)) b = 0x7FC00000u;
    else std::memcpy(&b, &x, sizeof b);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(b >> (8 * i)));
  }
  void Add(const eng::Vec3& v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const eng::Quat& q) { Add(q.w), Add(q.x), Add(q.y), Add(q.z); }
  void Add(const std::string& s) {
    for (char c : s) Byte(static_cast<uint8_t>(c));
    Byte(0);
  }
  uint64_t value() const { return _h; }

 private:
  void Byte(uint8_t b) { _h = (_h ^ b) * 0x100000001B3ull; }
  uint64_t _h = 0xCBF29CE484222325ull;
};

// The same inputs on every platform: splitmix64, floats made from its bits.
class Inputs {
 public:
  explicit Inputs(uint64_t seed) : _state(seed) {}
  uint64_t Next() { return eng::SplitMix64(_state); }
  float In(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) * 0x1p-24f; }
  // Any float at all, infinities and NaNs included.
  float AnyBits() {
    uint32_t b = static_cast<uint32_t>(Next());
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  }
  // Half the draws in the range the game uses, half any float at all.
  float Mixed(int i, float lo, float hi) { return i % 2 ? AnyBits() : In(lo, hi); }
  // Each draw in a statement of its own: the order in which a call's
  // arguments are worked out is the compiler's choice.
  eng::Vec3 Direction(float scale) {
    float x = In(-scale, scale), y = In(-scale, scale), z = In(-scale, scale);
    return {x, y, z};
  }
  eng::Quat Rotation() {
    float x = In(-360, 360), y = In(-360, 360), z = In(-360, 360);
    return eng::EulerDeg(x, y, z);
  }

 private:
  uint64_t _state;
};

struct Table {
  const char* name;
  std::function<void(Inputs&, int, Hash&)> one;  // adds the result for input i
};

void PrintTables() {
  const Table tables[] = {
      {"Sin", [](Inputs& in, int i, Hash& h) { h.Add(eng::Sin(in.Mixed(i, -50, 50))); }},
      {"Cos", [](Inputs& in, int i, Hash& h) { h.Add(eng::Cos(in.Mixed(i, -50, 50))); }},
      {"Tan", [](Inputs& in, int i, Hash& h) { h.Add(eng::Tan(in.Mixed(i, -50, 50))); }},
      {"SinCosDeg", [](Inputs& in, int i, Hash& h) {
         float s, c;
         eng::SinCosDeg(in.Mixed(i, -1000, 1000), s, c);
         h.Add(s), h.Add(c);
       }},
      {"Asin", [](Inputs& in, int i, Hash& h) { h.Add(eng::Asin(in.Mixed(i, -1, 1))); }},
      {"Acos", [](Inputs& in, int i, Hash& h) { h.Add(eng::Acos(in.Mixed(i, -1, 1))); }},
      {"Atan", [](Inputs& in, int i, Hash& h) { h.Add(eng::Atan(in.Mixed(i, -20, 20))); }},
      {"Atan2", [](Inputs& in, int i, Hash& h) {
         float y = in.Mixed(i, -10, 10), x = in.Mixed(i, -10, 10);
         h.Add(eng::Atan2(y, x));
       }},
      {"Exp", [](Inputs& in, int i, Hash& h) { h.Add(eng::Exp(in.Mixed(i, -90, 90))); }},
      {"Exp2", [](Inputs& in, int i, Hash& h) { h.Add(eng::Exp2(in.Mixed(i, -130, 130))); }},
      {"Log", [](Inputs& in, int i, Hash& h) { h.Add(eng::Log(in.Mixed(i, 0, 1000))); }},
      {"Log2", [](Inputs& in, int i, Hash& h) { h.Add(eng::Log2(in.Mixed(i, 0, 1000))); }},
      {"Pow", [](Inputs& in, int i, Hash& h) {
         float x = in.Mixed(i, 0, 10), y = in.Mixed(i, -20, 20);
         h.Add(eng::Pow(x, y));
       }},
      {"LookRotation", [](Inputs& in, int i, Hash& h) {
         eng::Vec3 f = in.Direction(10);
         if (i % 3 == 0) f.y = 0;  // the level, yaw-only form
         eng::Vec3 up = i % 5 == 0 ? in.Direction(1) : eng::UP;
         h.Add(eng::LookRotation(f, up));
       }},
      {"Slerp", [](Inputs& in, int, Hash& h) {
         eng::Quat a = in.Rotation(), b = a;
         if (in.Next() % 2) {
           b = in.Rotation();
         } else {
           float degrees = in.In(0, 3);  // near: the linear blend
           b = a * eng::AngleAxisDeg(degrees, in.Direction(1));
         }
         float t = in.In(0, 1);
         h.Add(eng::Slerp(a, b, t));
       }},
      {"EulerDeg", [](Inputs& in, int, Hash& h) { h.Add(in.Rotation()); }},
      {"ToEulerDeg", [](Inputs& in, int, Hash& h) { h.Add(eng::ToEulerDeg(in.Rotation())); }},
      {"AngleAxisDeg", [](Inputs& in, int, Hash& h) {
         float degrees = in.In(-720, 720);
         h.Add(eng::AngleAxisDeg(degrees, in.Direction(2)));
       }},
      {"FromToRotation", [](Inputs& in, int, Hash& h) {
         eng::Vec3 from = in.Direction(3), to = in.Direction(3);
         h.Add(eng::FromToRotation(from, to));
       }},
      {"SignedAngle", [](Inputs& in, int, Hash& h) {
         eng::Vec3 from = in.Direction(3), to = in.Direction(3);
         h.Add(eng::SignedAngle(from, to, eng::UP));
       }},
      // The C library's functions that IEEE arithmetic defines exactly.
      {"sqrt floor fmod", [](Inputs& in, int i, Hash& h) {
         float x = in.Mixed(i, -1000, 1000), y = in.Mixed(i, -50, 50);
         h.Add(std::sqrt(x)), h.Add(std::floor(x)), h.Add(std::fmod(x, y));
       }},
  };
  uint64_t seed = 1;
  for (const Table& t : tables) {
    Inputs in(seed++);
    Hash h;
    for (int i = 0; i < INPUTS; ++i) t.one(in, i, h);
    std::printf("%-16s %d inputs  %016llx\n", t.name, INPUTS, static_cast<unsigned long long>(h.value()));
  }
}

void HashObject(const eng::SceneObject& o, Hash& h) {
  h.Add(o.name());
  h.Add(o.activeInHierarchy() ? 1.f : 0.f);
  if (o.activeInHierarchy()) {
    h.Add(o.position());
    h.Add(o.rotation());
  }
  for (int i = 0; i < o.childCount(); ++i) HashObject(*o.GetChild(i), h);
}

// One round of `level` by the autoplayer; false when it cannot be played.
bool PrintRound(const std::string& contentDir, int level) {
  RunOptions o;
  o.contentDir = contentDir;
  o.seed = ROUND_SEED;
  o.bot = true;
  o.rounds = 1;
  o.prefsInMemory = true;
  GameSession runner;
  std::vector<std::string> problems;
  if (!runner.Setup(o, problems)) {
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    return false;
  }
  eng::Prefs::SetInt(Data::CUR_LEVEL, level - 1);  // read at the first frame
  // The scene every half second of the round and as it is decided (after
  // that the autoplayer moves on and the next level replaces it all).
  std::ostringstream lines;
  Hash h;
  for (int64_t frame = 1; !runner.Finished() && runner.Rounds().empty(); ++frame) {
    runner.StepFrame(o.frameTime, lines);
    if (frame % STATE_EVERY_FRAMES == 0 || !runner.Rounds().empty())
      for (eng::SceneObject* root : runner.engine().scene().Roots()) HashObject(*root, h);
  }
  if (runner.Rounds().empty()) {
    std::fprintf(stderr, "level %d: the round did not end\n", level);
    return false;
  }
  std::printf("%s  state %016llx\n", runner.Rounds().back().Line().c_str(), static_cast<unsigned long long>(h.value()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR\n", argv[0]);
    return 2;
  }
  // The game's own log would be the same on both sides; only trouble is shown.
  eng::Log::SetEcho(false);
  eng::Log::AddSink([](eng::LogLevel level, std::string_view line) {
    if (level != eng::LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  PrintTables();
  for (int level = ROUNDS_FROM_LEVEL; level <= ROUNDS_TO_LEVEL; ++level)
    if (!PrintRound(argv[1], level)) return 1;
  return 0;
}
