// The two colour vocabularies of the game. The crowd, the pop-ups and the
// battle speak ColorType; the rider and every character speak ColorState.
// Red goes with Red and Blue with Blue, always written out as a choice.
#pragma once

#include <cstdint>

enum class ColorType : int32_t { Blue = 1, Red = 2 };

// Declared inside RotateSkids in the rider's code; kept here so characters
// can use it without the rider's header. RotateSkids re-exports it.
enum class ColorState : int32_t { Red = 0, Blue = 1 };
