/*
 * Brings up an EGL display and a context without surfaces, makes it current, and only then loads
 * the GL functions. Create records the display and the context as soon as they exist, so when a
 * later step fails Destroy can undo just what was made. The destructor takes the same path.
 */
#include "platform/render/gles/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/render/gles/gl.h"

namespace eng::gles {

namespace {

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

EGLDisplay SurfacelessDisplay() {
  // An extension function has to be looked up at run time. Null ends here as no display, which
  // Create reports.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

EglContext::~EglContext() { Destroy(); }

void EglContext::Destroy() {
  auto display = static_cast<EGLDisplay>(_display);
  if (!display) return;
  // The context is released first, because EGL puts off destroying one that is still current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (_context) eglDestroyContext(display, static_cast<EGLContext>(_context));
  eglTerminate(display);
  _display = _context = nullptr;
}

bool EglContext::Create(std::string& error) {
  EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) {
    error = "EGL: no surfaceless display";
    return false;
  }
  if (!eglInitialize(display, nullptr, nullptr)) {
    error = "EGL: initialise failed";
    return false;
  }
  // Stored only once initialised: from here on a failure must go through Destroy, while the
  // returns above have nothing to terminate.
  _display = display;
  // The surface type is named because EGL otherwise asks for window support. The sizes are
  // minimums, not exact matches.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig also succeeds when nothing matches, so the count has to be tested too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    error = "EGL: no OpenGL ES 3 configuration";
    Destroy();
    return false;
  }
  // eglCreateContext makes a context for the API bound on this thread, so this comes first.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = "EGL: no OpenGL ES";
    Destroy();
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = "EGL: cannot create an OpenGL ES 3.0 context";
    Destroy();
    return false;
  }
  _context = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = "EGL: cannot make the context current";
    Destroy();
    return false;
  }
  std::string missing;
  if (!LoadGl(EglProc, missing)) {
    error = "EGL: no GL entry point " + missing;
    Destroy();
    return false;
  }
  return true;
}

}  // namespace eng::gles
