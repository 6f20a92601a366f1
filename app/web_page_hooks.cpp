/*
 * Lets scripts on the hosting page read the running game as text. Exported C functions gather
 * values from the game's managers, write them as JSON or a hash into one shared string, and hand
 * out its pointer, which the JavaScript wrappers on window.twotone decode at once. Install has to
 * come first, since it creates the object that the ready and replay announcements write to. Until
 * AnnounceReady sets the ready flag, the exported functions answer without touching a manager.
 */
#include "app/web_page_hooks.h"

#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/replay.h"
#include "app/state_checksum.h"
#include "game/battle/attack_point.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/host/prefs.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace {

// Borrowed from Install's caller and never freed here. While it is null, boxes and the rider's
// page place come out as null and the pixel ratio as 0.
const PageView* g_view = nullptr;
bool g_ready = false;  // the scene is up: the managers may be looked up
// Shared by all three exported functions, so a pointer handed out earlier must not be used after
// the next answer is made.
std::string g_answer;  // the last answer, kept while the page reads it
int (*g_drawCalls)(void*) = nullptr;
void* g_drawCallsArg = nullptr;
// Points only at string literals, so nothing has to own or free it.
const char* g_replay = nullptr;  // "playing", "ended" or none

// The switch has no default label, so a compiler's switch warning can point out an enumerator
// added without a name; a value outside the listed ones reads "?".
const char* StateName(StatrList s) {
  switch (s) {
    case StatrList::None: return "None";
    case StatrList::Start: return "Start";
    case StatrList::Pass: return "Pass";
    case StatrList::Over: return "Over";
    case StatrList::Pause: return "Pause";
    case StatrList::Loading: return "Loading";
  }
  return "?";
}

// The page box of an element that is shown; null otherwise.
nlohmann::json BoxOf(eng::SceneObject* o) {
  if (!o || !o->activeInHierarchy() || !g_view) return nullptr;
  auto* rect = o->GetBehaviour<eng::UIRect>();
  if (!rect) return nullptr;
  eng::Vec2 lo, hi;
  rect->ScreenRect(lo, hi);
  PageView::Box b = g_view->ToPage(lo, hi);
  return {{"left", b.left}, {"top", b.top}, {"width", b.width}, {"height", b.height}};
}

// Takes the address of the behaviour's object only when there is a behaviour, so a missing button
// or label reaches BoxOf as null and is reported as null.
eng::SceneObject* ObjectOf(eng::Behaviour* b) { return b ? &b->object() : nullptr; }

// What a label shows; null when it is missing or hidden.
nlohmann::json TextOf(eng::Text* t) {
  if (!t || !t->object().activeInHierarchy()) return nullptr;
  return t->text;
}

// Where the rider is across the road (world units; null before a level is up).
nlohmann::json RiderX() {
  Player* player = PeopleManager::Instance()->player.Get();
  if (!player) return nullptr;
  return player->object().position().x;
}

// Where the rider stands on the page (CSS pixels) and in which colour; null before a level is up.
nlohmann::json RiderOnPage() {
  Player* player = PeopleManager::Instance()->player.Get();
  eng::Camera* camera = eng::Camera::main();
  if (!player || !camera || !g_view) return nullptr;
  eng::Vec3 p = camera->WorldToScreenPoint(player->object().position(), eng::Screen::size());
  // A point is passed as a box with both corners equal, so the left and top that come back are the
  // point itself.
  PageView::Box b = g_view->ToPage({p.x, p.y}, {p.x, p.y});
  auto* skids = player->object().GetBehaviour<RotateSkids>();
  // Without a RotateSkids behaviour the colour is null; with one, every state other than Blue
  // reads "Red".
  const char* colour = !skids ? nullptr : skids->GetCurState() == ColorState::Blue ? "Blue" : "Red";
  // A null char pointer must not be made into a JSON string, so the missing colour is turned into
  // a JSON null explicitly. Both branches are json values because a conditional needs one common
  // type.
  return {{"x", b.left}, {"y", b.top}, {"colour", colour ? nlohmann::json(colour) : nlohmann::json(nullptr)}};
}

// The rider has reached the bosses and the fights are on.
bool Fighting() {
  AttackPoint* point = PeopleManager::Instance()->attackPoint.Get();
  return point && point->isAttack && GameState::IsStateStart();
}

// The text has to outlive the call because the page reads it through the returned pointer, so it
// is stored in g_answer instead of a local string.
const char* Answer(const nlohmann::json& j) {
  g_answer = j.dump();
  return g_answer.c_str();
}

}  // namespace

extern "C" {

// Nothing in C++ calls this; the keepalive mark stops the linker from dropping it and exports it
// to JavaScript with a leading underscore.
EMSCRIPTEN_KEEPALIVE const char* twotone_web_state() {
  if (!g_ready) return Answer({{"ready", false}});
  // Lists made up of name and value pairs become JSON objects, while "screen", a list of two
  // numbers, becomes an array [width, height]. The pixel ratio is buffer width over CSS width:
  // 1600 pixels shown across 800 CSS pixels give 2.
  return Answer({{"ready", true},
                 {"state", StateName(GameState::CurrentState)},
                 {"level", Data::ShownLevel()},
                 {"coins", Data::GetCoin()},
                 {"vibration", eng::Prefs::GetInt(Data::VIB, 1)},
                 {"sound", eng::Prefs::GetInt(AudioManager::SOUND_ON, 1)},
                 {"riderX", RiderX()},
                 {"rider", RiderOnPage()},
                 {"fighting", Fighting()},
                 {"drawCalls", g_drawCalls ? g_drawCalls(g_drawCallsArg) : 0},
                 {"frames", eng::Time::frameCount()},
                 {"hud", {{"level", TextOf(UIManager::Instance()->levelTxt.Get())},
                          {"coins", TextOf(UIManager::Instance()->coinTxt.Get())}}},
                 {"pixelRatio", g_view ? g_view->pixelWidth / g_view->cssWidth : 0.0},
                 {"screen", {eng::Screen::width(), eng::Screen::height()}},
                 {"replay", g_replay ? nlohmann::json(g_replay) : nlohmann::json(nullptr)}});
}

EMSCRIPTEN_KEEPALIVE const char* twotone_web_checksum() {
  if (!g_ready) return "";
  // Drops the first eight characters of the hash text and keeps the rest. substr throws if the
  // text is shorter than eight characters, so a change to what HashText returns has to be matched
  // here.
  g_answer = HashText(StateChecksum(eng::Engine::Current())).substr(8);
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* twotone_web_controls() {
  if (!g_ready) return Answer(nlohmann::json::object());
  UIManager* ui = UIManager::Instance();
  // Every key is present once the game is ready, with null for an element that is missing, hidden
  // or without a UIRect. Before that the object is empty, so a script has to tell an absent key
  // from a null one.
  return Answer({{"vibration", BoxOf(ObjectOf(ui->VIB_Btn.Get()))},
                 {"guide", BoxOf(ui->guideUI.Get())},
                 {"next", BoxOf(ObjectOf(ui->_nextBtn.Get()))},
                 {"retry", BoxOf(ObjectOf(ui->_contineBtn.Get()))},
                 {"level", BoxOf(ObjectOf(ui->levelTxt.Get()))},
                 {"coins", BoxOf(ObjectOf(ui->coinTxt.Get()))}});
}

}  // extern "C"

// An existing window.twotone is extended, not replaced, so fields a page script put there earlier
// survive. Each wrapper decodes the text before returning, which leaves the page with its own copy
// when g_answer is next overwritten.
EM_JS(void, twotone_install_hooks, (), {
  var twotone = window.twotone || {};
  twotone.ready = false;
  twotone.state = function() { return JSON.parse(UTF8ToString(_twotone_web_state())); };
  twotone.controls = function() { return JSON.parse(UTF8ToString(_twotone_web_controls())); };
  twotone.checksum = function() { return UTF8ToString(_twotone_web_checksum()); };
  window.twotone = twotone;
});

// The flag is set before the event goes out, so a listener already sees it as true. A script that
// loads after the event can check the flag instead.
EM_JS(void, twotone_announce_ready, (), {
  window.twotone.ready = true;
  if (new URLSearchParams(window.location.search).get("verbose") == "1") console.log("twotone: ready");
  window.dispatchEvent(new Event("twotone-ready"));
});

// Creates window.twotone if needed, so a failure can be reported even before Install has run.
EM_JS(void, twotone_announce_failure, (const char* text), {
  var message = UTF8ToString(text);
  window.twotone = window.twotone || {};
  window.twotone.error = message;
  console.error("twotone: failed: " + message);
  window.dispatchEvent(new CustomEvent("twotone-failed", {detail : message}));
});

void WebPageHooks::Install(const PageView* view) {
  g_view = view;
  twotone_install_hooks();
}

// Both pointers are kept and used on every later state() call once the game is ready, so whatever
// `arg` points at must stay valid. Passing a null function brings the count back to 0.
void WebPageHooks::SetDrawCalls(int (*fn)(void*), void* arg) {
  g_drawCalls = fn;
  g_drawCallsArg = arg;
}

void WebPageHooks::AnnounceReady() {
  // Set before the page is told, because dispatchEvent runs listeners synchronously: one that
  // calls state() straight away must already get the full answer.
  g_ready = true;
  twotone_announce_ready();
}

void WebPageHooks::AnnounceFailure(const char* text) { twotone_announce_failure(text); }

// The last word of each kind stays on window.twotone.replayNotes for page
// scripts and tests; only a refusal reaches the console, as a warning.
EM_JS(void, twotone_announce_replay, (const char* event, const char* text), {
  var type = UTF8ToString(event);
  var detail = UTF8ToString(text);
  window.twotone.replayNotes = window.twotone.replayNotes || {};
  window.twotone.replayNotes[type.replace("twotone-replay-", "")] = detail;
  if (type == "twotone-replay-refused") console.warn("twotone: replay refused: " + detail);
  window.dispatchEvent(new CustomEvent(type, {detail : detail}));
});

// The end takes precedence: playing and ended both true give "ended", and both false give null in
// state().
void WebPageHooks::SetReplay(bool playing, bool ended) { g_replay = ended ? "ended" : playing ? "playing" : nullptr; }

// Needs Install to have run, as the script writes into window.twotone without creating it. Both
// texts are decoded during the call, so the caller may release them afterwards.
void WebPageHooks::AnnounceReplay(const char* event, const char* text) { twotone_announce_replay(event, text); }

void WebPageHooks::AnnounceReplayKept(const char* item) { twotone_announce_replay("twotone-replay-kept", item); }
