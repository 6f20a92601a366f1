// The drawing buffer's pixels per CSS pixel in a browser. It starts at the
// device's ratio (capped: past 2 a phone's screen shows little more, and
// software WebGL pays for every pixel) and steps down while frames come
// late, so a slow phone keeps 60 frames a second with a softer picture
// instead of a sharp one at 40. It never steps back up within a page's life:
// a picture that keeps changing sharpness reads as a fault.
#pragma once

#include <algorithm>

class RenderScale {
 public:
  static constexpr double MAX_RATIO = 2.0;
  static constexpr double MIN_RATIO = 1.0;
  static constexpr double STEP = 0.75;
  // Frames slower than this on average (about 54 a second) count as late.
  static constexpr double LATE_MS = 18.5;
  static constexpr int WINDOW = 30;     // frames averaged before a decision
  static constexpr int SETTLE = 10;     // frames ignored after a change or a hitch
  static constexpr double HITCH_MS = 250;  // a hidden tab or a stall, not drawing cost

  // `fixedRatio` > 0 pins the ratio (a page that asks for one).
  explicit RenderScale(double deviceRatio, double fixedRatio = 0)
      : _fixed(fixedRatio > 0),
        _ratio(fixedRatio > 0 ? fixedRatio : std::clamp(deviceRatio > 0 ? deviceRatio : 1.0, 0.5, MAX_RATIO)) {}

  double ratio() const { return _ratio; }

  // One frame's interval; true when the ratio has just changed.
  bool AddFrame(double intervalMs) {
    if (_fixed) return false;
    if (intervalMs <= 0 || intervalMs > HITCH_MS) {
      Restart();
      return false;
    }
    if (_skip > 0) {
      --_skip;
      return false;
    }
    _sum += intervalMs;
    if (++_count < WINDOW) return false;
    double mean = _sum / _count;
    Restart();
    if (mean <= LATE_MS || _ratio <= MIN_RATIO) return false;
    _ratio = std::max(MIN_RATIO, _ratio * STEP);
    return true;
  }

 private:
  void Restart() {
    _sum = 0;
    _count = 0;
    _skip = SETTLE;
  }

  bool _fixed;
  double _ratio;
  double _sum = 0;
  int _count = 0;
  int _skip = SETTLE;
};
