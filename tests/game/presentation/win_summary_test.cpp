// The win page tells what the round earned and which level comes next.
#include "game/presentation/win_summary.h"

#include <gtest/gtest.h>

#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "platform/core/engine.h"
#include "platform/host/prefs.h"

namespace {

TEST(WinSummary, ThePageShowsTheCoinsOfThisRoundAndTheNextLevel) {
  eng::Prefs::OpenInMemory();
  // The saved total starts at 40 so that a page printing the whole purse would read differently
  // from one printing this round's earnings.
  eng::Prefs::SetInt("COIN", 40);  // earned in earlier rounds
  eng::Prefs::SetInt("CUR_LEVEL", 2);
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* page = scene.CreateObject("Pass");
  auto* coins = scene.CreateObject("Coins", page)->AddBehaviour<eng::Text>();
  auto* next = scene.CreateObject("Next", page)->AddBehaviour<eng::Text>();
  page->SetActive(false);
  auto* summary = scene.CreateObject("Canvas")->AddBehaviour<WinSummary>();
  summary->page = page;
  summary->coinsText = coins;
  summary->nextLevelText = next;
  engine.RunFrames(1);

  // The start of the round has to come before the coins, because the page counts from there: seven
  // more on top of 40 must read +7, not +47.
  GameState::GameStart();
  engine.RunFrames(1);
  for (int i = 0; i < 7; ++i) Data::UpdateCoin(1);
  GameState::GamePass();
  engine.RunFrames(1);
  page->SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(coins->text, "+7");
  EXPECT_EQ(next->text, "NEXT: LEVEL 4") << "saved index 2 is level 3 on the HUD";

  // The next round counts from its own start.
  page->SetActive(false);
  GameState::GameStart();
  engine.RunFrames(1);
  // One coin after the second start must read +1. A count still running from the first round would
  // read +8.
  Data::UpdateCoin(1);
  page->SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(coins->text, "+1");
  // The round is driven through static calls rather than through the engine object, so it is ended
  // here before the test returns.
  GameState::GameNone();
}

}  // namespace
