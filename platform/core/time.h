// The game clock. The frame loop measures each frame once; everything else
// reads these values. Game time is real time times the global time scale.
#pragma once

#include <cstdint>

namespace eng {

struct Clock;

class Time {
 public:
  // Scaled frame time in seconds (the fixed step inside FixedUpdate).
  static inline float deltaTime();
  static float unscaledDeltaTime();
  // Seconds of game time since the engine started.
  static float time();
  static float unscaledTime();
  // The same clocks in double precision (timers use these).
  static double timePrecise();
  static double unscaledTimePrecise();
  static float timeScale();
  // 0 freezes game time; negative values are treated as 0.
  static void SetTimeScale(float scale);
  // Game-time length of one physics step (0.02 s).
  static float fixedDeltaTime();
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool inFixedStep();
};

// The clock's state, owned by the Engine; Time reads the current one.
struct Clock {
  // The current engine's clock (Engine::MakeCurrent sets it); read on every
  // frame step, so it is a plain pointer rather than a lookup.
  static inline Clock* current = nullptr;
  // No engine at all: a misuse, reported through the check handler.
  static const Clock& Missing();

  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  double fixedAccumulator = 0;
  int64_t frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
  // Drawing between ticks (engine_ticks.h). A host that draws between them
  // switches `blendsDrawing` on, so the render and animation worlds keep
  // each drawn thing's last two ticks, and sets `drawBlend` before it draws:
  // where the frame stands from the tick before the last (0) to the last (1).
  bool blendsDrawing = false;
  float drawBlend = 1;
};

inline float Time::deltaTime() {
  const Clock& c = Clock::current ? *Clock::current : Clock::Missing();
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}

}  // namespace eng
