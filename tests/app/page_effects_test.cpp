// The win page's effects, read from what the interface pass draws each
// frame in the shipped content: the star burst never covers the title or
// the coins, from the page's first frame; and once the page goes, nothing
// of its celebration falls on to the next level's guide page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"
#include "tests/app/run_helpers.h"

#if TWOTONE_HAS_GLES
#include "platform/render/font.h"
#include "tests/app/drawn_quads.h"

namespace {

using eng::UiQuad;
using eng::UiShape;
using drawn::Box;
using drawn::Drawing;

struct Shape {
  const char* name;
  int width, height;
};
const Shape SHAPES[] = {{"portrait 450 x 800", 450, 800},
                        {"phone 390 x 844", 390, 844},
                        {"landscape 1280 x 720", 1280, 720},
                        {"wide landscape 2340 x 1080", 2340, 1080}};

struct Game {
  ContentCopy content;
  GameSession runner;
  std::ostringstream out;
  RunOptions o;

  Game(const Shape& shape, bool pressesPages, const std::string& save = "") {
    eng::Log::SetEcho(false);
    if (!save.empty()) content.WriteText("prefs.json", save);
    o = BotRun(content, -1);
    o.botPressesPages = pressesPages;
    o.frames = 60 * 90;
    std::vector<std::string> problems;
    EXPECT_TRUE(runner.Setup(o, problems));
    runner.engine().GetModule<eng::InputModule>()->SetScreenSize(shape.width, shape.height);
  }
  void Frame() { runner.StepFrame(o.frameTime, out); }
  const std::vector<UiQuad>& Drawn(eng::UiBatches& ui) {
    return drawn::DrawInterface(eng::RenderWorld::Of(runner.engine().scene()), ui);
  }
};

bool Shown(const eng::ObjectRef& page) { return page && page->activeInHierarchy(); }

bool Covers(const UiQuad& q, const Box& b) {
  return q.angle == 0 && q.center[0] - q.half[0] <= b.min.x && q.center[0] + q.half[0] >= b.max.x &&
         q.center[1] - q.half[1] <= b.min.y && q.center[1] + q.half[1] >= b.max.y;
}

// The last near-opaque quad drawn under the whole of a drawing (-1:
// none): whatever was drawn before it there is hidden.
int BackingOf(const std::vector<UiQuad>& quads, const Drawing& d) {
  int backing = -1;
  for (int i = 0; i < d.first; ++i)
    if (Covers(quads[static_cast<size_t>(i)], d.ink) && quads[static_cast<size_t>(i)].color[3] >= 0.85f) backing = i;
  return backing;
}

// Seed 1: the autoplayer wins level 1 and leaves its win page up. Every
// frame of the burst, from the page's first, no star shows over the title's
// letters or over the coin and its "+22": a star that reaches them passes
// behind something solid they are drawn on.
TEST(PageEffects, TheWinPagesStarsNeverCoverTheTitleOrTheCoins) {
  eng::Font font;
  std::string why;
  if (!font.Load(eng::DefaultFontPath(), why)) GTEST_SKIP() << why;
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    Game game(shape, false);
    eng::UiBatches ui(&font), without(&font);
    int pageFrames = 0, starsSeen = 0;
    while (!game.runner.Finished() && pageFrames < 100) {
      game.Frame();
      const UIManager* hud = UIManager::Instance();
      if (!Shown(hud->passUI)) continue;
      ++pageFrames;
      const std::vector<UiQuad>& quads = game.Drawn(ui);
      const eng::RenderWorld& world = eng::RenderWorld::Of(game.runner.engine().scene());
      eng::SceneObject& page = *hud->passUI.Get();
      auto drawnBy = [&](eng::Behaviour* element) { return drawn::DrawnBy(*element, world, quads, without); };
      Drawing title = drawnBy(page.Find("Title")->GetBehaviour<eng::Text>());
      Drawing amount = drawnBy(page.Find("Coins")->Find("Amount")->GetBehaviour<eng::Text>());
      Drawing disc = drawnBy(page.Find("Coins")->Find("Disc")->GetBehaviour<eng::Image>());
      ASSERT_TRUE(title.first >= 0 && amount.first >= 0 && disc.first >= 0) << "the title and the coins are drawn";
      Drawing coins = disc;
      coins.ink.Add(amount.ink.min, amount.ink.max);
      const struct {
        const char* what;
        Drawing at;
        int backing;
      } parts[] = {{"the title", title, BackingOf(quads, title)}, {"the coins", coins, BackingOf(quads, coins)}};
      for (size_t i = 0; i < quads.size(); ++i) {
        if (static_cast<UiShape>(quads[i].kind) != UiShape::Star) continue;
        ++starsSeen;
        const Box star = drawn::QuadBox(quads[i]);
        for (const auto& part : parts)
          ASSERT_FALSE(star.Overlaps(part.at.ink) && static_cast<int>(i) > part.backing)
              << "page frame " << pageFrames << ": a star at " << star << " shows over " << part.what << " at "
              << part.at.ink ;
      }
    }
    EXPECT_EQ(pageFrames, 100) << "the win page was watched";
    EXPECT_GT(starsSeen, 1000) << "the burst was seen";
  }
}

// What the interface draws, shape by shape (texts left out).
std::map<int, int> Kinds(const std::vector<UiQuad>& quads) {
  std::map<int, int> kinds;
  for (const UiQuad& q : quads) ++kinds[static_cast<int>(q.kind)];
  return kinds;
}

// Frames of the guide page's first second, each as the interface draws it.
std::vector<std::map<int, int>> GuidePage(Game& game, eng::UiBatches& ui, int level) {
  std::vector<std::map<int, int>> seen;
  while (!game.runner.Finished() && seen.size() < 50) {
    game.Frame();
    if (Data::GetCurLevel() == level && GameState::IsStateNone() && Shown(UIManager::Instance()->guideUI))
      seen.push_back(Kinds(game.Drawn(ui)));
  }
  return seen;
}

// The autoplayer wins level 1 and presses NEXT a second after the page came
// up, while the confetti still falls: level 2's guide page then draws just
// what it draws for a player who starts there.
TEST(PageEffects, NothingOfTheWinFallsOnToTheNextGuidePage) {
  const Shape& shape = SHAPES[0];
  eng::UiBatches ui(nullptr);
  Game won(shape, true);
  std::vector<std::map<int, int>> after = GuidePage(won, ui, 1);
  Game fresh(shape, true, "{\"CUR_LEVEL\": 1, \"COIN\": " + std::to_string(Data::GetCoin()) + "}");
  std::vector<std::map<int, int>> start = GuidePage(fresh, ui, 1);
  ASSERT_EQ(after.size(), 50u);
  ASSERT_EQ(start.size(), 50u);
  for (size_t f = 0; f < after.size(); ++f) ASSERT_EQ(after[f], start[f]) << "guide page frame " << f;
}

}  // namespace

#endif  // TWOTONE_HAS_GLES
