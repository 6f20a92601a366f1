// Replays. A run of the game is a function of its seed, its content and the
// input of each tick (see engine_ticks.h), so a replay is exactly those,
// from the first tick: the seed, a hash of the content, the version of the
// game that played it, the save as the run began, and for every tick the
// input state the game read (the pointer's place and buttons, the keys and
// the screen's size), delta-coded. A state checksum every so many ticks
// lets a replay tell the first tick at which the game it plays has gone
// another way than the one recorded (a desync).
//
// The file format is in the README ("Replays"). Reading treats every file as
// hostile: a file that is not a replay, of another format version, too big,
// cut short or damaged is refused with a message that says which, and a
// replay of another game version or other content is refused naming both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"

// What the game reads of the input in one tick.
struct TickInput {
  static constexpr int BUTTONS = 3;
  static constexpr int KEYS = static_cast<int>(eng::Key::Count);
  float x = 0, y = 0;      // the pointer, pixels from the bottom-left corner
  uint32_t buttons = 0;    // bits 0-2 held, 3-5 pressed this tick, 6-8 released this tick
  uint32_t keys = 0;       // bits 0-8 held, 9-17 pressed this tick (in eng::Key order)
  int32_t width = 750;     // the screen, pixels (positive)
  int32_t height = 1334;

  static TickInput Of(const eng::InputModule::State& s);
  // Sets what the game reads; leaves the rest (the multi-touch switch) alone.
  void ApplyTo(eng::InputModule::State& s) const;
  // Bit for bit (a pointer at -0 is not one at 0).
  bool operator==(const TickInput& o) const;
  bool operator!=(const TickInput& o) const { return !(*this == o); }
};

// The input from tick `tick` (from 1) on, until the next change.
struct InputChange {
  int64_t tick = 0;
  TickInput input;
};

struct Replay {
  static constexpr uint8_t FORMAT_VERSION = 1;
  static constexpr size_t MAX_FILE_BYTES = 4u << 20;
  static constexpr int64_t MAX_TICKS = 6LL * 3600 * 60;  // six hours
  static constexpr int MAX_SAVED = 32;
  static constexpr size_t MAX_TEXT = 64;
  static constexpr int DEFAULT_CHECKSUM_EVERY = 60;

  std::string build;         // the game's version that played it
  uint64_t contentHash = 0;  // ContentHash of the content it played
  uint64_t seed = 0;
  std::vector<std::pair<std::string, int32_t>> saved;  // the save's values as the run began
  int64_t ticks = 0;
  int checksumEvery = DEFAULT_CHECKSUM_EVERY;
  std::vector<uint32_t> checksums;  // after ticks N, 2N, ... (N = checksumEvery): ticks / N of them
  uint32_t finalChecksum = 0;       // after the last tick
  // The input stream as the file holds it (see InputReader); made by SetInputs.
  std::vector<uint8_t> inputBits;
  int gridShift = 0;  // pointer places on the grid are whole multiples of 2^-gridShift pixels

  // Codes `changes` (ticks ascending, each from 1 to `ticks`; the input
  // before the first change is TickInput{}) as the input stream.
  void SetInputs(const std::vector<InputChange>& changes);
  // Every tick's input, decoded (tests, tools); empty if the stream is bad.
  std::vector<TickInput> DecodeInputs() const;
};

// The input stream, a tick at a time. A stream that does not hold exactly
// `ticks` ticks of valid input fails (failed(), with the tick it failed at).
class InputReader {
 public:
  explicit InputReader(const Replay& replay);
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // The next tick's input; false at the end or once the stream has failed.
  bool Next(TickInput& out);
  bool failed() const { return _failed; }
  // The tick (from 1) being read when it failed, and what was wrong.
  int64_t failedAt() const { return _tick; }
  const std::string& problem() const { return _problem; }
  // After the last tick: whether the stream held nothing more than padding.
  bool EndsCleanly() const;

 private:
  struct State;
  bool Fail(const std::string& what);
  bool NextSegment();

  const Replay& _replay;
  std::unique_ptr<State> _state;
  int64_t _tick = 0;
  bool _failed = false;
  std::string _problem;
};

// Reads a replay file's bytes. False with `problem` set when they are not a
// whole, sound replay this build can read (the format version, the size,
// the checksum of the file and every field are checked; the input stream is
// decoded once through). Whether the replay fits this game (its version,
// its content) is CheckFits's question.
bool ReadReplay(const std::vector<uint8_t>& bytes, Replay& out, std::string& problem);
// Reads the file at `path` (at most MAX_FILE_BYTES; a missing, unreadable or
// bigger file is refused, naming it).
bool ReadReplayFile(const std::string& path, Replay& out, std::string& problem);
std::vector<uint8_t> WriteReplay(const Replay& replay);
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& problem);

// Whether a replay was recorded by this game version on this content; if
// not, `problem` names what the replay needs and what this game is.
bool CheckFits(const Replay& replay, const std::string& build, uint64_t contentHash, std::string& problem);

// "0123456789abcdef": a content hash as the messages print it.
std::string HashText(uint64_t hash);
