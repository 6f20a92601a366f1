#include "app/desktop.h"

#ifdef TWOTONE_HAS_WINDOW

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <thread>
#include <utility>

#include "app/frame_stats.h"
#include "app/replay_store.h"
#include "app/run_report.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/host/prefs.h"
#include "platform/input/input.h"
#include "platform/render/gles/gl.h"
#include "platform/render/gles/renderer.h"

namespace {

// Used when the engine sets no target rate, and for the length of the first step.
constexpr int DEFAULT_FRAME_RATE = 60;

void* GlfwProc(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

// Window events go to the runner's frame input between frames, which hands
// them to the ticks of the next frame. GLFW 3.3 has no touch events of its
// own; a touch screen reaches it as the mouse.
struct WindowInput {
  eng::FrameInput* input = nullptr;
  // Showing a replay: the keys steer the showing, nothing reaches the game.
  bool showingReplay = false;
  bool paused = false;
  int steps = 0;  // ticks asked for while paused

  static WindowInput& Of(GLFWwindow* w) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(w)); }

  // Window coordinates (top-left origin) to screen pixels (bottom-left origin).
  static void ToScreen(GLFWwindow* w, double x, double y, float& sx, float& sy) {
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    sx = eng::FrameInput::OnGrid(static_cast<float>(x * fw / std::max(1, ww)));
    sy = eng::FrameInput::OnGrid(static_cast<float>(fh - y * fh / std::max(1, wh)));
  }

  static void OnCursor(GLFWwindow* w, double x, double y) {
    if (Of(w).showingReplay) return;
    float sx, sy;
    ToScreen(w, x, y, sx, sy);
    Of(w).input->PointerMove(sx, sy);
  }

  static void OnButton(GLFWwindow* w, int button, int action, int /*mods*/) {
    int b = button == GLFW_MOUSE_BUTTON_LEFT ? 0 : button == GLFW_MOUSE_BUTTON_RIGHT ? 1
            : button == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : -1;
    if (b < 0 || Of(w).showingReplay) return;
    double x, y;
    glfwGetCursorPos(w, &x, &y);
    float sx, sy;
    ToScreen(w, x, y, sx, sy);
    if (action == GLFW_PRESS) Of(w).input->PointerDown(b, sx, sy);
    if (action == GLFW_RELEASE) Of(w).input->PointerUp(b, sx, sy);
  }

  static void OnKey(GLFWwindow* w, int key, int /*scancode*/, int action, int /*mods*/) {
    WindowInput& me = Of(w);
    if (me.showingReplay) {
      if (key == GLFW_KEY_SPACE && action == GLFW_PRESS) me.paused = !me.paused;
      if (key == GLFW_KEY_RIGHT && action != GLFW_RELEASE && me.paused) ++me.steps;
      return;
    }
    eng::Key k = KeyOf(key);
    if (k == eng::Key::Count || action == GLFW_REPEAT) return;
    if (action == GLFW_PRESS) Of(w).input->KeyDown(k);
    if (action == GLFW_RELEASE) Of(w).input->KeyUp(k);
  }

  static void OnResize(GLFWwindow* w, int width, int height) {
    if (!Of(w).showingReplay) Of(w).input->SetScreenSize(width, height);
  }

  static eng::Key KeyOf(int key) {
    switch (key) {
      case GLFW_KEY_A: return eng::Key::A;
      case GLFW_KEY_D: return eng::Key::D;
      case GLFW_KEY_SPACE: return eng::Key::Space;
      case GLFW_KEY_1: return eng::Key::Alpha1;
      case GLFW_KEY_2: return eng::Key::Alpha2;
      case GLFW_KEY_3: return eng::Key::Alpha3;
      case GLFW_KEY_ESCAPE: return eng::Key::Escape;
      case GLFW_KEY_LEFT: return eng::Key::Left;
      case GLFW_KEY_RIGHT: return eng::Key::Right;
      default: return eng::Key::Count;
    }
  }
};

GLFWwindow* OpenWindow(const WindowOptions& size, std::string& why) {
  // Hints affect only windows created after them, so they have to come before glfwCreateWindow.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* window = glfwCreateWindow(size.width, size.height, "Twotone", nullptr, nullptr);
  if (!window) {
    const char* text = nullptr;
    glfwGetError(&text);
    why = std::string("no OpenGL ES 3 window: ") + (text ? text : "unknown reason");
  }
  return window;
}

// A replay plays on the screen it was recorded on: the window takes that
// screen's shape, as tall as asked.
void ShapeForReplay(GLFWwindow* window, const Replay& replay, const WindowOptions& look) {
  InputReader reader(replay);
  TickInput first;
  if (!reader.Next(first) || first.height <= 0) return;
  const double aspect = static_cast<double>(first.width) / first.height;
  glfwSetWindowSize(window, std::max(1, static_cast<int>(std::lround(look.height * aspect))), look.height);
}

// After each decided round, the run so far goes beside the save as the last
// round's replay; a folder that cannot take it is warned about once.
class RoundReplays {
 public:
  explicit RoundReplays(GameSession& runner) : _runner(runner), _dir(ReplayFolderBeside(eng::Prefs::Path())) {}
  void AfterFrame() {
    if (_runner.Rounds().size() == _stored || eng::Prefs::Path().empty()) return;
    _stored = _runner.Rounds().size();
    std::string problem;
    if (!StoreLastReplay(_dir, _runner.RoundRecording(), problem) && !_warned) {
      std::cerr << "twotone: warning: the round's replay is not kept: " << problem << "\n";
      _warned = true;
    }
  }

 private:
  GameSession& _runner;
  std::string _dir;
  size_t _stored = 0;
  bool _warned = false;
};

// Sleeps off what is left of this frame's share of a second, for displays
// that do not wait for the vertical blank.
void Pace(double frameStart) {
  int fps = eng::Time::targetFrameRate() > 0 ? eng::Time::targetFrameRate() : DEFAULT_FRAME_RATE;
  // At 60 frames per second a frame that took 4 ms sleeps about 12.7 ms. If the buffer swap
  // already waited for the display, little or nothing is left and the sleep is short or skipped.
  double left = frameStart + 1.0 / fps - glfwGetTime();
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

int Play(GLFWwindow* window, const RunOptions& options, const WindowOptions& look) {
  std::string error;
  if (!eng::gles::LoadGl(GlfwProc, error)) {
    std::cerr << "twotone: the window's context lacks " << error << "\n";
    return 1;
  }
  eng::gles::GlesRenderer renderer;
  if (!renderer.Init(error)) {
    std::cerr << "twotone: renderer: " << error << "\n";
    return 1;
  }
  RunOptions o = options;
  o.stuckAfterSeconds = 0;  // a person plays for as long as they like
  // A replay shown fast may run its pace's worth of ticks a frame.
  o.maxTicksPerFrame =
      static_cast<int>(std::ceil(eng::MAX_TICKS_PER_DRAWN_FRAME * std::max(1.0, o.replay ? look.replaySpeed : 1.0)));
  GameSession runner;
  std::vector<std::string> problems;
  if (!runner.Setup(o, problems)) {
    for (auto& p : problems) std::cerr << p << "\n";
    return 1;
  }
  // Everything is drawn between the last two ticks, so motion is smooth at any refresh rate.
  eng::Clock& clock = runner.engine().clock();
  clock.blendsDrawing = true;
  WindowInput input{&runner.frameInput()};
  input.showingReplay = o.replay != nullptr;
  glfwSetWindowUserPointer(window, &input);
  glfwSetCursorPosCallback(window, WindowInput::OnCursor);
  glfwSetMouseButtonCallback(window, WindowInput::OnButton);
  glfwSetKeyCallback(window, WindowInput::OnKey);
  glfwSetFramebufferSizeCallback(window, WindowInput::OnResize);
  if (o.replay) ShapeForReplay(window, *o.replay, look);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (!o.replay) runner.engine().GetModule<eng::InputModule>()->SetScreenSize(width, height);  // before the first tick
  const std::string where = "a " + std::to_string(look.width) + "x" + std::to_string(look.height) + " window";
  if (!look.quiet) std::cout << RunHeader(runner.options(), where) << std::endl;
  FrameStats stats;
  RoundReplays replays(runner);

  double last = glfwGetTime() - 1.0 / DEFAULT_FRAME_RATE;
  // A replay that has played to its end stays up, still, until the window is closed.
  auto over = [&] { return runner.Finished() && !(o.replay && runner.Stopped() == StopReason::ReplayEnded); };
  bool toldEnd = false;
  while (!glfwWindowShouldClose(window) && !over()) {
    if (runner.Finished() && !toldEnd) {
      toldEnd = true;
      ReportStop(runner, look.quiet, std::cout, std::cerr);
    }
    double now = glfwGetTime();
    double dt = std::max(now - last, 0.0);
    if (runner.FramesRun() > 0) stats.Add(dt);  // the first frame has no start to measure from
    last = now;
    glfwPollEvents();
    if (!o.replay) {
      runner.StepFrame(dt, std::cout);
      replays.AfterFrame();
    } else if (!input.paused) {
      runner.StepFrame(dt * look.replaySpeed, std::cout);
    } else {
      runner.StepFrame(0, std::cout);
      runner.RunTicks(std::exchange(input.steps, 0), std::cout);
    }
    clock.drawBlend = input.paused ? 1.f : runner.TickBlend();
    glfwGetFramebufferSize(window, &width, &height);
    // A replay lays out for the screen it was recorded on, drawn to fit this window.
    if (o.replay) renderer.SetLayoutSize(eng::Screen::width(), eng::Screen::height());
    eng::gles::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.Render(eng::RenderWorld::Of(runner.engine().scene()), width, height);
    if (runner.Finished() && !toldEnd && !o.screenshotFile.empty() &&
        !renderer.SaveBoundFramebuffer(width, height, o.screenshotFile)) {
      std::cerr << "twotone: cannot write " << o.screenshotFile << "\n";
      return 1;
    }
    glfwSwapBuffers(window);
    Pace(now);
  }
  // Nothing when the player closed the window (or it was told already, at a replay's end).
  int code = toldEnd ? 0 : ReportStop(runner, look.quiet, std::cout, std::cerr);
  if (!look.recordFile.empty() && !o.replay) {
    std::string problem;
    if (!WriteReplayFile(look.recordFile, runner.Recording(), problem)) {
      std::cerr << "twotone: " << problem << "\n";
      code = 1;
    }
  }
  if (look.stats) {
    std::cout << stats.Line("window frame times") << std::endl;
    std::cout << TickLine(runner.tickClock()) << std::endl;
  }
  return code;
}

}  // namespace

// False means that no window came up. Once one has, the result is true even if Play fails during
// its setup, and the failure shows in `exitCode`.
bool PlayInWindow(const RunOptions& options, const WindowOptions& look, int& exitCode, std::string& why) {
  if (!glfwInit()) {
    const char* text = nullptr;
    glfwGetError(&text);
    why = std::string("no display (") + (text ? text : "the window system would not start") + ")";
    return false;
  }
  GLFWwindow* window = OpenWindow(look, why);
  if (!window) {
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(window);
  // Applies to the current context, so it must follow glfwMakeContextCurrent.
  glfwSwapInterval(1);
  exitCode = Play(window, options, look);
  glfwDestroyWindow(window);
  glfwTerminate();
  return true;
}

#else

bool PlayInWindow(const RunOptions&, const WindowOptions&, int&, std::string& why) {
  why = "no window backend in this build";
  return false;
}

#endif
