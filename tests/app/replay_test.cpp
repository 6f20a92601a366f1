// Replay files: every tick's input comes back bit for bit from its coding,
// a replay file reads back as it was written, and a file that is not a
// whole, sound replay of this format is refused saying what is wrong,
// whatever its bytes.
#include "app/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/bit_stream.h"

namespace {

// Every tick's input from a list of changes, as a run would have read it.
std::vector<TickInput> Expand(const std::vector<InputChange>& changes, int64_t ticks) {
  std::vector<TickInput> out;
  TickInput now;
  size_t next = 0;
  // The changes must be in order of tick, starting at 1 or later: the cursor moves only past a
  // change of this very tick, so one out of order would hold back all that follow. Of two changes
  // on one tick the later in the list wins. A tick without a change repeats the input before it,
  // and ticks before the first change get the default input.
  for (int64_t t = 1; t <= ticks; ++t) {
    while (next < changes.size() && changes[next].tick == t) now = changes[next++].input;
    out.push_back(now);
  }
  return out;
}

// A list of changes made by moving a pointer `at(t)` each tick from `from` to `to`.
template <class At>
void Moves(std::vector<InputChange>& changes, int64_t from, int64_t to, TickInput base, At at) {
  // Both ends are included. Each tick starts from `base` again, not from the tick before, so a
  // path that builds on itself keeps its own state in what `at` captures. The changes are
  // appended, so calls for several stretches must go in order of tick.
  for (int64_t t = from; t <= to; ++t) {
    TickInput in = base;
    at(t, in);
    changes.push_back({t, in});
  }
}

std::string Printed(const TickInput& t) {
  // std::to_string gives six decimals, so two places that differ by less look the same in a
  // failure's message although the comparison tells them apart.
  return std::to_string(t.x) + "," + std::to_string(t.y) + " b" + std::to_string(t.buttons) + " k" +
         std::to_string(t.keys) + " " + std::to_string(t.width) + "x" + std::to_string(t.height);
}

void ExpectCodedBack(const std::vector<InputChange>& changes, int64_t ticks) {
  Replay r;
  // The length has to be set before the inputs: the changes may stop long before the last tick,
  // and the stream still has to cover the quiet ticks after them.
  r.ticks = ticks;
  r.SetInputs(changes);
  const std::vector<TickInput> expected = Expand(changes, ticks), got = r.DecodeInputs();
  // This must end the helper when it fails, because the loop below indexes `expected` by the
  // length of `got`.
  ASSERT_EQ(got.size(), expected.size()) << "the stream decodes (" << r.inputBits.size() << " bytes)";
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_TRUE(got[i] == expected[i]) << "tick " << i + 1 << ": " << Printed(got[i]) << " for "
                                       << Printed(expected[i]);
}

TickInput Held(float x, float y) {
  TickInput t;
  t.x = x;
  t.y = y;
  t.buttons = 1;
  return t;
}

TEST(ReplayInputs, EveryKindOfTickComesBackBitForBit) {
  struct Case {
    const char* name;
    int64_t ticks;
    std::vector<InputChange> changes;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing ever changes", 500, {}});
  {
    TickInput down = Held(375, 667), up;
    down.buttons = 1 | 8;  // held, pressed this tick
    up.x = 375, up.y = 667, up.buttons = 64;
    TickInput after = up;
    after.buttons = 0;
    // The pressed bit lasts one tick, so tick 11 goes back to merely held; likewise the bit set at
    // tick 14 is gone again at tick 15.
    cases.push_back({"a tap", 40, {{10, down}, {11, Held(375, 667)}, {14, up}, {15, after}}});
  }
  {
    Case c{"a drag on whole pixels, the finger wavering", 400, {}};
    std::mt19937 wobble(3);
    Moves(c.changes, 5, 390, Held(0, 0), [&](int64_t t, TickInput& in) {
      // The remainder is made signed before 1 is taken off; unsigned, a remainder of 0 would wrap
      // round to a huge number. The waver is -1 to 1 pixel here and -2 to 2 in y.
      in.x = static_cast<float>(std::lround(300 + 120 * std::sin(t * 0.05)) + static_cast<long>(wobble() % 3) - 1);
      in.y = static_cast<float>(400 + static_cast<long>(wobble() % 5) - 2);
    });
    cases.push_back(c);
  }
  {
    Case c{"a drag on sixteenths of a pixel", 200, {}};
    Moves(c.changes, 1, 200, Held(0, 0), [](int64_t t, TickInput& in) {
      // Times 16, rounded and divided by 16 again puts a place exactly on the grid, as a float
      // holds sixteenths of this size without loss. In y, tick 1 gives 0.37 * 16 = 5.92, rounded
      // to 6, which is 0.375.
      in.x = std::round(static_cast<float>(1000 * std::cos(t * 0.1)) * 16) / 16;
      in.y = std::round(static_cast<float>(t) * 0.37f * 16) / 16;
    });
    cases.push_back(c);
  }
  {
    Case c{"a finger off the grid, the autoplayer's", 300, {}};
    float x = 375;
    Moves(c.changes, 1, 300, Held(0, 400.2f), [&](int64_t t, TickInput& in) {
      // The step shrinks by a tenth each tick, from 4.5 down to about 0.07, and starts over every
      // forty ticks. `x` lives outside the lambda so that the steps add up: tick 1 lands on
      // 379.05, which is no whole number of sixteenths.
      x += 4.5f * static_cast<float>(std::pow(0.9, static_cast<double>(t % 40)));
      in.x = x;
    });
    cases.push_back(c);
  }
  {
    Case c{"one axis on the grid, the other off it, then both swapping", 120, {}};
    Moves(c.changes, 1, 60, Held(0, 0), [](int64_t t, TickInput& in) {
      in.x = static_cast<float>(t * 3);
      in.y = 100.1f + static_cast<float>(t) * 0.013f;
    });
    // Tick 61 follows straight on the first stretch, so both axes change over between the same two
    // ticks in the middle of one drag.
    Moves(c.changes, 61, 120, Held(0, 0), [](int64_t t, TickInput& in) {
      in.x = 0.3f * static_cast<float>(t);
      in.y = static_cast<float>(t);
    });
    cases.push_back(c);
  }
  {
    // The largest finite float, not an infinity.
    const float inf = std::numeric_limits<float>::max();
    // Minus nought and nought are equal as numbers and differ only in the sign bit. From 16777216
    // (2 to the 24th) on, floats are two apart, so 16777217.5f is really 16777218.
    cases.push_back({"minus nought, nought and places as far as floats go",
                     20,
                     {{1, Held(-0.f, 0.f)},
                      {2, Held(0.f, -0.f)},
                      {3, Held(1e30f, -1e-30f)},
                      {4, Held(-inf, inf)},
                      {5, Held(std::numeric_limits<float>::denorm_min(), -0.f)},
                      {6, Held(16777216.f, -16777216.f)},
                      {7, Held(16777217.5f, 3)}}});
  }
  {
    TickInput keys, screen;
    // A key has two bits: its own for held, and the one KEYS places higher for pressed this tick.
    keys.keys = (1u << 2) | (1u << (2 + TickInput::KEYS));  // Space held and pressed this tick
    screen = keys;
    screen.keys = 1u << 2;
    screen.width = 1080, screen.height = 2340;
    TickInput huge = screen;
    // The largest int32_t, held for tick 29 alone; the change back falls on tick 30, so a change
    // on the very last tick is covered too.
    huge.width = huge.height = 2147483647;
    cases.push_back({"keys, and the screen's size", 30, {{3, keys}, {4, screen}, {29, huge}, {30, screen}}});
  }
  {
    Case c{"a mix of everything, at random", 3000, {}};
    std::mt19937 rng(11);
    TickInput in;
    for (int64_t t = 1; t <= 3000; ++t) {
      // `in` carries over from tick to tick, so a change alters one field and keeps the rest.
      // Remainders 6 and 7 skip the push below, which leaves about a quarter of the ticks still.
      switch (rng() % 8) {
        case 0: in.x += static_cast<float>(static_cast<int>(rng() % 9) - 4); break;
        case 1: in.y = static_cast<float>(rng() % 2000) / 16; break;
        // Whole numbers from -500 to 499 scaled by a power of two from -10 to 9, so places fall on
        // grids from far finer than a sixteenth to far coarser than a pixel.
        case 2: in.x = std::ldexp(static_cast<float>(rng() % 1000) - 500, static_cast<int>(rng() % 20) - 10); break;
        case 3: in.buttons = rng() % 512; break;
        case 4: in.keys = rng() % (1u << 18); break;
        // The width starts at 1 because the reader refuses a screen of no size.
        case 5: in.width = static_cast<int32_t>(1 + rng() % 4000); break;
        default: continue;  // a still tick
      }
      c.changes.push_back({t, in});
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    // A failed ASSERT leaves only ExpectCodedBack, so the remaining cases still run; the trace
    // says which case a failure belongs to.
    SCOPED_TRACE(c.name);
    ExpectCodedBack(c.changes, c.ticks);
  }
}

// What a round costs: forty seconds of a person's sweeps on whole pixels,
// the finger lifted now and then. (The autoplayer's rounds are measured
// whole, in the runs' tests.)
TEST(ReplayInputs, FortySecondsOfAPersonsDraggingTakeWellUnderTwoKilobytes) {
  constexpr int64_t TICKS = 40 * 60;
  std::vector<InputChange> person;
  for (int64_t t = 1; t <= TICKS; ++t) {
    TickInput in = Held(std::round(375 + 150 * static_cast<float>(std::sin(static_cast<double>(t) * 0.04))),
                        std::round(400 + 3 * static_cast<float>(std::sin(static_cast<double>(t) * 0.011))));
    // Ticks 281 to 299 of every 300 have the finger up, nineteen at a time, while the place goes
    // on moving.
    if (t % 300 > 280) in.buttons = 0;
    person.push_back({t, in});
  }
  Replay r;
  r.ticks = TICKS;
  r.SetInputs(person);
  // 1500 bytes are 12000 bits, which for 2400 ticks allows five bits a tick.
  EXPECT_LT(r.inputBits.size(), 1500u);
  // Every tick has to decode, so that a stream that stopped early cannot pass for a small one.
  EXPECT_EQ(r.DecodeInputs().size(), static_cast<size_t>(TICKS));
}

// ---- The file ----------------------------------------------------------------------

// The CRC-32 every zip tool computes, to seal hand-made files.
uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t size) {
  // Written out here, bit by bit, so that the files are checked by something other than the code
  // that wrote them. `size` lets a caller leave out the four bytes that hold the CRC itself.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Writes a fresh CRC over a file's bytes (a damage a CRC would not catch).
std::vector<uint8_t> Sealed(std::vector<uint8_t> bytes) {
  // The bytes must number at least four, or the subtraction wraps round. The CRC goes low byte
  // first: 0xCBF43926 is stored as 26 39 F4 CB.
  const uint32_t c = Crc32(bytes, bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(c >> (8 * i));
  return bytes;
}

Replay AReplay() {
  Replay r;
  r.build = "0.1.0";
  r.contentHash = 0x0123456789abcdefull;
  r.seed = 18446744073709551615ull;
  r.saved = {{"CUR_LEVEL", 3}, {"COIN", -7}};
  r.ticks = 150;
  r.checksumEvery = 60;
  // One checksum for each full interval: 150 / 60 = 2. A test that alters `ticks` has to keep that
  // quotient or alter this list, or the file is refused for its checksums before its stream is
  // looked at.
  r.checksums = {0xdeadbeef, 0x01020304};
  r.finalChecksum = 0xcafef00d;
  std::vector<InputChange> changes;
  Moves(changes, 20, 90, Held(0, 0), [](int64_t t, TickInput& in) {
    in.x = static_cast<float>(t * 2);
    in.y = 400.2f;
  });
  r.SetInputs(changes);
  return r;
}

std::string ReadProblem(const std::vector<uint8_t>& bytes) {
  Replay r;
  std::string problem;
  if (ReadReplay(bytes, r, problem)) return "read";
  return problem;
}

TEST(ReplayFile, AReplayReadsBackAsItWasWritten) {
  // The helper is held to the known check value for "123456789" first, since the comparison with
  // the stored CRC below rests on it.
  EXPECT_EQ(Crc32({'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 9), 0xCBF43926u) << "the standard CRC-32";
  const Replay written = AReplay();
  const std::vector<uint8_t> bytes = WriteReplay(written);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TTRP");
  EXPECT_EQ(bytes[4], Replay::FORMAT_VERSION);
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(bytes[bytes.size() - 4 + static_cast<size_t>(i)]) << (8 * i);
  EXPECT_EQ(Crc32(bytes, bytes.size() - 4), stored) << "the last four bytes are the CRC-32 of the rest";
  Replay read;
  std::string problem;
  ASSERT_TRUE(ReadReplay(bytes, read, problem)) << problem;
  // The fields are compared one by one, so a field added to Replay needs a line of its own here.
  EXPECT_EQ(read.build, written.build);
  EXPECT_EQ(read.contentHash, written.contentHash);
  EXPECT_EQ(read.seed, written.seed);
  EXPECT_EQ(read.saved, written.saved);
  EXPECT_EQ(read.ticks, written.ticks);
  EXPECT_EQ(read.checksumEvery, written.checksumEvery);
  EXPECT_EQ(read.checksums, written.checksums);
  EXPECT_EQ(read.finalChecksum, written.finalChecksum);
  EXPECT_EQ(read.gridShift, written.gridShift);
  EXPECT_EQ(read.inputBits, written.inputBits);
}

TEST(ReplayFile, WhatIsNotAWholeSoundReplayIsRefusedSayingWhy) {
  const std::vector<uint8_t> good = WriteReplay(AReplay());
  // Alters the fields and writes the file anew, so the CRC fits and the reader gets as far as the
  // field at fault.
  auto with = [](auto change) {
    Replay r = AReplay();
    change(r);
    return WriteReplay(r);
  };
  std::vector<uint8_t> otherVersion = good;
  // The CRC is left as it was: the message expected is the one about the version, so the reader
  // has to look at the version before the checksum.
  otherVersion[4] = 2;
  std::vector<uint8_t> extra = good;
  // The two bytes go in ahead of the CRC, and the table seals the file again so that only its
  // length is wrong.
  extra.insert(extra.end() - 4, {0, 0});
  BitWriter screenOfNoSize;
  screenOfNoSize.Bits(2, 2);  // one changed tick
  screenOfNoSize.Bits(0b0001, 4);  // no move, no buttons, no keys, a new screen
  screenOfNoSize.Bits(0, 64);
  // The ticks are chosen to get past the checksum count: 80 / 60 = 1 goes with one checksum, and
  // 179 / 60 = 2 fits the two there are, while 250 / 60 = 4 does not. The message names the tick
  // where a segment starts, so the one that runs past tick 80 is reported at 21. In 0xC0 the first
  // two bits are both set, a segment kind of 3.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string problem;  // what the message is, or how it starts when it ends in "..."
  } cases[] = {
      {"an empty file", {}, "not a replay (it does not start with \"TTRP\")"},
      {"a picture", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "not a replay (it does not start with \"TTRP\")"},
      {"another format version", otherVersion, "a replay of format version 2; this game reads version 1"},
      {"bigger than any replay", std::vector<uint8_t>(Replay::MAX_FILE_BYTES + 1, 'T'),
       "too big for a replay (4194305 bytes; a replay is at most 4194304)"},
      {"the header alone", {'T', 'T', 'R', 'P', 1, 0, 0}, "cut short (7 bytes)"},
      {"no tick", with([](Replay& r) { r.ticks = 0; }), "damaged: the replay holds no tick"},
      {"no checksum interval", with([](Replay& r) { r.checksumEvery = 0; }), "damaged: the checksum interval is 0"},
      {"a control character in the version", with([](Replay& r) { r.build = "0.1\n"; }),
       "damaged: the game version holds a control character"},
      {"a grid finer than sixteenths", with([](Replay& r) { r.gridShift = 5; }),
       "damaged: the pointer grid is finer than a sixteenth of a pixel"},
      {"fewer checksums than its ticks need", with([](Replay& r) { r.ticks = 250; }), "damaged: ..."},
      {"more ticks in the stream than in the replay", with([](Replay& r) { r.ticks = 80, r.checksums = {1}; }),
       "damaged: at tick 21, the input stream holds more ticks than the replay"},
      {"fewer ticks in the stream than in the replay", with([](Replay& r) { r.ticks = 179; }),
       "damaged: at tick 151, the input stream ends early"},
      {"a segment of no kind", with([](Replay& r) { r.inputBits = {0xC0}; }),
       "damaged: at tick 1, a segment of a kind this version does not know"},
      {"a screen of no size",
       with([&](Replay& r) { r.inputBits = screenOfNoSize.bytes(), r.ticks = 1, r.checksums = {}; }),
       "damaged: at tick 1, a screen of no size"},
      {"bytes past its fields", Sealed(extra), "damaged: 2 bytes more than its fields hold"},
  };
  for (const Case& c : cases) {
    const std::string problem = ReadProblem(c.bytes);
    // Only the text before the dots has to match, from the message's first character. The length
    // is checked first because the subtraction would wrap round for a shorter text.
    if (c.problem.size() > 3 && c.problem.compare(c.problem.size() - 3, 3, "...") == 0)
      EXPECT_EQ(problem.rfind(c.problem.substr(0, c.problem.size() - 3), 0), 0u) << c.name << ": " << problem;
    else
      EXPECT_EQ(problem, c.problem) << c.name;
  }
}

// A hostile stream's longest step: a miss of all sixty-four bits, as the
// fuzzer once found: measuring its size shifted a number by 64 bits, which
// on this machine is no shift, and the reading never ended.
TEST(ReplayInputs, AMissOfSixtyFourBitsIsReadAsANumberLikeAnyOther) {
  BitWriter w;
  w.Bits(2, 2);     // one changed tick
  w.Bits(0b100, 3);  // the pointer moved, both axes off the grid
  for (int axis = 0; axis < 2; ++axis) {
    // A step that the short codes cannot hold is written as sixteen ones, then its length in bits,
    // then the bits themselves, here the largest number 64 bits have.
    w.Bits(0xFFFF, 16);  // the escape
    w.Count(64);
    w.Bits(~uint64_t{0}, 64);
  }
  w.Bits(0, 3);  // no buttons, keys or screen
  Replay r;
  r.ticks = 1;
  r.inputBits = w.bytes();
  // The stream goes straight to the reader, without a file around it, so this needs no CRC or
  // checksums.
  InputReader reader(r);
  TickInput t;
  EXPECT_FALSE(reader.Next(t));
  EXPECT_EQ(reader.problem(), "the pointer is stepped past any place");
}

TEST(ReplayFile, AnyCutOrAnyFlippedBitIsRefused) {
  const std::vector<uint8_t> good = WriteReplay(AReplay());
  ASSERT_EQ(ReadProblem(good), "read");
  // Any refusal will do here, since the message depends on where the cut falls: short cuts lack
  // the header, longer ones fail the CRC.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::string problem = ReadProblem(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)));
    EXPECT_NE(problem, "read") << "cut to " << size << " bytes";
  }
  // Bit 40 is the first after the four letters and the version byte, which have messages of their
  // own. Flips in the last four bytes alter the stored CRC instead of the content, and fail the
  // same comparison.
  for (size_t bit = 40; bit < good.size() * 8; ++bit) {
    std::vector<uint8_t> bad = good;
    bad[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
    EXPECT_EQ(ReadProblem(bad).rfind("damaged or cut short: its checksum does not match its", 0), 0u) << "bit " << bit;
  }
}

TEST(ReplayFile, AReplayOfAnotherGameVersionOrOtherContentIsRefusedNamingBoth) {
  const Replay r = AReplay();
  std::string problem;
  EXPECT_TRUE(CheckFits(r, "0.1.0", 0x0123456789abcdefull, problem));
  EXPECT_FALSE(CheckFits(r, "0.2.0", 0x0123456789abcdefull, problem));
  EXPECT_EQ(problem, "recorded by twotone 0.1.0; this is twotone 0.2.0, which plays it differently");
  // The version fits again here, so the content alone is at fault.
  EXPECT_FALSE(CheckFits(r, "0.1.0", 0xfedcba9876543210ull, problem));
  // Hashes are printed with all sixteen digits, the leading nought included.
  EXPECT_EQ(problem, "recorded with content 0123456789abcdef; this game's content is fedcba9876543210");
}

}  // namespace
