// The game in a desktop window: a portrait window (450 x 800 unless asked
// otherwise) with an OpenGL ES 3 context, the mouse as the pointer, the
// developer keys, and the game's ticks run for the measured frame time and
// drawn between. Every decided round is kept as a replay beside the save
// (replay_store.h). With a replay in the options the window shows it
// instead: space pauses and goes on, the right arrow steps one tick while
// paused, and `replaySpeed` sets the pace.
#pragma once

#include <string>

#include "app/game_session.h"

struct WindowOptions {
  int width = 450;
  int height = 800;
  bool stats = false;  // frame-time figures on standard output when the window closes
  bool quiet = false;  // no header and no stop line, only round lines
  std::string recordFile;  // also the whole run as a replay here, when it ends
  double replaySpeed = 1;
};

// Plays until the window is closed or the options say stop (frames,
// rounds), then writes `options.screenshotFile` when set. False when no
// window can be opened here (no display, or a build without windows):
// nothing has run then and `why` says what failed.
bool PlayInWindow(const RunOptions& options, const WindowOptions& window, int& exitCode, std::string& why);
