// twotone in a web page: the browser calls a frame once per display refresh,
// the game runs the fixed ticks the time that really passed holds (at most
// eight a frame) and draws between the last two, touches and the mouse steer,
// progress is kept in the page's storage and the phone vibrates through the
// browser. The content folder is built into the program.
//
// The page's address may ask for: `seed=N` (the same road every launch;
// otherwise each launch draws a fresh one), `bot=1` (the autoplayer plays and
// leaves the win or lose page up for the person), `bot=lose` (it steers into
// the other colour), `ratio=R` (a fixed drawing-buffer pixel ratio),
// `fixedstep=1` (every frame runs one tick whatever time passed: for tests
// that must not depend on how fast the machine draws), `speedup=N` (N times
// the ticks for each frame drawn, 1 to 8: a test's round in less time),
// `verbose=1` (the engine's diagnostic log and the round lines in the
// console, which otherwise holds only warnings and errors).
//
// Every round played is kept as a replay in the page's storage (item
// "twotone/last-replay", the file as base64url text), which the page offers
// to share. A page opened with a replay (the page reads it from its
// address's fragment into window.twotonePage.replay) plays it instead of a
// person, with its own seed and save, checking its state checksums as it
// goes; one this game cannot play is refused, naming why, and the game is
// played as usual.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/audio_setup.h"
#include "app/base64url.h"
#include "app/replay.h"
#include "app/state_checksum.h"
#include "app/page_view.h"
#include "app/render_scale.h"
#include "app/game_session.h"
#include "app/web_gl_context.h"
#include "app/web_input.h"
#include "app/web_page_hooks.h"
#include "app/web_phone.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/web_storage.h"
#include "platform/input/input.h"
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
constexpr const char* REPLAY_ITEM = "twotone/last-replay";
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

// One parameter of the page's address ("" when absent); the answer lives until the next call.
EM_JS(char*, twotone_query, (const char* name), {
  var value = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  var size = lengthBytesUTF8(value) + 1;
  var out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// A seed nobody chose: the browser's randomness, not the clock (two tabs
// opened in the same second must not ride the same road).
EM_JS(double, twotone_random_seed, (), {
  var words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return (words[0] & 0x1fffff) * 4294967296 + words[1];  // 53 bits, exact in a double
});

// The replay the page was opened with: the file as base64url text, "" for none.
EM_JS(char*, twotone_page_replay, (), {
  var value = (window.twotonePage && window.twotonePage.replay) || "";
  var size = lengthBytesUTF8(value) + 1;
  var out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// The page holds the game still while it asks for the phone to be turned upright.
EM_JS(int, twotone_page_paused, (), { return window.twotonePage && window.twotonePage.paused ? 1 : 0; });

// The page starts the sound from inside the person's first tap: an audio
// context made before one would be held silent, with a warning in the console.
EM_JS(void, twotone_offer_sound, (), {
  window.twotoneStartSound = function() { _twotone_start_sound(); };
});

std::string Query(const char* name) {
  char* raw = twotone_query(name);
  std::string value(raw);
  free(raw);
  return value;
}

std::optional<uint64_t> ParseSeed(const std::string& text) {
  uint64_t seed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return seed;
}

double ParseRatio(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double r = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && r >= 0.25 && r <= 4 ? r : 0;
}

struct WebGame {
  WebInput input{CANVAS};  // first: its touch handlers must come before anyone else's
  std::unique_ptr<WebGlContext> gl;
  InstalledAudio audio;
  GameSession runner;
#ifdef TWOTONE_HAS_GLES
  std::unique_ptr<eng::gles::GlesRenderer> renderer;
#endif
  RenderScale scale{1};
  PageView view;
  std::ostream* roundLines = nullptr;  // where decided rounds are printed (nowhere unless verbose)
  bool soundStarted = false;
  double lastFrameMs = 0;
  bool fixedStep = false;
  int speedup = 1;
  bool announced = false;
  bool replaying = false;
  bool replayEnded = false;
  size_t roundsKept = 0;
};

// After each decided round the run so far is the last round's replay.
void KeepRoundReplay(WebGame& g) {
  if (g.replaying || g.runner.Rounds().size() == g.roundsKept) return;
  g.roundsKept = g.runner.Rounds().size();
  if (eng::WebStorage::Set(REPLAY_ITEM, Base64UrlEncode(WriteReplay(g.runner.RoundRecording()))))
    WebPageHooks::AnnounceReplayKept(REPLAY_ITEM);
  else
    eng::Log::Warning("the round's replay is not kept: the page's storage refuses it");
}

// A replay that has played to its end says so once, with its rounds and state.
void WatchReplayEnd(WebGame& g) {
  if (!g.replaying || g.replayEnded || !g.runner.Finished()) return;
  g.replayEnded = true;
  WebPageHooks::SetReplay(true, true);
  std::string text;
  for (const RoundResult& r : g.runner.Rounds()) text += r.Line() + "; ";
  if (g.runner.Stopped() == StopReason::Desync) text += g.runner.desync().Line() + "; ";
  text += "state checksum " + HashText(StateChecksum(g.runner.engine())).substr(8);
  WebPageHooks::AnnounceReplay("twotone-replay-ended", text.c_str());
}

// Follows the page layout: the drawing buffer matches the canvas's CSS size
// times the render scale's ratio, and the game's screen is that buffer.
void FollowLayout(WebGame& g) {
  double box[4];
  twotone_canvas_box(CANVAS, box);
  PageView next = PageView::Of(box[2], box[3], g.scale.ratio()).At(box[0], box[1]);
  bool resized = next.pixelWidth != g.view.pixelWidth || next.pixelHeight != g.view.pixelHeight;
  g.view = next;
  g.input.SetView(g.view);
  if (!resized) return;
  emscripten_set_canvas_element_size(CANVAS, g.view.pixelWidth, g.view.pixelHeight);
  g.runner.frameInput().SetScreenSize(g.view.pixelWidth, g.view.pixelHeight);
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

// Every GL object the game has lives in its renderer, so after a lost context
// the whole renderer goes (its deletes are no-ops on a lost context) and a
// new one builds every program, mesh and texture again once it is back.
void DropGlResources(WebGame& g) { g.renderer.reset(); }
bool RecreateGlResources(WebGame& g, std::string& error) {
  g.renderer.reset();
  return StartRenderer(g, error);
}

void Draw(WebGame& g) {
  if (!g.renderer || !g.gl->usable()) return;
  eng::gles::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.renderer->Render(eng::RenderWorld::Of(g.runner.engine().scene()), g.view.pixelWidth, g.view.pixelHeight);
}
#else
bool StartRenderer(WebGame&, std::string&) { return true; }
void DropGlResources(WebGame&) {}
bool RecreateGlResources(WebGame&, std::string&) { return true; }

// A build without the renderer still shows that the page runs.
void Draw(WebGame& g) {
  if (!g.gl->usable()) return;
  glViewport(0, 0, g.view.pixelWidth, g.view.pixelHeight);
  glClearColor(0.53f, 0.74f, 0.93f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
#endif

// The real time this frame stands for: what passed since the last one (a
// tick's worth for the first), or exactly one tick with fixedstep.
double FrameTime(WebGame& g) {
  double now = emscripten_get_now();
  double intervalMs = g.lastFrameMs > 0 ? now - g.lastFrameMs : 0;
  g.lastFrameMs = now;
  g.scale.AddFrame(intervalMs);
  double seconds = intervalMs > 0 && !g.fixedStep ? intervalMs / 1000.0 : 1.0 / eng::TICKS_PER_SECOND;
  return seconds * g.speedup;
}

void Frame(void* arg) {
  WebGame& g = *static_cast<WebGame*>(arg);
  // Held still while the page asks for the phone upright, and while the
  // WebGL context is lost, as on a hidden page: a round must not go on
  // unseen. The first frame still runs: the game is up behind the hint.
  if (g.announced && (twotone_page_paused() || !g.gl->usable())) {
    g.lastFrameMs = 0;  // the pause is no time the game should see
    return;
  }
  try {
    double seconds = FrameTime(g);
    FollowLayout(g);
    g.runner.StepFrame(seconds, *g.roundLines);  // decided rounds print to the console with verbose=1
    g.runner.engine().clock().drawBlend = g.runner.TickBlend();
    KeepRoundReplay(g);
    WatchReplayEnd(g);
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

// The page's replay, when it gave one this game can read; a refusal says why.
std::shared_ptr<const Replay> PageReplay() {
  char* raw = twotone_page_replay();
  std::string text(raw);
  free(raw);
  if (text.empty()) return nullptr;
  std::vector<uint8_t> bytes;
  auto replay = std::make_shared<Replay>();
  std::string problem;
  if (!Base64UrlDecode(text, bytes, Replay::MAX_FILE_BYTES + 1)) problem = "the link does not hold a replay's bytes";
  else if (!ReadReplay(bytes, *replay, problem)) problem = "the link's replay: " + problem;
  if (problem.empty()) return replay;
  WebPageHooks::AnnounceReplay("twotone-replay-refused", problem.c_str());
  return nullptr;
}

RunOptions OptionsFromAddress() {
  RunOptions options;
  options.contentDir = CONTENT_DIR;
  options.prefsFile = PREFS_ITEM;
  options.stuckAfterSeconds = 0;  // a person plays for as long as they like
  options.maxTicksPerFrame = eng::MAX_TICKS_PER_DRAWN_FRAME;
  options.record = true;
  std::string seedText = Query("seed");
  std::optional<uint64_t> seed = ParseSeed(seedText);
  if (!seed && !seedText.empty()) eng::Log::Warning("seed=" + seedText + " is not a whole number; drawing a fresh seed");
  options.seed = seed ? *seed : static_cast<uint64_t>(twotone_random_seed());
  std::string bot = Query("bot");
  options.bot = bot == "1" || bot == "lose";
  options.botLoses = bot == "lose";
  options.botPressesPages = false;  // the person (or the test) presses the win and lose pages
  eng::Log::Info("seed " + std::to_string(options.seed));
  return options;
}

WebGame* g_game = nullptr;

}  // namespace

// Opens the sound device and starts again what plays on a loop (the music),
// which until now played on the silent stand-in.
extern "C" EMSCRIPTEN_KEEPALIVE void twotone_start_sound() {
  if (!g_game || g_game->soundStarted) return;
  g_game->soundStarted = true;
  g_game->audio = InstallAudio(true);
  if (!g_game->audio.audible()) return;
  g_game->runner.engine().scene().ForEachActive<eng::AudioSource>([](eng::AudioSource* s) {
    if (s->isPlaying() && s->loop) s->Play();
  });
}

int main() {
  const bool verbose = Query("verbose") == "1";
  eng::Log::SetEcho(false);
  eng::Log::AddSink([verbose](eng::LogLevel level, std::string_view line) {
    if (level == eng::LogLevel::Info && !verbose) return;
    static std::string text;  // reused: log lines come during frames
    text.assign(line);
    twotone_console(static_cast<int>(level), text.c_str());
  });
  // Lives as long as the page: the browser keeps calling Frame after main returns.
  auto* game = new WebGame();
  g_game = game;
  static std::ostream nowhere(nullptr);
  game->roundLines = verbose ? &std::cout : &nowhere;
  double deviceRatio = emscripten_get_device_pixel_ratio();
  game->scale = RenderScale(deviceRatio, ParseRatio(Query("ratio")));
  game->fixedStep = Query("fixedstep") == "1";
  std::string speedup = Query("speedup");
  if (speedup.size() == 1 && speedup[0] >= '1' && speedup[0] <= '8') game->speedup = speedup[0] - '0';
  WebPageHooks::Install(&game->view);
  twotone_offer_sound();

  // The scene first, the WebGL context after: the page has started the
  // browser's GPU side already (the slowest step of the start), and it gets
  // on with that while the content loads.
  RunOptions options = OptionsFromAddress();
  if (auto replay = PageReplay()) {
    options.replay = replay;
    options.record = false;
    options.verify = true;  // one that goes another way here stops where it does, and says so
    options.replayName = "the link's replay";
  }
  std::vector<std::string> problems;
  bool set = game->runner.Setup(options, problems);
  if (!set && options.replay) {
    // Another version's or other content's replay: the game is played
    // instead (a replay is refused before anything is built, so the same
    // runner sets up again).
    WebPageHooks::AnnounceReplay("twotone-replay-refused", Joined(problems).c_str());
    options.replay = nullptr;
    options.record = true;
    problems.clear();
    set = game->runner.Setup(options, problems);
  }
  if (!set) {
    WebPageHooks::AnnounceFailure(Joined(problems).c_str());
    return 1;
  }
  game->replaying = options.replay != nullptr;
  WebPageHooks::SetReplay(game->replaying, false);
  // The runner readies a stand-in phone for desktops; the page has the browser's.
  InstallWebPhone();
  if (!game->replaying) game->input.SetTarget(&game->runner.frameInput());  // a replay brings its own input
  // Everything is drawn between the last two ticks, so motion is smooth at any refresh rate.
  game->runner.engine().clock().blendsDrawing = true;

  // Past two device pixels to a CSS pixel the edges are fine without it, and
  // multisampling three times as many pixels a side costs more than it shows.
  game->gl = std::make_unique<WebGlContext>(CANVAS, deviceRatio < MULTISAMPLE_BELOW_RATIO);
  if (!game->gl->ok()) {
    WebPageHooks::AnnounceFailure("this browser cannot draw WebGL 2");
    return 1;
  }
  game->gl->OnLost([game] { DropGlResources(*game); });
  game->gl->OnRestored([game] {
    std::string error;
    if (!RecreateGlResources(*game, error)) WebPageHooks::AnnounceFailure(("WebGL came back broken: " + error).c_str());
  });
  std::string error;
  if (!StartRenderer(*game, error)) {
    WebPageHooks::AnnounceFailure(error.c_str());
    return 1;
  }
#ifdef TWOTONE_HAS_GLES
  WebPageHooks::SetDrawCalls(
      [](void* g) {
        auto& game = *static_cast<WebGame*>(g);
        return game.renderer ? game.renderer->lastDrawCalls() : 0;
      },
      game);
#endif
  FollowLayout(*game);
  emscripten_set_main_loop_arg(Frame, game, 0, 0);
  return 0;
}
