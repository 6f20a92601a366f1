// The replays a window keeps beside the save: the last round's as
// replays/last.twotone-replay, and the ones before it as round-N files, the
// last KEPT_REPLAYS in all.
#pragma once

#include <string>

#include "app/replay.h"

inline constexpr const char* LAST_REPLAY_NAME = "last.twotone-replay";
inline constexpr const char* REPLAY_EXTENSION = ".twotone-replay";
inline constexpr int KEPT_REPLAYS = 20;

// The replays folder beside a save file.
std::string ReplayFolderBeside(const std::string& savePath);
// Writes `replay` as `dir`/last.twotone-replay (making the folder). The one
// that was there becomes round-N.twotone-replay (N one past the highest
// there), and the oldest rounds go past KEPT_REPLAYS files in all. False,
// with `problem`, when the replay could not be written.
bool StoreLastReplay(const std::string& dir, const Replay& replay, std::string& problem);
