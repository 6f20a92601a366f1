#include "platform/input/frame_input.h"

#include <cmath>

namespace eng {

namespace {

constexpr int BUTTONS = 3;
// Room for a frame's events before the list grows: a frame holds a few.
constexpr size_t EXPECTED_EVENTS = 64;
constexpr float PATH_STEPS_PER_PIXEL = 16.f;

}  // namespace

float FrameInput::OnGrid(float v) { return std::round(v * PATH_STEPS_PER_PIXEL) / PATH_STEPS_PER_PIXEL; }

FrameInput::FrameInput() { _events.reserve(EXPECTED_EVENTS); }

void FrameInput::Add(const Event& e) { _events.push_back(e); }

void FrameInput::PointerMove(float x, float y) { Add({Event::Kind::Move, 0, x, y}); }

void FrameInput::PointerDown(int button, float x, float y) {
  if (button >= 0 && button < BUTTONS) _held[button] = true;
  Add({Event::Kind::Down, button, x, y});
}

void FrameInput::PointerUp(int button, float x, float y) {
  if (button >= 0 && button < BUTTONS) _held[button] = false;
  Add({Event::Kind::Up, button, x, y});
}

void FrameInput::KeyDown(Key k) { Add({Event::Kind::KeyDown, static_cast<int>(k)}); }
void FrameInput::KeyUp(Key k) { Add({Event::Kind::KeyUp, static_cast<int>(k)}); }
void FrameInput::SetScreenSize(int w, int h) { Add({Event::Kind::Screen, w, 0, 0, h}); }

bool FrameInput::Held(int button) const { return button >= 0 && button < BUTTONS && _held[button]; }

void FrameInput::Spread(int ticks, const InputModule& input) {
  _ticks = ticks;
  if (ticks <= 0) return;
  _start = input.state().pointer;
  const auto n = static_cast<long long>(_events.size());
  for (long long i = 0; i < n; ++i) {
    // ceil((i + 1) * ticks / n), counted from 0
    Event& e = _events[static_cast<size_t>(i)];
    // The screen's size is how the display stands for the whole frame.
    const long long tick = e.kind == Event::Kind::Screen ? 0 : ((i + 1) * ticks + n - 1) / n - 1;
    e.tick = static_cast<int>(tick);
  }
}

bool FrameInput::PathAt(double share, Vec3& at) const {
  const Event* before = nullptr;  // the last pointer event at or before `share`
  const size_t n = _events.size();
  for (size_t i = 0; i < n; ++i) {
    const Event& e = _events[i];
    if (!e.IsPointer()) continue;
    const double place = static_cast<double>(i + 1) / static_cast<double>(n);
    if (place <= share) {
      before = &e;
      continue;
    }
    // The first pointer event past `share`: a move is walked toward, a
    // press or a release is not (the pointer jumps there when it happens).
    if (e.kind != Event::Kind::Move) break;
    double from = 0;
    Vec3 start = _start;
    if (before) {
      from = static_cast<double>(before - _events.data() + 1) / static_cast<double>(n);
      start = {before->x, before->y, 0};
    }
    const auto t = static_cast<float>((share - from) / (place - from));
    at = {OnGrid(start.x + (e.x - start.x) * t), OnGrid(start.y + (e.y - start.y) * t), 0};
    return true;
  }
  if (!before) return false;
  at = {before->x, before->y, 0};
  return true;
}

void FrameInput::Feed(InputModule& input, int tick) {
  if (tick < 0 || tick >= _ticks) return;
  for (const Event& e : _events) {
    if (e.tick != tick) continue;
    switch (e.kind) {
      case Event::Kind::Move: break;  // the path below places the pointer
      case Event::Kind::Down: input.PointerDown(e.button, e.x, e.y); break;
      case Event::Kind::Up: input.PointerUp(e.button, e.x, e.y); break;
      case Event::Kind::KeyDown: input.KeyDown(static_cast<Key>(e.button)); break;
      case Event::Kind::KeyUp: input.KeyUp(static_cast<Key>(e.button)); break;
      case Event::Kind::Screen: input.SetScreenSize(e.button, e.height); break;
    }
  }
  Vec3 at;
  if (PathAt(static_cast<double>(tick + 1) / _ticks, at)) input.PointerMove(at.x, at.y);
  if (tick == _ticks - 1) {
    _events.clear();
    _ticks = 0;
  }
}

}  // namespace eng
