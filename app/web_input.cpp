/*
 * Turns browser events into calls on the target frame input. Static callbacks get the object back
 * through their user pointer and, once a target is set, pass the event to it; touch and mouse
 * positions go through the latest page view and onto the input's grid first. A callback's return
 * value decides whether the browser's default action is prevented. One finger at a time acts as
 * button 0, as the left mouse button does.
 */
#include "app/web_input.h"

#include <cstring>


namespace {

// Zero would not do: it is a valid touch identifier.
constexpr long NO_FINGER = -1;

// The page numbers buttons left 0, middle 1, right 2; the game has the middle as 2.
int GameButton(unsigned short pageButton) {
  switch (pageButton) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return -1;
  }
}

// By the key's place on the keyboard (its code), not the text it types: the
// developer keys are the main row's 1-3, never the numeric keypad's, and A/D
// steer from the same place on any layout.
eng::Key KeyOf(const EmscriptenKeyboardEvent& e) {
  struct Code {
    const char* code;
    eng::Key key;
  };
  static constexpr Code CODES[] = {
      {"Space", eng::Key::Space},       {"KeyA", eng::Key::A},         {"KeyD", eng::Key::D},
      {"ArrowLeft", eng::Key::Left},    {"ArrowRight", eng::Key::Right}, {"Digit1", eng::Key::Alpha1},
      {"Digit2", eng::Key::Alpha2},     {"Digit3", eng::Key::Alpha3},  {"Escape", eng::Key::Escape},
  };
  for (const Code& c : CODES)
    if (std::strcmp(e.code, c.code) == 0) return c.key;
  // Count stands for a key the game does not use; OnKey leaves such keys to the page.
  return eng::Key::Count;
}

eng::Vec2 OnGrid(eng::Vec2 p) { return {eng::FrameInput::OnGrid(p.x), eng::FrameInput::OnGrid(p.y)}; }

}  // namespace

WebInput::WebInput(const char* canvasSelector) : _canvas(canvasSelector) {
  constexpr EM_BOOL CAPTURE = EM_TRUE;
  emscripten_set_touchstart_callback(_canvas, this, CAPTURE, OnTouch);
  emscripten_set_touchmove_callback(_canvas, this, CAPTURE, OnTouch);
  emscripten_set_touchend_callback(_canvas, this, CAPTURE, OnTouch);
  emscripten_set_touchcancel_callback(_canvas, this, CAPTURE, OnTouch);
  emscripten_set_mousedown_callback(_canvas, this, CAPTURE, OnMouse);
  // Moves and releases outside the canvas still belong to a press that began on it.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, CAPTURE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, CAPTURE, OnMouse);
  // Key events go to the focused element, which a canvas is not by default, so the window listens.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, CAPTURE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, CAPTURE, OnKey);
}

WebInput::~WebInput() {
  // Clears every listener registered through html5.h, not only those made here.
  emscripten_html5_remove_all_event_listeners();
}

void WebInput::SetView(const PageView& view) { _view = view; }

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* me = static_cast<WebInput*>(self);
  if (me->_target) me->Touch(type, *e);
  return EM_TRUE;
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* me = static_cast<WebInput*>(self);
  if (me->_target) me->Mouse(type, *e);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;  // leave the page its own moves and releases
}

EM_BOOL WebInput::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* me = static_cast<WebInput*>(self);
  eng::Key key = KeyOf(*e);
  // With Ctrl, Meta or Alt held the key is left to the browser's shortcuts, such as Ctrl+D.
  if (key == eng::Key::Count || e->ctrlKey || e->metaKey || e->altKey || !me->_target) return EM_FALSE;
  eng::FrameInput& input = *me->_target;
  // A held key repeats its keydown; only the first counts.
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) input.KeyDown(key);
  if (type == EMSCRIPTEN_EVENT_KEYUP) input.KeyUp(key);
  return EM_TRUE;
}

void WebInput::Touch(int type, const EmscriptenTouchEvent& e) {
  eng::FrameInput& input = *_target;
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& t = e.touches[i];
    if (!t.isChanged) continue;
    eng::Vec2 p = OnGrid(_view.ToScreen(t.clientX, t.clientY));
    // Only a touchstart can claim the pointer. If finger 5 is down and 7 joins, 7 is skipped; when
    // 5 lifts, 7 still does not take over, but the next new touch does.
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && _finger == NO_FINGER) {
      _finger = t.identifier;
      input.PointerDown(0, p.x, p.y);
    } else if (t.identifier != _finger) {
      continue;
    } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      input.PointerMove(p.x, p.y);
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
      _finger = NO_FINGER;
      input.PointerUp(0, p.x, p.y);
    }
  }
}

void WebInput::Mouse(int type, const EmscriptenMouseEvent& e) {
  eng::FrameInput& input = *_target;
  eng::Vec2 p = OnGrid(_view.ToScreen(e.clientX, e.clientY));
  int button = GameButton(e.button);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (button >= 0) input.PointerDown(button, p.x, p.y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // The document also reports releases of presses that began outside the canvas, so a release
      // with no held press is dropped.
      if (input.Held(button)) input.PointerUp(button, p.x, p.y);
      break;
    default: input.PointerMove(p.x, p.y);
  }
}
