#include "platform/render/gles/renderer.h"

#include "platform/core/engine.h"
#include "platform/render/gles/png_file.h"
#include "platform/input/input.h"
#include "platform/core/log.h"

namespace eng::gles {

namespace {

Color SkyColor(const Camera* camera) {
  if (RenderSettings::skybox) return RenderSettings::skybox->color;
  return camera ? camera->background : Color{0.5f, 0.7f, 0.9f, 1};
}

FogLook SceneFog() {
  FogLook fog;
  fog.on = RenderSettings::fog;
  fog.color = RenderSettings::fogColor;
  fog.start = RenderSettings::fogStart;
  fog.end = RenderSettings::fogEnd;
  return fog;
}

}  // namespace

GlesRenderer::GlesRenderer() : _batches(_meshes), _ui(&_font) {}

GlesRenderer::~GlesRenderer() {
  if (ScreenCapture::current == this) ScreenCapture::current = nullptr;
}

bool GlesRenderer::Init(std::string& error, const std::string& fontPath) {
  std::string fontError;
  if (!_font.Load(fontPath, fontError)) Log::Warning("renderer: " + fontError + "; texts are not drawn");
  if (!_world.Init(_meshes, error) || !_interface.Init(_font, error)) return false;
  _ready = true;
  ScreenCapture::current = this;
  return true;
}

void GlesRenderer::Render(int width, int height) {
  if (!_ready || width <= 0 || height <= 0) return;
  Scene* scene = Scene::Current();
  Camera* camera = scene ? Camera::main() : nullptr;
  Color sky = SkyColor(camera);
  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!scene) return;
  if (camera) {
    double time = Engine::HasCurrent() ? Engine::Current().clock().time : 0.0;
    _batches.Collect(*scene, *camera, time);
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    _world.Draw(_batches, camera->ViewMatrix(), camera->ProjectionMatrix(aspect), SceneFog());
  }
  _ui.Collect(*scene, camera);
  _interface.Draw(_ui, width, height);
}

bool GlesRenderer::SaveBoundFramebuffer(int width, int height, const std::string& path) {
  if (!_ready || width <= 0 || height <= 0) return false;
  RenderTarget::ReadPixels(width, height, _pixels);
  return WritePng(path, width, height, _pixels.data());
}

bool GlesRenderer::CaptureToFile(const std::string& path) {
  if (!_ready) return false;
  int width = Screen::width(), height = Screen::height();
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  bool ok = _capture.Resize(width, height);
  if (ok) {
    _capture.Bind();
    Render(width, height);
    ok = SaveBoundFramebuffer(width, height, path);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return ok;
}

}  // namespace eng::gles
