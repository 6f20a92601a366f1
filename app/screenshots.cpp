// twotone_screenshots: the pictures of the game's README. Plays level 1
// (level 3 for its colour rings) headless with a fixed seed and frame time,
// and draws a fixed set of moments with the game's own offscreen renderer
// into PNG files. The
// moments are found by what happens in the game (the second board jump,
// the first hit of the fight, the pages), not by frame numbers, so they stay
// the same moments when the game's timing changes; the same build always
// writes the same pictures.
//
//   twotone_screenshots OUT_DIR [--content DIR] [--only NAME]
//   (NAME picks the pictures whose file name starts with it: "fight" for
//   fight.png, "jump-" for the jump sequence)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_session.h"
#include "game/battle/boss.h"
#include "game/battle/attack_point.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/presentation/effect_item.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/torus.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/gles/offscreen_renderer.h"
#include "platform/render/render_world.h"

#ifndef TWOTONE_DEFAULT_CONTENT
#define TWOTONE_DEFAULT_CONTENT "content"
#endif

namespace {

constexpr int WIDTH = 540, HEIGHT = 960;  // a phone held upright
constexpr uint64_t SEED = 1;
constexpr int64_t GIVE_UP_FRAMES = 60 * 90;
constexpr double SECONDS_PER_FRAME = 1.0 / 60.0;

// A finger that starts the round and then never steers: the rider meets
// whoever stands in the middle of the road and loses the fight.
const char* HANDS_OFF_SCRIPT = "0.5 down 270 480\n0.55 up 270 480\n";

// What a moment's test can see of the game, with a little memory of its own.
struct Watch {
  int64_t frame = 0;
  double roundSeconds = -1;  // game seconds since the start tap; -1 before it
  int jumpsStarted = 0;
  int64_t jumpFrames = 0;  // frames the current board jump has been in the air
  int jumpsLanded = 0;
  int64_t landedFrames = -1;  // frames since the last board jump landed; -1 before one has
  int64_t hitFrames = -1;  // frames since the first hit of the fight
  int64_t pageFrames = -1;  // frames since a win or lose page came up
  int64_t deathFrames = -1;  // frames since the first death on the road
  int64_t fallFrames = -1;   // frames since the first boss fell
  int64_t lostFrames = -1;   // frames since a boss stood with none of its crowd left
  float toFinish = 1e9f;     // how far down the road the finish line still is
  float toRing = 1e9f;       // how far down the road the nearest colour ring still is
};

struct Moment {
  const char* file;
  const char* what;
  bool bot;
  const char* script;  // scripted input, when not the bot
  std::function<bool(const Watch&)> ready;
  int level = 0;  // saved level index: 0 is level 1
};

RotateSkids* Rider() {
  Player* p = PeopleManager::Instance()->player.Get();
  return p ? p->object().GetBehaviour<RotateSkids>() : nullptr;
}

bool AnyBossHit() {
  PeopleManager* pm = PeopleManager::Instance();
  for (Boss* b : {pm->blueBoss.Get(), pm->redBoss.Get()})
    if (b && b->isHit) return true;
  return false;
}

bool AnyBossFallen() {
  PeopleManager* pm = PeopleManager::Instance();
  for (Boss* b : {pm->blueBoss.Get(), pm->redBoss.Get()})
    if (b && b->IsDie()) return true;
  return false;
}

// A boss still stands with none of its crowd left: the round is lost.
bool AnyCrowdBeaten() {
  PeopleManager* pm = PeopleManager::Instance();
  const AttackPoint* point = pm->attackPoint.Get();
  if (!point || !point->isAttack) return false;
  for (bool red : {true, false}) {
    const Boss* b = red ? pm->redBoss.Get() : pm->blueBoss.Get();
    if (!b || b->IsDie()) continue;
    bool anyone = false;
    for (const eng::Ref<People>& p : red ? pm->redPeoples : pm->bluePeoples)
      anyone = anyone || (p.Get() && p->object().activeInHierarchy());
    if (!anyone) return true;
  }
  return false;
}

bool AnyDeathEffect() {
  bool any = false;
  eng::CurrentScene().ForEachActive<EffectItem>([&](EffectItem*) { any = true; });
  return any;
}

float DistanceToFinish(const RotateSkids* rider) {
  float best = 1e9f;
  if (!rider) return best;
  eng::CurrentScene().ForEachActive<eng::BoxCollider>([&](eng::BoxCollider* c) {
    if (c->object().CompareTag("Finish")) best = std::min(best, c->object().position().z - rider->object().position().z);
  });
  return best;
}

float DistanceToRing(const RotateSkids* rider) {
  float best = 1e9f;
  if (!rider) return best;
  eng::CurrentScene().ForEachActive<Torus>([&](Torus* t) {
    float ahead = t->object().position().z - rider->object().position().z;
    if (ahead > 0) best = std::min(best, ahead);
  });
  return best;
}

bool PageUp() {
  UIManager* ui = UIManager::Instance();
  for (eng::SceneObject* page : {ui->passUI.Get(), ui->failUI.Get()})
    if (page && page->activeInHierarchy()) return true;
  return false;
}

void Observe(Watch& w, double& roundStart) {
  ++w.frame;
  if (w.roundSeconds < 0 && GameState::IsStateStart()) roundStart = eng::Time::timePrecise();
  if (roundStart >= 0) w.roundSeconds = eng::Time::timePrecise() - roundStart;
  RotateSkids* rider = Rider();
  bool inAir = rider && rider->isJump;
  if (inAir && w.jumpFrames == 0) ++w.jumpsStarted;
  if (!inAir && w.jumpFrames > 0) {
    ++w.jumpsLanded;
    w.landedFrames = 0;
  }
  if (w.landedFrames >= 0) ++w.landedFrames;
  w.jumpFrames = inAir ? w.jumpFrames + 1 : 0;
  if (w.hitFrames >= 0 || AnyBossHit()) ++w.hitFrames;
  if (w.pageFrames >= 0 || PageUp()) ++w.pageFrames;
  if (w.deathFrames >= 0 || (!AnyBossHit() && AnyDeathEffect())) ++w.deathFrames;
  if (w.fallFrames >= 0 || AnyBossFallen()) ++w.fallFrames;
  if (w.lostFrames >= 0 || AnyCrowdBeaten()) ++w.lostFrames;
  w.toFinish = DistanceToFinish(rider);
  w.toRing = DistanceToRing(rider);
}

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"guide.png", "the guide page, waiting for the start tap", false, "",
       [](const Watch& w) { return w.frame >= 40; }},
      {"ride.png", "the ride, both crowds behind the rider", true, nullptr,
       [](const Watch& w) {
         RotateSkids* r = Rider();
         return w.roundSeconds >= 7.0 && r && !r->isJump && eng::Time::timeScale() == 1.f;
       }},
      // Half-way through the slow-motion jump: 0.25 s of game time at a fifth of the pace.
      {"jump.png", "the second board jump, in the air", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 75; }},
      {"fight.png", "the fight, just after the bosses' first hit", true, nullptr,
       [](const Watch& w) { return w.hitFrames == 8; }},
      // More for the notes on effects and the track; the README shows the six above.
      {"splat.png", "a person of the other colour dying on the road", true, nullptr,
       [](const Watch& w) { return w.deathFrames == 9; }},
      {"finish.png", "the finish line coming up", true, nullptr,
       [](const Watch& w) { return w.toFinish < 20.f; }},
      {"takeoff.png", "the first board jump's take-off", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 1 && w.jumpFrames == 25; }},
      // The second board jump from take-off to landing: its 0.5 s of game time
      // last 150 frames at a fifth of the pace; then the way back to the ride.
      {"jump-1.png", "the second board jump: take-off", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 1; }},
      {"jump-2.png", "the second board jump: rising", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 30; }},
      {"jump-3.png", "the second board jump: near the top", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 60; }},
      {"jump-4.png", "the second board jump: over the top", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 90; }},
      {"jump-5.png", "the second board jump: coming down", true, nullptr,
       [](const Watch& w) { return w.jumpsStarted == 2 && w.jumpFrames == 130; }},
      {"jump-6.png", "the second board jump: the landing", true, nullptr,
       [](const Watch& w) { return w.jumpsLanded == 2 && w.landedFrames == 1; }},
      {"jump-after.png", "half a second after the second board jump's landing", true, nullptr,
       [](const Watch& w) { return w.jumpsLanded == 2 && w.landedFrames == 30; }},
      {"rings.png", "colour rings coming up on level 3", true, nullptr,
       [](const Watch& w) { return w.roundSeconds > 0 && w.toRing < 16.f; }, 2},
      // A beaten boss's fall: the last blow, on the way down, the landing.
      {"fall-1.png", "a boss's last blow", true, nullptr, [](const Watch& w) { return w.fallFrames == 2; }},
      {"fall-2.png", "a beaten boss falling", true, nullptr, [](const Watch& w) { return w.fallFrames == 36; }},
      {"fall-3.png", "a beaten boss landing", true, nullptr, [](const Watch& w) { return w.fallFrames == 62; }},
      // The wait between a lost fight and the lose page.
      {"lose-wait.png", "a second into the wait before the lose page", false, HANDS_OFF_SCRIPT,
       [](const Watch& w) { return w.lostFrames == 60; }},
      {"win.png", "the win page, a second after it came up", true, nullptr,
       [](const Watch& w) { return w.pageFrames == 60; }},
      {"lose.png", "the lose page, a second after it came up", false, HANDS_OFF_SCRIPT,
       [](const Watch& w) { return w.pageFrames == 60; }},
  };
  return moments;
}

bool Shoot(const Moment& m, const std::string& content, const std::filesystem::path& outDir,
           eng::gles::OffscreenRenderer& offscreen) {
  namespace fs = std::filesystem;
  fs::path scratch = fs::temp_directory_path() / ("twotone-shot-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::path prefs = scratch / "prefs.json", script = scratch / "input.txt";
  std::ofstream(prefs) << "{\"CUR_LEVEL\": " << m.level << "}\n";  // a new player on that level
  RunOptions o;
  o.contentDir = content;
  o.seed = SEED;
  o.frameTime = static_cast<float>(SECONDS_PER_FRAME);
  o.prefsFile = prefs.string();
  o.bot = m.bot;
  o.rounds = 1;  // the autoplayer leaves the page of the first round up
  if (m.script) {
    std::ofstream(script) << m.script;
    o.inputFile = script.string();
  }
  GameSession runner;
  std::vector<std::string> problems;
  bool ok = runner.Setup(o, problems);
  for (auto& p : problems) std::cerr << p << "\n";
  if (ok) {
    runner.engine().GetModule<eng::InputModule>()->SetScreenSize(WIDTH, HEIGHT);
    Watch w;
    double roundStart = -1;
    std::ostringstream rounds;
    while (!m.ready(w) && w.frame < GIVE_UP_FRAMES) {
      runner.StepFrame(o.frameTime, rounds);
      Observe(w, roundStart);
    }
    ok = m.ready(w);
    if (!ok) std::cerr << m.file << ": " << m.what << " never came\n";
    eng::RenderWorld& world = eng::RenderWorld::Of(runner.engine().scene());
    ok = ok && offscreen.RenderFrame(world, WIDTH, HEIGHT) && offscreen.SavePng((outDir / m.file).string());
    if (ok) std::cout << (outDir / m.file).string() << ": " << m.what << " (frame " << w.frame << ")\n";
  }
  fs::remove_all(scratch);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = TWOTONE_DEFAULT_CONTENT;
  std::string out, only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (out.empty() && a.rfind("--", 0) != 0) {
      out = a;
    } else {
      std::cerr << "usage: twotone_screenshots OUT_DIR [--content DIR] [--only NAME]\n";
      return 2;
    }
  }
  if (out.empty()) {
    std::cerr << "usage: twotone_screenshots OUT_DIR [--content DIR] [--only NAME]\n";
    return 2;
  }
  eng::Log::SetEcho(false);
  std::filesystem::create_directories(out);
  eng::gles::OffscreenRenderer offscreen;
  std::string why;
  if (!offscreen.Open(why)) {
    std::cerr << "twotone_screenshots: no offscreen renderer: " << why << "\n";
    return 1;
  }
  int failed = 0;
  for (const Moment& m : Moments())
    if (std::string(m.file).rfind(only, 0) == 0 && !Shoot(m, content, out, offscreen)) ++failed;
  return failed == 0 ? 0 : 1;
}
