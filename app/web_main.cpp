// twotone in a web page: the browser calls a frame once per display refresh,
// the game steps by the time that really passed, touches and the mouse steer,
// progress is kept in the page's storage and the phone vibrates through the
// browser. The content folder is built into the program.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/audio_setup.h"
#include "app/page_view.h"
#include "app/runner.h"
#include "app/web_input.h"
#include "app/web_page_hooks.h"
#include "app/web_phone.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#ifdef TWOTONE_HAS_GLES
#include "platform/render/gles/gl.h"
#include "platform/render/gles/renderer.h"
#else
#include <GLES3/gl3.h>
#endif

namespace {

constexpr const char* CANVAS = "#canvas";
constexpr const char* CONTENT_DIR = "/content";  // where the build puts the content folder
constexpr const char* PREFS_ITEM = "twotone/prefs.json";
// A hidden tab or a long hitch must not fling the rider down the road in one step.
constexpr float MAX_FRAME_TIME = 0.1f;
constexpr float MIN_FRAME_TIME = 0.001f;
constexpr double MULTISAMPLE_BELOW_RATIO = 2.0;

// The canvas's box on the page: left, top, width, height in CSS pixels.
EM_JS(void, twotone_canvas_box, (const char* selector, double* box), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var r = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0, width : 1, height : 1};
  HEAPF64[(box >> 3) + 0] = r.left;
  HEAPF64[(box >> 3) + 1] = r.top;
  HEAPF64[(box >> 3) + 2] = r.width;
  HEAPF64[(box >> 3) + 3] = r.height;
});

EM_JS(void, twotone_console, (int level, const char* line), {
  var text = UTF8ToString(line);
  if (level >= 2) console.error(text);
  else if (level == 1) console.warn(text);
  else console.log(text);
});

struct WebGame {
  WebInput input{CANVAS};  // first: its touch handlers must come before anyone else's
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
  InstalledAudio audio;
  HeadlessRunner runner;
#ifdef TWOTONE_HAS_GLES
  std::unique_ptr<eng::gles::GlesRenderer> renderer;
#endif
  PageView view;
  double lastFrameMs = 0;
  bool announced = false;
};

bool CreateContext(WebGame& g) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_TRUE;
  // Past two device pixels to a CSS pixel the edges are fine without it, and
  // multisampling three times as many pixels a side costs more than it shows.
  a.antialias = emscripten_get_device_pixel_ratio() < MULTISAMPLE_BELOW_RATIO;
  g.gl = emscripten_webgl_create_context(CANVAS, &a);
  return g.gl > 0 && emscripten_webgl_make_context_current(g.gl) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Follows the page layout: the drawing buffer matches the canvas's CSS size
// times the device pixel ratio, and the game's screen is that buffer.
void FollowLayout(WebGame& g) {
  double box[4];
  twotone_canvas_box(CANVAS, box);
  PageView next = PageView::Of(box[2], box[3], emscripten_get_device_pixel_ratio());
  bool resized = next.pixelWidth != g.view.pixelWidth || next.pixelHeight != g.view.pixelHeight;
  g.view = next;
  g.input.SetView(g.view, box[0], box[1]);
  if (!resized) return;
  emscripten_set_canvas_element_size(CANVAS, g.view.pixelWidth, g.view.pixelHeight);
  eng::InputModule::Get().SetScreenSize(g.view.pixelWidth, g.view.pixelHeight);
}

#ifdef TWOTONE_HAS_GLES
bool StartRenderer(WebGame& g, std::string& error) {
  if (!eng::gles::LoadGl(emscripten_webgl_get_proc_address, error)) {
    error = "WebGL 2 lacks " + error;
    return false;
  }
  g.renderer = std::make_unique<eng::gles::GlesRenderer>();
  return g.renderer->Init(error);
}

void Draw(WebGame& g) {
  eng::gles::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.renderer->Render(eng::RenderWorld::Of(g.runner.engine().scene()), g.view.pixelWidth, g.view.pixelHeight);
}
#else
bool StartRenderer(WebGame&, std::string&) { return true; }

// A build without the renderer still shows that the page runs.
void Draw(WebGame& g) {
  glViewport(0, 0, g.view.pixelWidth, g.view.pixelHeight);
  glClearColor(0.53f, 0.74f, 0.93f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
#endif

float FrameTime(WebGame& g) {
  double now = emscripten_get_now();
  float dt = g.lastFrameMs > 0 ? static_cast<float>((now - g.lastFrameMs) / 1000.0) : 1.f / 60.f;
  g.lastFrameMs = now;
  return std::clamp(dt, MIN_FRAME_TIME, MAX_FRAME_TIME);
}

void Frame(void* arg) {
  WebGame& g = *static_cast<WebGame*>(arg);
  try {
    FollowLayout(g);
    g.runner.StepFrame(FrameTime(g), std::cout);  // decided rounds print to the console
    Draw(g);
  } catch (const std::exception& e) {
    emscripten_cancel_main_loop();
    WebPageHooks::AnnounceFailure(e.what());
    return;
  }
  if (!g.announced) {
    g.announced = true;
    WebPageHooks::AnnounceReady();
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

int main() {
  eng::Log::SetEcho(false);
  eng::Log::AddSink([](eng::LogLevel level, std::string_view line) {
    static std::string text;  // reused: log lines come during frames
    text.assign(line);
    twotone_console(static_cast<int>(level), text.c_str());
  });
  // Lives as long as the page: the browser keeps calling Frame after main returns.
  auto* game = new WebGame();
  WebPageHooks::Install(&game->view);
  if (!CreateContext(*game)) {
    WebPageHooks::AnnounceFailure("this browser cannot draw WebGL 2");
    return 1;
  }
  std::string error;
  if (!StartRenderer(*game, error)) {
    WebPageHooks::AnnounceFailure(error.c_str());
    return 1;
  }
  game->audio = InstallAudio(true);

  RunOptions options;
  options.contentDir = CONTENT_DIR;
  options.prefsFile = PREFS_ITEM;
  options.seed = static_cast<uint64_t>(std::time(nullptr));
  options.stuckAfterSeconds = 0;  // a person plays for as long as they like
  std::vector<std::string> problems;
  if (!game->runner.Setup(options, problems)) {
    WebPageHooks::AnnounceFailure(Joined(problems).c_str());
    return 1;
  }
  // The runner readies a stand-in phone for desktops; the page has the browser's.
  InstallWebPhone();
  FollowLayout(*game);
  emscripten_set_main_loop_arg(Frame, game, 0, 0);
  return 0;
}
