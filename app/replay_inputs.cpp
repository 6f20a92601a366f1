// The replay's input stream: every tick's TickInput, coded against the tick
// before. Most ticks change nothing (a run of "still" ticks costs a few
// bits) and most of the rest only move the pointer, by about as much as the
// tick before: those are coded as the change in the pointer's step, in an
// adaptive Rice code. Places on the grid of pixels the hosts keep positions
// to are stepped in grid steps; any other place (the autoplayer's finger)
// in steps of the float's own resolution, its bits read as a whole number.
// The layout is in the README ("Replays").
#include <cmath>
#include <cstring>

#include "app/bit_stream.h"
#include "app/replay.h"

namespace {

enum Kind : uint32_t { STILL = 0, MOVES = 1, CHANGE = 2, UNUSED = 3 };

constexpr int MAX_GRID_SHIFT = 4;
constexpr double GRID_LIMIT = 16777216.0;  // 2^24: a float holds every whole number up to it

bool SameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &b, 4);
  return x == y;
}

// A float's bits as a whole number that grows with it, a step per float
// (-0 just below 0), so nearby places are near numbers.
int64_t Ordinal(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return (b & 0x80000000u) ? -static_cast<int64_t>(b & 0x7FFFFFFFu) - 1 : static_cast<int64_t>(b);
}

// The float of an ordinal; false for one that is no finite float.
bool FromOrdinal(int64_t o, float& v) {
  if (o < -(int64_t{1} << 31) || o >= (int64_t{1} << 31)) return false;
  const uint32_t b = o >= 0 ? static_cast<uint32_t>(o) : 0x80000000u | static_cast<uint32_t>(-(o + 1));
  std::memcpy(&v, &b, 4);
  return std::isfinite(v);
}

// `v` in steps of 2^-shift pixels, when it is a whole number of them (and
// not -0, which a step count cannot tell from 0).
bool OnGrid(float v, int shift, int64_t& steps) {
  if (v == 0 && std::signbit(v)) return false;
  const double s = static_cast<double>(v) * static_cast<double>(1 << shift);
  if (!(std::fabs(s) <= GRID_LIMIT) || s != std::floor(s)) return false;
  steps = static_cast<int64_t>(s);
  return true;
}

float FromGrid(int64_t steps, int shift) { return static_cast<float>(steps) / static_cast<float>(1 << shift); }

// The coarsest grid a place needs (0: whole pixels), or -1 for none of them.
int GridNeeded(float v) {
  int64_t steps;
  for (int shift = 0; shift <= MAX_GRID_SHIFT; ++shift)
    if (OnGrid(v, shift, steps)) return shift;
  return -1;
}

uint64_t ZigZag(int64_t r) { return (static_cast<uint64_t>(r) << 1) ^ (r < 0 ? ~uint64_t{0} : 0); }
int64_t UnZigZag(uint64_t z) { return static_cast<int64_t>((z >> 1) ^ (0 - (z & 1))); }

int BitLength(uint64_t z) {
  int n = 0;
  while (n < 64 && (z >> n)) ++n;  // a shift by 64 is no shift at all
  return n;
}

// A Rice code whose parameter follows the size of the values it has coded:
// `level` is four times the bit length of the recent values, moved halfway
// to each new value's, so it follows a change of pace within two or three
// ticks and forgets a single far step (a new press) as fast. A value far
// past the parameter is written as its bit length and its bits.
struct Rice {
  static constexpr int ESCAPE = 16;
  uint32_t level = 8;

  int Parameter() const { return static_cast<int>(level / 4 > 0 ? level / 4 - 1 : 0); }
  void Took(uint64_t z) { level = (level + 4 * static_cast<uint32_t>(BitLength(z))) / 2; }
  void Put(BitWriter& w, int64_t r) {
    const uint64_t z = ZigZag(r);
    const int k = Parameter();
    const uint64_t q = z >> k;
    if (q < ESCAPE) {
      for (uint64_t i = 0; i < q; ++i) w.Bit(true);
      w.Bit(false);
      w.Bits(z, k);
    } else {
      for (int i = 0; i < ESCAPE; ++i) w.Bit(true);
      const int n = BitLength(z);
      w.Count(static_cast<uint64_t>(n));
      w.Bits(z, n);
    }
    Took(z);
  }
  // False when the bits cannot be a value.
  bool Get(BitReader& r, int64_t& out) {
    const int k = Parameter();
    uint64_t q = 0;
    while (q < ESCAPE && r.Bit()) ++q;
    uint64_t z;
    if (q < ESCAPE) {
      z = (q << k) | r.Bits(k);
    } else {
      const uint64_t n = r.Count(6);
      if (n > 64) return false;
      z = r.Bits(static_cast<int>(n));
    }
    Took(z);
    out = UnZigZag(z);
    return true;
  }
};

// How far a number is from its guess, for the running costs below.
uint64_t Miss(int64_t value, int64_t guess) {
  const uint64_t d = value >= guess ? static_cast<uint64_t>(value) - static_cast<uint64_t>(guess)
                                    : static_cast<uint64_t>(guess) - static_cast<uint64_t>(value);
  return std::min<uint64_t>(d, uint64_t{1} << 40);
}

// One axis of the pointer's steps. The next step is guessed either as the
// last one (a finger's steady pace) or as going on changing as it changed
// (a computed finger's smooth swing); each guess keeps a running cost of
// how far off it has been and the cheaper one guesses next. Both ends see
// the same steps, so they always pick the same guess.
struct Axis {
  Rice rice[2];               // [on the grid?]
  int64_t step[2] = {0, 0};   // the steps of the last two ticks (0 for a tick it did not move)
  uint64_t cost[2] = {0, 0};  // [0]: the guess "as the last"; [1]: "changing as it changed"

  int64_t Guess() const {
    return cost[1] < cost[0] ? static_cast<int64_t>(2 * static_cast<uint64_t>(step[0]) - static_cast<uint64_t>(step[1]))
                             : step[0];
  }
  void Took(int64_t s) {
    const int64_t guesses[2] = {step[0], static_cast<int64_t>(2 * static_cast<uint64_t>(step[0]) -
                                                              static_cast<uint64_t>(step[1]))};
    for (int i = 0; i < 2; ++i) cost[i] = cost[i] - cost[i] / 16 + Miss(s, guesses[i]);
    step[1] = step[0];
    step[0] = s;
  }
};

// What both ends keep while they walk the stream.
struct Coder {
  Axis axis[2];
  bool onGrid[2] = {true, true};  // the units of each axis's kept steps

  void Rest() {
    for (Axis& a : axis) a.step[0] = a.step[1] = 0;
  }
  void Units(int i, bool grid) {
    if (grid != onGrid[i]) axis[i].step[0] = axis[i].step[1] = 0;
    onGrid[i] = grid;
  }
  void PutStep(BitWriter& w, const int64_t step[2], const bool grid[2]) {
    for (int i = 0; i < 2; ++i) {
      Units(i, grid[i]);
      Axis& a = axis[i];
      a.rice[grid[i]].Put(w, step[i] - a.Guess());
      a.Took(step[i]);
    }
  }
  bool GetStep(BitReader& r, int64_t step[2], const bool grid[2]) {
    for (int i = 0; i < 2; ++i) {
      Units(i, grid[i]);
      Axis& a = axis[i];
      int64_t miss = 0;
      if (!a.rice[grid[i]].Get(r, miss)) return false;
      // Wraps rather than overflows on a hostile stream; the place it leads to is checked.
      step[i] = static_cast<int64_t>(static_cast<uint64_t>(a.Guess()) + static_cast<uint64_t>(miss));
      a.Took(step[i]);
    }
    return true;
  }
};

bool OnlyPointerDiffers(const TickInput& a, const TickInput& b) {
  return a.buttons == b.buttons && a.keys == b.keys && a.width == b.width && a.height == b.height;
}

bool PointerMoved(const TickInput& a, const TickInput& b) { return !SameBits(a.x, b.x) || !SameBits(a.y, b.y); }

// The pointer's step from `from` to `to` on each axis: in grid steps when
// both places are on the grid (grid[i] true), else in float steps.
void Step(const TickInput& from, const TickInput& to, int shift, int64_t step[2], bool grid[2]) {
  const float a[2] = {from.x, from.y}, b[2] = {to.x, to.y};
  for (int i = 0; i < 2; ++i) {
    int64_t p, q;
    grid[i] = OnGrid(a[i], shift, p) && OnGrid(b[i], shift, q);
    step[i] = grid[i] ? q - p : Ordinal(b[i]) - Ordinal(a[i]);
  }
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------

void Replay::SetInputs(const std::vector<InputChange>& changes) {
  gridShift = 0;
  for (const InputChange& c : changes)
    for (float v : {c.input.x, c.input.y}) gridShift = std::max(gridShift, GridNeeded(v));

  // Each changed tick's kind; runs of moves of one kind on consecutive ticks share a segment.
  struct Tick {
    int64_t tick;
    Kind kind;
    const TickInput* input;
    int64_t step[2];
    bool grid[2];
  };
  std::vector<Tick> marked;
  TickInput before;
  for (const InputChange& c : changes) {
    if (c.tick < 1 || c.tick > ticks || (!marked.empty() && c.tick <= marked.back().tick) || c.input == before)
      continue;
    Tick t{c.tick, CHANGE, &c.input, {0, 0}, {false, false}};
    Step(before, c.input, gridShift, t.step, t.grid);
    if (OnlyPointerDiffers(before, c.input)) t.kind = MOVES;
    marked.push_back(t);
    before = c.input;
  }

  BitWriter w;
  Coder coder;
  TickInput last;
  int64_t next = 1;  // the first tick not yet coded
  auto still = [&](int64_t until) {  // ticks next .. until - 1 change nothing
    if (until <= next) return;
    w.Bits(STILL, 2);
    w.Count(static_cast<uint64_t>(until - next - 1));
    coder.Rest();
    next = until;
  };
  for (size_t i = 0; i < marked.size();) {
    still(marked[i].tick);
    const Tick& first = marked[i];
    if (first.kind == CHANGE) {
      const TickInput& in = *first.input;
      w.Bits(CHANGE, 2);
      const bool moved = PointerMoved(last, in);
      w.Bit(moved);
      if (moved) {
        w.Bit(first.grid[0]);
        w.Bit(first.grid[1]);
        coder.PutStep(w, first.step, first.grid);
      } else {
        coder.Rest();
      }
      w.Bit(in.buttons != last.buttons);
      if (in.buttons != last.buttons) w.Bits(in.buttons, 9);
      w.Bit(in.keys != last.keys);
      if (in.keys != last.keys) w.Bits(in.keys, 18);
      const bool screen = in.width != last.width || in.height != last.height;
      w.Bit(screen);
      if (screen) {
        w.Bits(static_cast<uint32_t>(in.width), 32);
        w.Bits(static_cast<uint32_t>(in.height), 32);
      }
      last = in;
      next = first.tick + 1;
      ++i;
      continue;
    }
    // A run of moves: consecutive ticks, each axis on the grid or off it throughout.
    size_t end = i + 1;
    while (end < marked.size() && marked[end].kind == MOVES && marked[end].tick == marked[end - 1].tick + 1 &&
           marked[end].grid[0] == first.grid[0] && marked[end].grid[1] == first.grid[1])
      ++end;
    w.Bits(MOVES, 2);
    w.Count(end - i - 1);
    w.Bit(first.grid[0]);
    w.Bit(first.grid[1]);
    for (; i < end; ++i) {
      coder.PutStep(w, marked[i].step, marked[i].grid);
      last = *marked[i].input;
    }
    next = marked[end - 1].tick + 1;
  }
  still(ticks + 1);
  inputBits = w.bytes();
}

std::vector<TickInput> Replay::DecodeInputs() const {
  std::vector<TickInput> out;
  InputReader reader(*this);
  TickInput in;
  while (reader.Next(in)) out.push_back(in);
  if (reader.failed() || !reader.EndsCleanly()) out.clear();
  return out;
}

// ---- Reading ----------------------------------------------------------------------

struct InputReader::State {
  BitReader bits;
  Coder coder;
  TickInput current;
  Kind kind = STILL;
  bool grid[2] = {true, true};  // a run of moves: each axis on the grid or off it
  int64_t left = 0;  // ticks left in the segment
  explicit State(const std::vector<uint8_t>& b) : bits(b.data(), b.size()) {}
};

InputReader::InputReader(const Replay& replay) : _replay(replay), _state(std::make_unique<State>(replay.inputBits)) {}
InputReader::~InputReader() = default;

bool InputReader::Fail(const std::string& what) {
  _failed = true;
  _problem = what;
  return false;
}

bool InputReader::NextSegment() {
  State& s = *_state;
  s.kind = static_cast<Kind>(s.bits.Bits(2));
  if (s.kind == CHANGE) {
    s.left = 1;
    return !s.bits.failed() || Fail("the input stream ends early");
  }
  if (s.kind == UNUSED) return Fail("a segment of a kind this version does not know");
  const uint64_t n = s.bits.Count() + 1;
  if (s.kind == MOVES) {
    s.grid[0] = s.bits.Bit();
    s.grid[1] = s.bits.Bit();
  }
  if (s.bits.failed()) return Fail("the input stream ends early");
  if (n > static_cast<uint64_t>(_replay.ticks - _tick + 1))
    return Fail("the input stream holds more ticks than the replay");
  s.left = static_cast<int64_t>(n);
  return true;
}

bool InputReader::Next(TickInput& out) {
  if (_failed || _tick >= _replay.ticks) return false;
  State& s = *_state;
  ++_tick;  // the tick being read, from here on
  if (s.left == 0 && !NextSegment()) return false;
  --s.left;
  BitReader& bits = s.bits;
  Coder& coder = s.coder;
  TickInput& in = s.current;
  const int shift = _replay.gridShift;
  // A move of the pointer, each axis on the grid or off it as `grid` says.
  auto move = [&](const bool grid[2]) {
    int64_t step[2];
    if (!coder.GetStep(bits, step, grid)) return Fail("a pointer step longer than 64 bits");
    for (int i = 0; i < 2; ++i) {
      float& v = i == 0 ? in.x : in.y;
      // Steps far past any place are refused before they could overflow.
      if (step[i] > (int64_t{1} << 33) || step[i] < -(int64_t{1} << 33))
        return Fail("the pointer is stepped past any place");
      if (!grid[i]) {
        if (!FromOrdinal(Ordinal(v) + step[i], v))
          return Fail("the pointer is stepped to a place that is not a number");
        continue;
      }
      int64_t at;
      if (!OnGrid(v, shift, at)) return Fail("a step along the grid from a place off it");
      at += step[i];
      if (!(std::fabs(static_cast<double>(at)) <= GRID_LIMIT)) return Fail("the pointer is stepped off the grid");
      v = FromGrid(at, shift);
    }
    return true;
  };
  auto modes = [&](bool grid[2]) {
    grid[0] = bits.Bit();
    grid[1] = bits.Bit();
  };
  switch (s.kind) {
    case STILL:
      coder.Rest();
      break;
    case MOVES:
      if (!move(s.grid)) return false;
      break;
    case UNUSED:
      return Fail("a segment of a kind this version does not know");
    case CHANGE:
      if (bits.Bit()) {
        bool grid[2];
        modes(grid);
        if (!move(grid)) return false;
      } else {
        coder.Rest();
      }
      if (bits.Bit()) in.buttons = static_cast<uint32_t>(bits.Bits(9));
      if (bits.Bit()) in.keys = static_cast<uint32_t>(bits.Bits(18));
      if (bits.Bit()) {
        in.width = static_cast<int32_t>(static_cast<uint32_t>(bits.Bits(32)));
        in.height = static_cast<int32_t>(static_cast<uint32_t>(bits.Bits(32)));
        if (in.width <= 0 || in.height <= 0) return Fail("a screen of no size");
      }
      break;
  }
  if (bits.failed()) return Fail("the input stream ends early");
  out = in;
  return true;
}

bool InputReader::EndsCleanly() const {
  const BitReader& bits = _state->bits;
  return !_failed && _tick == _replay.ticks && _state->left == 0 && bits.left() < 8 && bits.RestIsZero();
}
