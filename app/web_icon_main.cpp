// The home-screen icons of the browser game, drawn by the game itself: the
// autoplayer rides level 1 for a moment on a square screen, the HUD is put
// away, and the frame is written as a PNG of each size asked for.
//
//   twotone_web_icon CONTENT_DIR OUT_DIR SIZE...   (writes OUT_DIR/icon-SIZE.png)
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_capture.h"
#include "app/game_session.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace {
constexpr uint64_t SEED = 3;      // a road with a crowd in view at the moment of the picture
constexpr int FRAMES = 330;       // the rider well on the road, a crowd of its colour behind it
constexpr int MAX_SIZE = 4096;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: twotone_web_icon CONTENT_DIR OUT_DIR SIZE...\n";
    return 2;
  }
  eng::Log::SetEcho(false);
  std::string why;
  HeadlessCapture capture;
  if (!capture.Open(why)) {
    std::cerr << "twotone_web_icon: " << why << "\n";
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (!end || *end || size < 16 || size > MAX_SIZE) {
      std::cerr << "twotone_web_icon: size '" << argv[i] << "' is not between 16 and " << MAX_SIZE << "\n";
      return 2;
    }
    RunOptions o;
    o.contentDir = argv[1];
    o.seed = SEED;
    o.bot = true;
    o.frames = FRAMES;
    // A save of its own, so level 1 is drawn and nobody's progress is touched.
    o.prefsFile = std::string(argv[2]) + "/.icon-prefs.json";
    std::remove(o.prefsFile.c_str());
    GameSession runner;
    std::vector<std::string> problems;
    if (!runner.Setup(o, problems)) {
      for (auto& p : problems) std::cerr << p << "\n";
      return 1;
    }
    eng::InputModule::Get().SetScreenSize(static_cast<int>(size), static_cast<int>(size));
    std::ostringstream rounds;
    runner.Run(rounds);
    std::vector<eng::SceneObject*> hud;
    runner.engine().scene().ForEachActive<eng::Canvas>([&](eng::Canvas* c) { hud.push_back(&c->object()); });
    for (eng::SceneObject* o2 : hud) o2->SetActive(false);
    std::string path = std::string(argv[2]) + "/icon-" + std::to_string(size) + ".png";
    if (!capture.Save(runner.engine(), path, why)) {
      std::cerr << "twotone_web_icon: " << why << "\n";
      return 1;
    }
    std::remove(o.prefsFile.c_str());
    std::cout << path << "\n";
  }
  return 0;
}
