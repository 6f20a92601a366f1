/*
 * Keeps one optional offscreen renderer that draws the engine's scene and writes it as a PNG. Open
 * must succeed before Attach or Save has a renderer to work with. Built without TWOTONE_HAS_GLES,
 * Open and Save give a reason and return false, and Attach does nothing.
 */
#include "app/headless_capture.h"

#include "platform/input/input.h"

#ifdef TWOTONE_HAS_GLES
#include "platform/core/engine.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/render/render_world.h"

struct HeadlessCapture::Offscreen {
  eng::gles::OffscreenRenderer renderer;
};
#else
struct HeadlessCapture::Offscreen {};
#endif

HeadlessCapture::HeadlessCapture() = default;
// Defined here, where Offscreen is complete, because the unique_ptr must be able to destroy it.
HeadlessCapture::~HeadlessCapture() = default;

bool HeadlessCapture::Open(std::string& why) {
#ifdef TWOTONE_HAS_GLES
  _offscreen = std::make_unique<Offscreen>();
  if (_offscreen->renderer.Open(why)) return true;
  // Attach and Save take a non-null _offscreen to mean an opened renderer, so one that failed is
  // dropped.
  _offscreen.reset();
#else
  why = "no renderer in this build";
#endif
  return false;
}

void HeadlessCapture::Attach(eng::Engine& engine) {
#ifdef TWOTONE_HAS_GLES
  if (_offscreen) _offscreen->renderer.renderer().Attach(eng::RenderWorld::Of(engine.scene()));
#else
  (void)engine;
#endif
}

bool HeadlessCapture::Save(eng::Engine& engine, const std::string& path, std::string& why) {
#ifdef TWOTONE_HAS_GLES
  if (!_offscreen) {
    why = "no offscreen renderer";
    return false;
  }
  if (!_offscreen->renderer.RenderFrame(eng::RenderWorld::Of(engine.scene()), eng::Screen::width(),
                                        eng::Screen::height())) {
    why = "cannot draw offscreen";
    return false;
  }
  if (_offscreen->renderer.SavePng(path)) return true;
  why = "cannot write " + path;
#else
  (void)path;
  why = "no renderer in this build";
#endif
  return false;
}
