// The win page's effects, read from what the interface pass draws each
// frame in the shipped content: the star burst never covers the title or
// the coins, from the page's first frame; and once the page goes, nothing
// of its celebration falls on to the next level's guide page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"
#include "tests/app/run_helpers.h"

#if TWOTONE_HAS_GLES
#include "platform/render/gles/font.h"
#include "platform/render/gles/ui_batches.h"

namespace {

using eng::gles::UiQuad;
using eng::gles::UiShape;

struct Shape {
  const char* name;
  int width, height;
};
const Shape SHAPES[] = {{"portrait 450 x 800", 450, 800},
                        {"phone 390 x 844", 390, 844},
                        {"landscape 1280 x 720", 1280, 720},
                        {"wide landscape 2340 x 1080", 2340, 1080}};

struct Box {
  eng::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  void Add(eng::Vec2 lo, eng::Vec2 hi) {
    min = glm::min(min, lo);
    max = glm::max(max, hi);
  }
  bool Empty() const { return min.x > max.x; }
  bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

// A quad's reach whatever its turn.
Box QuadBox(const UiQuad& q) {
  const float r = std::hypot(q.half[0], q.half[1]);
  Box b;
  b.Add({q.center[0] - r, q.center[1] - r}, {q.center[0] + r, q.center[1] + r});
  return b;
}

// The quads `element` draws this frame: those that go when it is switched
// off (they are drawn in one run, so the lists differ in one block).
struct Drawing {
  Box ink;
  int first = -1;  // its first quad in the frame's list
};

Drawing DrawnBy(eng::Behaviour& element, const eng::RenderWorld& world, const std::vector<UiQuad>& all,
                eng::gles::UiBatches& without) {
  element.SetEnabled(false);
  without.Collect(world, eng::Camera::main());
  element.SetEnabled(true);
  const std::vector<UiQuad>& rest = without.quads();
  Drawing d;
  size_t start = 0;
  while (start < rest.size() && std::memcmp(&rest[start], &all[start], sizeof(UiQuad)) == 0) ++start;
  const size_t count = all.size() - rest.size();
  for (size_t i = start; i < start + count && i < all.size(); ++i)
    d.ink.Add({all[i].center[0] - all[i].half[0], all[i].center[1] - all[i].half[1]},
              {all[i].center[0] + all[i].half[0], all[i].center[1] + all[i].half[1]});
  d.first = count > 0 ? static_cast<int>(start) : -1;
  return d;
}

struct Game {
  ContentCopy content;
  HeadlessRunner runner;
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
  const std::vector<UiQuad>& Drawn(eng::gles::UiBatches& ui) {
    ui.Collect(eng::RenderWorld::Of(runner.engine().scene()), eng::Camera::main());
    return ui.quads();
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
  eng::gles::Font font;
  std::string why;
  if (!font.Load(eng::gles::DefaultFontPath(), why)) GTEST_SKIP() << why;
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    Game game(shape, false);
    eng::gles::UiBatches ui(&font), without(&font);
    int pageFrames = 0, starsSeen = 0;
    while (!game.runner.Finished() && pageFrames < 100) {
      game.Frame();
      const UIManager* hud = UIManager::Instance();
      if (!Shown(hud->passUI)) continue;
      ++pageFrames;
      const std::vector<UiQuad>& quads = game.Drawn(ui);
      const eng::RenderWorld& world = eng::RenderWorld::Of(game.runner.engine().scene());
      eng::SceneObject& page = *hud->passUI.Get();
      Drawing title = DrawnBy(*page.Find("Title")->GetBehaviour<eng::Text>(), world, quads, without);
      Drawing amount = DrawnBy(*page.Find("Coins")->Find("Amount")->GetBehaviour<eng::Text>(), world, quads, without);
      Drawing disc = DrawnBy(*page.Find("Coins")->Find("Disc")->GetBehaviour<eng::Image>(), world, quads, without);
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
        const Box star = QuadBox(quads[i]);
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
std::vector<std::map<int, int>> GuidePage(Game& game, eng::gles::UiBatches& ui, int level) {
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
  eng::gles::UiBatches ui(nullptr);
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
