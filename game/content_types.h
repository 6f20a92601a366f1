// Tells the content loader every behaviour type the game's files may name,
// the names of enum members, and the ranges the game cannot work outside.
#pragma once

#include "platform/content/content.h"

// A level file's own key for the pass rates it is meant to have:
// "difficulty": {"casual": [0.6, 0.8]} (read by `twotone rate`).
inline constexpr const char* LEVEL_DIFFICULTY_KEY = "difficulty";

// Tells an engine the game's layers and behaviour types (once per engine,
// before its content is loaded; the engine knows its own types already).
void RegisterGameContent(eng::Engine& engine);
// Whole-folder rules that no single component can check (e.g. the level list is empty).
void CheckGameContent(eng::ContentLoader& loader);
