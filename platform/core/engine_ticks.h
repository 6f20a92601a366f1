// Fixed ticks. The game's logic runs in ticks of 1/60 s of real time on
// every host (a window, the page, a headless run), however fast the display
// draws: a tick is one Engine::Step(TICK_SECONDS), with the time scale
// applied inside it as for any step. A host hands the real time of each
// drawn frame to a TickClock, runs the ticks it says are due and draws with
// blend(): how far real time has gone past the last tick, as a share of a
// tick, to place everything between the last two ticks.
#pragma once

#include <cstdint>

namespace eng {

inline constexpr float TICK_SECONDS = 1.f / 60.f;
inline constexpr int TICKS_PER_SECOND = 60;
// What a window or a page runs at most for one drawn frame (133 ms of game).
inline constexpr int MAX_TICKS_PER_DRAWN_FRAME = 8;

class TickClock {
 public:
  // At most `maxTicksPerFrame` ticks for one frame (0: every tick that is
  // due). The time past that is dropped, so after a long stall the game
  // slows down instead of spending ever longer frames catching up.
  explicit TickClock(int maxTicksPerFrame = 0) : _maxTicks(maxTicksPerFrame) {}

  // Adds one drawn frame's real time in seconds (a negative or non-finite
  // time counts as none) and returns how many ticks to run for it.
  int Advance(double seconds);
  // Share of a tick that real time has gone past the last tick due, 0 up to 1.
  float blend() const;
  // Ticks handed out to run so far, and ticks dropped for frames that held too many.
  int64_t ticksRun() const { return _due - _dropped; }
  int64_t droppedTicks() const { return _dropped; }
  double droppedSeconds() const { return static_cast<double>(_dropped) / TICKS_PER_SECOND; }

 private:
  // Real time is counted in whole steps of a hundred-thousandth of a tick
  // (a sixth of a microsecond), each frame's time rounded to them: a frame
  // time given as a float (1/60 s is 1.00000006 ticks, 0.35 s 20.9999996)
  // then adds up to exactly the ticks it means, for ever, and the count
  // never drifts.
  static constexpr int64_t STEPS_PER_TICK = 100000;

  int _maxTicks;
  int64_t _time = 0;  // real time so far, in steps
  int64_t _due = 0;   // ticks due so far, the dropped ones included
  int64_t _dropped = 0;
};

}  // namespace eng
