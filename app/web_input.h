// The web page's touches, mouse and keys, fed to the game's frame input
// between frames (which hands them to the ticks of the next frame). The first finger down is the game's pointer until it lifts; other
// fingers are ignored. Touch events are taken whole (their default is
// prevented), so the browser neither scrolls, zooms nor makes up mouse
// events that would count a tap twice.
#pragma once

#include <emscripten/html5.h>

#include "app/page_view.h"
#include "platform/input/frame_input.h"

class WebInput {
 public:
  // Registers on the canvas (a CSS selector, e.g. "#canvas"). Call before
  // anything else registers for the same events.
  explicit WebInput(const char* canvasSelector);
  ~WebInput();
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  // The canvas's current layout and place on the page.
  void SetView(const PageView& view);
  // Where the events go from now on (nowhere until this is called).
  void SetTarget(eng::FrameInput* target) { _target = target; }

 private:
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  void Touch(int type, const EmscriptenTouchEvent& e);
  void Mouse(int type, const EmscriptenMouseEvent& e);

  const char* _canvas;
  PageView _view;
  eng::FrameInput* _target = nullptr;
  long _finger = -1;  // the touch acting as the pointer; -1 while no finger is down
};
