/*
 * Draws a frame in two layers: the world is collected into batches and drawn by the world pass,
 * then the interface is gathered into its own list and drawn over it. Init must succeed first, as
 * drawing and saving do nothing until it has. Captures run the same Render into a private
 * framebuffer and share its lists and pixel buffer, so the last-frame counts describe a capture
 * after one is taken.
 */
#include "platform/render/gles/renderer.h"

#include "platform/core/log.h"
#include "platform/render/gles/png_file.h"

namespace eng::gles {

namespace {

Color SkyColor(const RenderWorld& world, const Camera* camera) {
  // A skybox wins over the camera's background; the fixed colour is for a frame with neither.
  if (world.settings.skybox) return world.settings.skybox->color;
  return camera ? camera->background : Color{0.5f, 0.7f, 0.9f, 1};
}

FogLook SceneFog(const RenderSettings& settings) {
  FogLook fog;
  fog.on = settings.fog;
  fog.color = settings.fogColor;
  fog.start = settings.fogStart;
  fog.end = settings.fogEnd;
  return fog;
}

}  // namespace

// Holds a plain reference, so it is of use only while the renderer lives.
struct GlesRenderer::Capture final : ScreenCapture {
  explicit Capture(GlesRenderer& r) : renderer(r) {}
  bool CaptureToFile(const RenderWorld& world, int width, int height, const std::string& path) override {
    return renderer.CaptureToFile(world, width, height, path);
  }
  GlesRenderer& renderer;
};

GlesRenderer::GlesRenderer() : _ui(&_font), _captureHook(std::make_shared<Capture>(*this)) {}

GlesRenderer::~GlesRenderer() = default;

bool GlesRenderer::Init(std::string& error, const std::string& fontPath) {
  std::string fontError;
  // A missing font is only a warning; a pass that fails to start is an error and leaves _ready
  // false.
  if (!_font.Load(fontPath, fontError)) Log::Warning("renderer: " + fontError + "; texts are not drawn");
  if (!_world.Init(error) || !_interface.Init(_font, error)) return false;
  _ready = true;
  return true;
}

void GlesRenderer::Render(const RenderWorld& world, const Camera* camera, double time, int width, int height) {
  if (!_ready || width <= 0 || height <= 0) return;
  Color sky = SkyColor(world, camera);
  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Both sizes must be set to count. The viewport keeps the framebuffer's size while aspect and
  // interface use the layout's, so a 1920 x 1080 layout in a 960 x 540 framebuffer is drawn at
  // half scale.
  const bool laidOut = _layoutWidth > 0 && _layoutHeight > 0;
  const int screenWidth = laidOut ? _layoutWidth : width, screenHeight = laidOut ? _layoutHeight : height;
  if (camera) {
    float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    _batches.Collect(world, *camera, time, aspect);
    _world.Draw(_batches, camera->DrawnViewMatrix(), camera->ProjectionMatrix(aspect), SceneFog(world.settings));
  }
  _ui.Clear();
  world.DrawInterface(camera, {static_cast<float>(screenWidth), static_cast<float>(screenHeight)}, _ui);
  _interface.Draw(_ui, screenWidth, screenHeight);
}

void GlesRenderer::Render(RenderWorld& world, int width, int height) {
  Attach(world);
  Render(world, world.MainCamera(), world.time(), width, height);
}

bool GlesRenderer::SaveBoundFramebuffer(int width, int height, const std::string& path) {
  if (!_ready || width <= 0 || height <= 0) return false;
  RenderTarget::ReadPixels(width, height, _pixels);
  return WritePng(path, width, height, _pixels.data());
}

bool GlesRenderer::CaptureToFile(const RenderWorld& world, int width, int height, const std::string& path) {
  if (!_ready) return false;
  GLint previous = 0;
  // The caller's framebuffer is remembered here and bound again at the end, whether or not the
  // capture worked.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  bool ok = _capture.Resize(width, height);
  if (ok) {
    _capture.Bind();
    Render(world, world.MainCamera(), world.time(), width, height);
    ok = SaveBoundFramebuffer(width, height, path);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return ok;
}

}  // namespace eng::gles
