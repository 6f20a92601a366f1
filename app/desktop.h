// The game in a desktop window: a portrait 450 x 800 window with an OpenGL
// ES 3 context, the mouse as the pointer, the developer keys, and the engine
// stepped at the measured frame time.
#pragma once

#include <string>

#include "app/runner.h"

// Plays until the window is closed or the options say stop (frames,
// rounds), then writes `options.screenshotFile` when set. False when no
// window can be opened here (no display, or a build without windows):
// nothing has run then and `why` says what failed.
bool PlayInWindow(const RunOptions& options, int& exitCode, std::string& why);
