// What the web page may read of the running game, for its own scripts and
// for browser tests. window.twotone.state() gives the round state, the level
// and coin balance (as numbers and as the HUD's labels read), the saved
// switches, the rider's place across the road and the drawing buffer's pixel
// ratio; window.twotone.controls() gives where the HUD's buttons and labels
// sit on the page (CSS pixels from the page's top-left corner, wherever the
// canvas is laid out), so a test can tap them as a person would. Both only read. window.twotone.ready
// turns true, and with `verbose=1` "twotone: ready" is logged, once the first frame has run.
// state().replay says whether a replay plays ("playing", "ended" or null);
// window.twotone.checksum() is the game's state checksum as it stands.
#pragma once

#include "app/page_view.h"

class WebPageHooks {
 public:
  // Publishes window.twotone; `view` is read on every call and must live on.
  static void Install(const PageView* view);
  static void AnnounceReady();
  // What the last frame drew (draw calls), for state(); 0 until set.
  static void SetDrawCalls(int (*fn)(void*), void* arg);
  // Tells the page the game could not start ("twotone: failed: ..." and window.twotone.error).
  static void AnnounceFailure(const char* text);
  // Whether a replay plays instead of a person, and once it has ended.
  static void SetReplay(bool playing, bool ended);
  // Tells the page about its replay: "twotone-replay-refused" (the page's
  // replay cannot be played; the game is played instead) or
  // "twotone-replay-ended" (it played to its end), with `text` as the
  // detail, kept as window.twotone.replayNotes.refused / .ended.
  static void AnnounceReplay(const char* event, const char* text);
  // Tells the page a round's replay is kept in its storage (item `item`;
  // window.twotone.replayNotes.kept).
  static void AnnounceReplayKept(const char* item);
};
