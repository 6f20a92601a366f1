// Input and screen: the primary pointer (mouse or first touch), keys, and the
// screen size. Backends (the desktop window, the browser, a scripted input
// file) feed an InputModule; the game reads the static Input and Screen.
//
// Screen coordinates are pixels with the origin at the bottom-left corner,
// x right and y up.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/math.h"

namespace eng {

enum class Key {
  A, D, Space, Alpha1, Alpha2, Alpha3, Escape, Left, Right, Count
};
// "A", "D", "Space", "1", "2", "3", "Escape", "Left", "Right"; Key::Count if unknown.
Key KeyFromName(const std::string& name);
const char* KeyName(Key k);

class Input {
 public:
  // Button 0 is the primary pointer; 2 the middle button.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  // Pointer position in pixels (z is 0).
  static Vec3 mousePosition();
  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);
};

class Screen {
 public:
  static int width();
  static int height();
  // Both, in pixels.
  static Vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
};

// The per-frame input state (the game's frames are ticks, engine_ticks.h).
// Backends call the feed methods between frames (a host through its
// FrameInput, which spreads a drawn frame's events over its ticks); "down"
// and "up" flags last for the frame that follows and are cleared at its end.
class InputModule : public EngineModule {
 public:
  InputModule();
  static InputModule& Get();  // made on first use

  // ---- Feed (backends)
  void SetScreenSize(int w, int h);
  void PointerMove(float x, float y);
  void PointerDown(int button, float x, float y);
  void PointerUp(int button, float x, float y);
  void KeyDown(Key k);
  void KeyUp(Key k);

  // ---- State (read through Input / Screen)
  struct State {
    Vec3 pointer{0, 0, 0};
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    bool keyHeld[static_cast<int>(Key::Count)] = {};
    bool keyDown[static_cast<int>(Key::Count)] = {};
    int width = 750;
    int height = 1334;
    bool multiTouch = true;
  };
  const State& state() const { return _state; }
  State& state() { return _state; }

  void EndFrame() override;

 private:
  State _state;
};

// Timed input events read from a text file, one per line:
//   <time-seconds> down <x> <y>      primary pointer pressed
//   <time-seconds> move <x> <y>
//   <time-seconds> up <x> <y>
//   <time-seconds> key <name>        key pressed for one frame
//   <time-seconds> screen <w> <h>
// Times are unscaled seconds since the start; '#' starts a comment. Events
// are fed at the beginning of the first frame whose time reaches them. A
// script is a regular file of at most MAX_SCRIPT_BYTES (some 400,000 events:
// hours of play), read as UTF-8 with or without a byte-order mark.
class ScriptedInput : public EngineModule {
 public:
  static constexpr size_t MAX_SCRIPT_BYTES = 8u << 20;
  struct Event {
    double time = 0;
    enum class Kind { Down, Move, Up, Key, Screen } kind = Kind::Move;
    float x = 0, y = 0;       // pointer events, pixels
    int width = 0, height = 0;  // screen events, pixels (kept whole: a float cannot hold every int)
    Key key = Key::Count;
  };
  // Parses the text; on a bad line returns false and sets `error` to
  // "line N: what was expected", with the bad word quoted cut short.
  static bool Parse(const std::string& text, std::vector<Event>& out, std::string& error);
  // Makes sure the input module exists before the frame loop walks the
  // modules (adding one from inside BeginFrame would disturb that walk).
  ScriptedInput();
  bool Load(const std::string& path, std::string& error);
  void SetEvents(std::vector<Event> events) { _events = std::move(events); _next = 0; }
  void BeginFrame() override;
  bool Finished() const { return _next >= _events.size(); }

 private:
  std::vector<Event> _events;
  size_t _next = 0;
  // Keys a "key" event pressed; released at the next frame's start.
  bool _pressedKeys[static_cast<int>(Key::Count)] = {};
};

}  // namespace eng
