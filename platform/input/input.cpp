#include "platform/input/input.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/content/json_file.h"
#include "platform/core/engine.h"
#include "platform/core/excerpt.h"
#include "platform/core/time.h"

namespace eng {

namespace {

constexpr int KEY_COUNT = static_cast<int>(Key::Count);
// Must equal the size of the held, down and up arrays in State, which ValidButton guards.
constexpr int BUTTON_COUNT = 3;
// Indexed by the enum's value, so the order must match Key. A key added there without a name here
// leaves a null entry, which KeyFromName would then compare with.
const char* const KEY_NAMES[KEY_COUNT] = {"A", "D", "Space", "1", "2", "3", "Escape", "Left", "Right"};

bool ValidButton(int button) { return button >= 0 && button < BUTTON_COUNT; }
// Gives -1 for Key::Count and for values cast from outside the enum. Callers test the sign before
// they index an array.
int KeyIndex(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < KEY_COUNT ? i : -1;
}

// Goes through Get, so a query made before any backend has fed anything creates the module and
// reads State's defaults, such as a 750 by 1334 screen.
const InputModule::State& Sampled() { return InputModule::Get().state(); }

}  // namespace

// The match is exact and case-sensitive: "Space" is found, "space" gives Key::Count.
Key KeyFromName(const std::string& name) {
  for (int i = 0; i < KEY_COUNT; ++i)
    if (name == KEY_NAMES[i]) return static_cast<Key>(i);
  return Key::Count;
}

const char* KeyName(Key k) {
  int i = KeyIndex(k);
  return i < 0 ? "" : KEY_NAMES[i];
}

// ---- Input / Screen -----------------------------------------------------------------

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && Sampled().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && Sampled().up[button]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && Sampled().held[button]; }
Vec3 Input::mousePosition() { return Sampled().pointer; }

bool Input::GetKeyDown(Key k) {
  int i = KeyIndex(k);
  return i >= 0 && Sampled().keyDown[i];
}

bool Input::GetKey(Key k) {
  int i = KeyIndex(k);
  return i >= 0 && Sampled().keyHeld[i];
}

bool Input::multiTouchEnabled() { return Sampled().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) { InputModule::Get().state().multiTouch = on; }

int Screen::width() { return Sampled().width; }
int Screen::height() { return Sampled().height; }

// ---- InputModule --------------------------------------------------------------------

InputModule::InputModule() = default;

InputModule& InputModule::Get() {
  Engine& engine = Engine::Current();
  if (auto* m = engine.GetModule<InputModule>()) return *m;
  return *engine.AddModule<InputModule>();
}

void InputModule::SetScreenSize(int w, int h) {
  _state.width = w;
  _state.height = h;
}

void InputModule::PointerMove(float x, float y) { _state.pointer = {x, y, 0}; }

// The position is taken before the button is checked, so a press of an unknown button still moves
// the pointer.
void InputModule::PointerDown(int button, float x, float y) {
  PointerMove(x, y);
  if (!ValidButton(button)) return;
  // Reported even while held: a backend that lost a release must not swallow the next press.
  _state.held[button] = true;
  _state.down[button] = true;
}

// A press and release fed in the same frame leave down and up both true and held false, so a quick
// tap is seen through the flags but not through GetMouseButton.
void InputModule::PointerUp(int button, float x, float y) {
  PointerMove(x, y);
  if (!ValidButton(button)) return;
  _state.held[button] = false;
  _state.up[button] = true;
}

void InputModule::KeyDown(Key k) {
  int i = KeyIndex(k);
  if (i < 0) return;
  // Keyboard auto-repeat sends presses while held; only the first one counts.
  if (!_state.keyHeld[i]) _state.keyDown[i] = true;
  // Set after the test above, which needs the value from before this press.
  _state.keyHeld[i] = true;
}

// Leaves keyDown alone: a key pressed and released within one frame still reports GetKeyDown until
// EndFrame.
void InputModule::KeyUp(Key k) {
  int i = KeyIndex(k);
  if (i >= 0) _state.keyHeld[i] = false;
}

// Held buttons and keys, the pointer and the screen size carry over; only the flags that mark a
// change are cleared.
void InputModule::EndFrame() {
  for (int b = 0; b < BUTTON_COUNT; ++b) _state.down[b] = _state.up[b] = false;
  for (bool& k : _state.keyDown) k = false;
}

// ---- ScriptedInput ------------------------------------------------------------------

namespace {

// Plain decimal text only, as from_chars takes it; strtod because not every
// standard library (the browser build's) has from_chars for floating point.
bool ParseDouble(const std::string& token, double& out) {
  // The character filter keeps out forms strtod would accept, such as "inf", "nan", "0x10" and
  // leading spaces. A plus sign is refused only in front, so "1e+3" passes.
  if (token.empty() || token[0] == '+' || token.find_first_not_of("0123456789.-+eE") != std::string::npos) return false;
  char* stop = nullptr;
  out = std::strtod(token.c_str(), &stop);
  // "1-2" passes the filter but stops after the 1, and "1e999" overflows to infinity; both are
  // refused here. By then `out` has already been written, so callers must not use it on failure.
  return stop == token.c_str() + token.size() && std::isfinite(out);
}

bool ParseFloat(const std::string& token, float& out) {
  double d;
  // Past the float range the pointer would sit at infinity.
  if (!ParseDouble(token, d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

bool ParseInt(const std::string& token, int& out) {
  const char* end = token.data() + token.size();
  auto [ptr, ec] = std::from_chars(token.data(), end, out);
  // The whole word must be used up: "750px" and "750.5" stop early and fail, and a value beyond
  // int sets ec.
  return ec == std::errc() && ptr == end;
}

// Reads the words after the time on one line into `e`; returns what was
// expected when the words do not fit.
std::string ParseEvent(std::istringstream& words, ScriptedInput::Event& e) {
  using Kind = ScriptedInput::Event::Kind;
  std::string kind, a, b;
  if (!(words >> kind)) return "expected an event (down, move, up, key or screen) after the time";
  if (kind == "down" || kind == "move" || kind == "up") {
    e.kind = kind == "down" ? Kind::Down : kind == "move" ? Kind::Move : Kind::Up;
    if (!(words >> a >> b) || !ParseFloat(a, e.x) || !ParseFloat(b, e.y))
      return "expected <x> <y> in pixels after '" + kind + "'";
  } else if (kind == "key") {
    e.kind = Kind::Key;
    if (!(words >> a)) return "expected a key name after 'key'";
    e.key = KeyFromName(a);
    if (e.key == Key::Count) return "unknown key '" + Excerpt(a) + "'";
  } else if (kind == "screen") {
    e.kind = Kind::Screen;
    if (!(words >> a >> b) || !ParseInt(a, e.width) || !ParseInt(b, e.height) || e.width <= 0 || e.height <= 0)
      return "expected a positive <width> <height> after 'screen'";
  } else {
    return "unknown event '" + Excerpt(kind) + "' (expected down, move, up, key or screen)";
  }
  // Comments were cut off by Parse, so a leftover word here is a real extra one.
  std::string extra;
  if (words >> extra) return "unexpected '" + Excerpt(extra) + "' after the event";
  return "";
}

}  // namespace

ScriptedInput::ScriptedInput() {
  if (Engine::HasCurrent()) InputModule::Get();
}

bool ScriptedInput::Parse(const std::string& text, std::vector<Event>& out, std::string& error) {
  std::vector<Event> events;
  // An editor's byte-order mark is no part of the first line.
  std::istringstream lines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string timeText;
    if (!(words >> timeText)) continue;  // blank or comment only
    Event e;
    if (!ParseDouble(timeText, e.time)) return fail("expected a time in seconds, got '" + Excerpt(timeText) + "'");
    if (!events.empty() && e.time < events.back().time)
      return fail("time " + Excerpt(timeText) + " is earlier than the event before it");
    std::string problem = ParseEvent(words, e);
    if (!problem.empty()) return fail(problem);
    events.push_back(e);
  }
  out = std::move(events);
  error.clear();
  return true;
}

bool ScriptedInput::Load(const std::string& path, std::string& error) {
  // A regular file of a bounded size, as content is: a pipe or a device
  // would never end, and a huge script would take its size several times
  // over in memory.
  std::string text, expected;
  if (!ReadContentFile(path, MAX_SCRIPT_BYTES, text, expected)) {
    error = "cannot open " + path + ": expected " + expected;
    return false;
  }
  std::vector<Event> events;
  if (!Parse(text, events, error)) return false;
  SetEvents(std::move(events));
  return true;
}

void ScriptedInput::BeginFrame() {
  // Float frame times add up a hair short of round event times; a microsecond
  // of slack keeps "0.5" from slipping to the next frame.
  constexpr double TIME_SLACK = 1e-6;
  InputModule& input = InputModule::Get();
  // Releases come before new events: if the same key is scripted again this frame, KeyDown must
  // find it not held, or it would take the press for auto-repeat.
  for (int i = 0; i < KEY_COUNT; ++i)
    if (_pressedKeys[i]) {
      input.KeyUp(static_cast<Key>(i));
      _pressedKeys[i] = false;
    }
  const double now = Time::unscaledTimePrecise();
  // A long frame feeds several events at once. With down at 0.50 and up at 0.51, a frame at 0.52
  // gets both; of several moves the game sees only the last position.
  for (; _next < _events.size() && _events[_next].time <= now + TIME_SLACK; ++_next) {
    const Event& e = _events[_next];
    switch (e.kind) {
      case Event::Kind::Down: input.PointerDown(0, e.x, e.y); break;
      case Event::Kind::Move: input.PointerMove(e.x, e.y); break;
      case Event::Kind::Up: input.PointerUp(0, e.x, e.y); break;
      case Event::Kind::Key:
        input.KeyDown(e.key);
        if (int i = KeyIndex(e.key); i >= 0) _pressedKeys[i] = true;
        break;
      case Event::Kind::Screen: input.SetScreenSize(e.width, e.height); break;
    }
  }
}

}  // namespace eng
