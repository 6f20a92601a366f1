#include "app/web_gl_context.h"

#include <emscripten/emscripten.h>

#include "platform/core/log.h"

// The extensions a context turns on at creation are the lost context's: a
// restored one starts with none, so they are asked for again.
EM_JS(void, twotone_gl_reenable_extensions, (), {
  var context = GL.currentContext;
  if (!context) return;
  context.initExtensionsDone = false;
  GL.initExtensions(context);
});

WebGlContext::WebGlContext(const char* canvasSelector, bool antialias) : _canvas(canvasSelector) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_TRUE;
  a.antialias = antialias ? EM_TRUE : EM_FALSE;
  _handle = emscripten_webgl_create_context(_canvas, &a);
  if (_handle <= 0 || emscripten_webgl_make_context_current(_handle) != EMSCRIPTEN_RESULT_SUCCESS) {
    _handle = 0;
    return;
  }
  emscripten_set_webglcontextlost_callback(_canvas, this, EM_TRUE, Lost);
  emscripten_set_webglcontextrestored_callback(_canvas, this, EM_TRUE, Restored);
}

// Returning true prevents the loss's default, which is what asks the browser
// to restore the context at all.
EM_BOOL WebGlContext::Lost(int, const void*, void* self) {
  auto* c = static_cast<WebGlContext*>(self);
  if (c->_lost) return EM_TRUE;
  c->_lost = true;
  eng::Log::Warning("WebGL context lost; waiting for the browser to give it back");
  if (c->_onLost) c->_onLost();
  return EM_TRUE;
}

EM_BOOL WebGlContext::Restored(int, const void*, void* self) {
  auto* c = static_cast<WebGlContext*>(self);
  emscripten_webgl_make_context_current(c->_handle);
  twotone_gl_reenable_extensions();
  c->_lost = false;
  eng::Log::Info("WebGL context restored; drawing again");
  if (c->_onRestored) c->_onRestored();
  return EM_TRUE;
}
