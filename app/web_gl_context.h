// The page's WebGL 2 context, and what happens when the browser takes it
// away. Phones drop the contexts of background tabs (and of busy GPUs); every
// texture, buffer and program made in it is gone. The context tells its
// owner when that happens and again once the browser gives it back, so the
// owner can drop its GL objects and build them all anew.
#pragma once

#include <emscripten/html5.h>

#include <functional>

class WebGlContext {
 public:
  // Creates the context on the canvas (a CSS selector); `ok()` says whether it worked.
  WebGlContext(const char* canvasSelector, bool antialias);
  WebGlContext(const WebGlContext&) = delete;
  WebGlContext& operator=(const WebGlContext&) = delete;

  bool ok() const { return _handle > 0; }
  // False between a loss and the restore: nothing may be drawn then.
  bool usable() const { return ok() && !_lost; }

  // Called once the context is lost (drop every GL object, without drawing)
  // and once it is back and current again (make them all anew).
  void OnLost(std::function<void()> fn) { _onLost = std::move(fn); }
  void OnRestored(std::function<void()> fn) { _onRestored = std::move(fn); }

 private:
  static EM_BOOL Lost(int type, const void* reserved, void* self);
  static EM_BOOL Restored(int type, const void* reserved, void* self);

  const char* _canvas;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _handle = 0;
  bool _lost = false;
  std::function<void()> _onLost, _onRestored;
};
