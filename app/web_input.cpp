#include "app/web_input.h"

#include <cstring>

#include "platform/input/input.h"

namespace {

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

eng::Key KeyOf(const EmscriptenKeyboardEvent& e) {
  if (std::strcmp(e.key, " ") == 0) return eng::Key::Space;
  if (std::strcmp(e.key, "a") == 0 || std::strcmp(e.key, "A") == 0) return eng::Key::A;
  if (std::strcmp(e.key, "d") == 0 || std::strcmp(e.key, "D") == 0) return eng::Key::D;
  if (std::strcmp(e.key, "ArrowLeft") == 0) return eng::Key::Left;
  if (std::strcmp(e.key, "ArrowRight") == 0) return eng::Key::Right;
  return eng::KeyFromName(e.key);  // "1", "2", "3", "Escape"
}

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
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, CAPTURE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, CAPTURE, OnKey);
}

WebInput::~WebInput() {
  emscripten_html5_remove_all_event_listeners();
}

void WebInput::SetView(const PageView& view, double left, double top) {
  _view = view;
  _left = left;
  _top = top;
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  if (eng::Engine::HasCurrent()) static_cast<WebInput*>(self)->Touch(type, *e);
  return EM_TRUE;
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  if (eng::Engine::HasCurrent()) static_cast<WebInput*>(self)->Mouse(type, *e);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;  // leave the page its own moves and releases
}

EM_BOOL WebInput::OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  eng::Key key = KeyOf(*e);
  if (key == eng::Key::Count || e->ctrlKey || e->metaKey || e->altKey || !eng::Engine::HasCurrent()) return EM_FALSE;
  auto& input = eng::InputModule::Get();
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) input.KeyDown(key);
  if (type == EMSCRIPTEN_EVENT_KEYUP) input.KeyUp(key);
  return EM_TRUE;
}

void WebInput::Touch(int type, const EmscriptenTouchEvent& e) {
  auto& input = eng::InputModule::Get();
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& t = e.touches[i];
    if (!t.isChanged) continue;
    eng::Vec2 p = _view.ToScreen(t.clientX - _left, t.clientY - _top);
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
  auto& input = eng::InputModule::Get();
  eng::Vec2 p = _view.ToScreen(e.clientX - _left, e.clientY - _top);
  int button = GameButton(e.button);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (button >= 0) input.PointerDown(button, p.x, p.y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (button >= 0 && input.state().held[button]) input.PointerUp(button, p.x, p.y);
      break;
    default: input.PointerMove(p.x, p.y);
  }
}
