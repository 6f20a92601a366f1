// The colour rule on level 1, read from what the interface draws in the
// shipped content: on the guide page and through the ride until the first
// board, a person of the rider's colour with "+1" and one of the other colour
// with "-1"; never after that board, never on later levels' guide pages, and
// again when level 1 is tried again. It keeps clear of the HUD and of the
// guide's own hint on every screen shape.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/presentation/material_source.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/app/run_helpers.h"

#if TWOTONE_HAS_GLES
#include "tests/app/drawn_quads.h"

namespace {

using drawn::Box;

struct Game {
  ContentCopy content;
  GameSession runner;
  std::ostringstream out;
  RunOptions o;
  eng::UiBatches ui{nullptr}, without{nullptr};

  Game(const std::string& save, bool loses = false, int width = 450, int height = 800) {
    eng::Log::SetEcho(false);
    content.WriteText("prefs.json", save);
    o = BotRun(content, -1);
    o.botLoses = loses;
    o.frames = 60 * 120;
    std::vector<std::string> problems;
    EXPECT_TRUE(runner.Setup(o, problems));
    runner.engine().GetModule<eng::InputModule>()->SetScreenSize(width, height);
  }
  void Frame() { runner.StepFrame(o.frameTime, out); }
  const eng::RenderWorld& World() { return eng::RenderWorld::Of(runner.engine().scene()); }
  // What one element of the hint draws this frame.
  drawn::Drawing Drawn(const char* path) {
    eng::SceneObject* o = UIManager::Instance()->object().Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    drawn::DrawInterface(World(), ui);
    return drawn::DrawnBy(*o->GetBehaviour<eng::Image>(), World(), ui.quads(), without);
  }
  RotateSkids* Rider() {
    Player* p = PeopleManager::Instance()->player.Get();
    return p ? p->object().GetBehaviour<RotateSkids>() : nullptr;
  }
  bool GuideUp() { return GameState::IsStateNone() && UIManager::Instance()->guideUI->activeInHierarchy(); }
};

eng::Color Look(const char* name) { return MaterialSource::Instance()->GetMaterialByName(name)->color; }

bool SameColour(const float* drawn, const eng::Color& c) {
  return std::fabs(drawn[0] - c.r) < 1e-3f && std::fabs(drawn[1] - c.g) < 1e-3f && std::fabs(drawn[2] - c.b) < 1e-3f;
}

// Level 1 won by the autoplayer (seed 1), frame by frame from the first.
TEST(ColorRuleHint, LevelOnesGuideAndRideUntilTheFirstBoardShowTheRuleInTheRidersColours) {
  Game game("{}");
  int shown = 0, frame = 0;
  bool boardReached = false;
  while (game.runner.Rounds().empty() && !game.runner.Finished()) {
    game.Frame();
    ++frame;
    RotateSkids* rider = game.Rider();
    ASSERT_NE(rider, nullptr);
    boardReached = boardReached || rider->isJump;
    const bool expected = !boardReached && (game.GuideUp() || GameState::IsStateStart());
    drawn::Drawing panel = game.Drawn("ColorRule");
    ASSERT_EQ(panel.first >= 0, expected) << "frame " << frame << (boardReached ? ", after the first board" : "");
    if (!expected) continue;
    ++shown;
    const bool blue = rider->GetCurState() == ColorState::Blue;
    drawn::Drawing joins = game.Drawn("ColorRule/Joins/Person");
    drawn::Drawing costs = game.Drawn("ColorRule/Costs/Person");
    ASSERT_GT(joins.count, 0);
    ASSERT_GT(costs.count, 0);
    EXPECT_TRUE(SameColour(game.ui.quads()[static_cast<size_t>(joins.first)].color, Look(blue ? "humanblue" : "humanred")))
        << "frame " << frame << ": the one who joins wears the rider's colour";
    EXPECT_TRUE(SameColour(game.ui.quads()[static_cast<size_t>(costs.first)].color, Look(blue ? "humanred" : "humanblue")))
        << "frame " << frame << ": the one who costs wears the other";
  }
  EXPECT_TRUE(boardReached);
  EXPECT_GT(shown, 60) << "a second of guide page at least, and the ride up to the board";
}

// The guide page of each case, until the autoplayer taps it.
TEST(ColorRuleHint, TheGuidePageShowsItOnLevelOneAloneAndAgainWhenLevelOneIsTriedAgain) {
  const struct {
    const char* what;
    const char* save;
    bool loses;
    int roundsFirst;  // decided rounds before the guide page looked at
    bool shown;
  } cases[] = {
      {"level 1, the first time", "{}", false, 0, true},
      {"level 2", "{\"CUR_LEVEL\": 1}", false, 0, false},
      {"level 2, after winning level 1", "{}", false, 1, false},
      {"level 1 again, after losing it", "{}", true, 1, true},
      {"level 6, which plays level 1's road", "{\"CUR_LEVEL\": 5}", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(c.save, c.loses);
    int looked = 0;
    while (!game.runner.Finished()) {
      game.Frame();
      if (static_cast<int>(game.runner.Rounds().size()) < c.roundsFirst) continue;
      if (!game.GuideUp()) {
        if (looked > 0) break;  // the autoplayer has tapped it
        continue;
      }
      ++looked;
      ASSERT_EQ(game.Drawn("ColorRule").first >= 0, c.shown) << "guide page frame " << looked;
    }
    EXPECT_GE(looked, 50) << "the guide page was watched";
    if (c.roundsFirst > 0) {
      EXPECT_EQ(game.runner.Rounds()[0].won, !c.loses);
    }
  }
}

struct Shape {
  const char* name;
  int width, height;
};

TEST(ColorRuleHint, ItKeepsClearOfTheHudAndOfTheGuidesHintOnEveryScreenShape) {
  const Shape shapes[] = {{"portrait 450 x 800", 450, 800},    {"phone 390 x 844", 390, 844},
                          {"default 750 x 1334", 750, 1334},   {"tall phone 1080 x 2340", 1080, 2340},
                          {"landscape 1280 x 720", 1280, 720}, {"wide landscape 2340 x 1080", 2340, 1080}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    Game game("{}", false, s.width, s.height);
    for (int i = 0; i < 5; ++i) game.Frame();
    ASSERT_TRUE(game.GuideUp());
    const Box hint = game.Drawn("ColorRule").ink;
    ASSERT_FALSE(hint.Empty());
    EXPECT_TRUE(hint.min.x >= 0 && hint.min.y >= 0 && hint.max.x <= s.width && hint.max.y <= s.height)
        << "the hint at " << hint << " is cut by the screen's edge";
    for (const char* other : {"LevelText", "Coin", "VIB_Btn", "SoundBtn", "Guide/Hint", "Guide/Track", "Guide/Hand"}) {
      Box b;
      UIManager::Instance()->object().Find(other)->GetBehaviour<eng::UIRect>()->ScreenRect(b.min, b.max);
      EXPECT_FALSE(hint.Overlaps(b)) << "the hint at " << hint << " covers " << other << " at " << b;
    }
  }
}

}  // namespace

#endif  // TWOTONE_HAS_GLES
