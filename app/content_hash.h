// A hash of a content folder, for replays: the same files (by their paths
// inside the folder and their bytes) give the same hash on every machine,
// the game's build in a browser page included, and any change to a file
// gives another.
#pragma once

#include <cstdint>
#include <string>

// 64-bit FNV-1a over the files the game loads from `dir` (scene.json,
// assets.json and every regular file below templates/, levels/, models/
// and animators/; anything else there, a save say, is no content), in the
// byte order of their paths ('/' between folders): each path, its size and
// its bytes. A folder that cannot be read hashes as what could be read of it.
uint64_t ContentHash(const std::string& dir);
