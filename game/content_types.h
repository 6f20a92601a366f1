// Tells the content loader every behaviour type the game's files may name,
// the names of enum members, and the ranges the game cannot work outside.
#pragma once

#include "platform/content/content.h"

// Registers engine and game types (safe to call more than once).
void RegisterGameContent();
// Whole-folder rules that no single component can check (e.g. the level list is empty).
void CheckGameContent(eng::ContentLoader& loader);
