// The input a host (a window, the page) gathers between two drawn frames,
// handed to the ticks the next frame runs (see engine_ticks.h).
//
// The events keep their order and spread evenly over the ticks: of a
// frame's n events the i-th (from 1) stands at i/n of the frame and goes to
// tick ceil(i * ticks / n) (from 1), the last one to the last tick, so a
// press and a release in one frame of two ticks or more land in ticks of
// their own. A new screen size holds from the frame's first tick. The pointer's path is spread over the
// ticks: each tick ends where the path stands at its share of the frame,
// running straight from where the pointer was to each move in turn, so a
// finger that moved 40 pixels during a 30 Hz frame moves 20 in each of its
// two ticks, as it does at 60 Hz, and the steering sees the same drag on any
// display. A press or a release puts the pointer where it happened (no path
// leads into it). Points between two events are rounded to 1/16 pixel.
// With one tick a frame every event goes to that tick, as if fed directly.
// A frame that runs no tick keeps its events for the next one.
#pragma once

#include <vector>

#include "platform/input/input.h"

namespace eng {

class FrameInput {
 public:
  FrameInput();

  // ---- Feed (between frames), as on InputModule
  void PointerMove(float x, float y);
  void PointerDown(int button, float x, float y);
  void PointerUp(int button, float x, float y);
  void KeyDown(Key k);
  void KeyUp(Key k);
  void SetScreenSize(int w, int h);
  // A host's pointer position kept to the 1/16 pixel the spread path uses:
  // finer than any screen, and a recording of such positions stays small.
  static float OnGrid(float pixels);
  // Whether `button` is held once the events fed so far have happened.
  bool Held(int button) const;
  bool Empty() const { return _events.empty(); }

  // ---- Hand-over (the host's frame)
  // Shares what was fed among `ticks` ticks, the pointer's path starting
  // where `input` has it now. Then Feed(input, i) before each tick i from 0
  // to ticks - 1 runs; after the last one the frame's events are gone. With
  // no tick, nothing happens and the events wait for the next frame.
  void Spread(int ticks, const InputModule& input);
  void Feed(InputModule& input, int tick);

 private:
  struct Event {
    enum class Kind { Move, Down, Up, KeyDown, KeyUp, Screen } kind = Kind::Move;
    int button = 0;  // the button, or the key, or the width
    float x = 0, y = 0;
    int height = 0;
    int tick = 0;  // set by Spread
    bool IsPointer() const { return kind == Kind::Move || kind == Kind::Down || kind == Kind::Up; }
  };
  // Where the pointer's path stands at `share` (0 to 1) of the frame; false
  // when the frame moves no pointer.
  bool PathAt(double share, Vec3& at) const;
  void Add(const Event& e);

  std::vector<Event> _events;
  bool _held[3] = {false, false, false};
  int _ticks = 0;
  Vec3 _start{0, 0, 0};
};

}  // namespace eng
