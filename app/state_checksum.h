// A checksum of the game's state, for replays: two runs that agree on it at
// a tick are, as far as a player could tell, the same game there. It takes
// the clock, the round state, the coins and the level, and every object of
// the running scene in scene order: whether it is on, and its local place,
// turn and scale, bit for bit.
#pragma once

#include <cstdint>

namespace eng {
class Engine;
}

uint32_t StateChecksum(eng::Engine& engine);
