// The heap-allocation counter of the allocation-test binary. The replacement
// of the global operator new that feeds it is defined once, in
// tests/platform/core/frame_alloctest.cpp; other *_alloctest.cpp files only read
// and switch the counter.
#pragma once

#include "platform/core/engine.h"

inline bool g_counting = false;
inline long g_allocations = 0;

// Allocations made while the engine runs `frames` frames of 1/60 s.
inline long CountFrameAllocations(eng::Engine& engine, int frames) {
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < frames; ++i) engine.Step(1.f / 60);
  g_counting = false;
  return g_allocations;
}
