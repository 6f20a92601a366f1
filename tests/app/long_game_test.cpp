// A game played on for several rounds must not pile up what it shows: an
// effect plays inside its level, ends once played, and nothing of one round
// is left when the next one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "platform/core/engine.h"
#include "tests/app/content_copy.h"

namespace {

bool IsEffect(const eng::SceneObject& o) { return o.name() == "DieEffect" || o.name() == "UpEffect"; }

// Effects in the running scene, and how many of them sit outside the level being played.
void CountEffects(eng::SceneObject& o, eng::SceneObject* level, bool inLevel, int& all, int& outside) {
  inLevel = inLevel || &o == level;
  if (IsEffect(o)) {
    ++all;
    outside += inLevel ? 0 : 1;
    return;
  }
  for (int i = 0; i < o.childCount(); ++i) CountEffects(*o.GetChild(i), level, inLevel, all, outside);
}

TEST(LongGame, EffectsEndAndNoneOfARoundThatEndedIsLeftWhenTheNextStarts) {
  ContentCopy content;
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  o.bot = true;
  o.rounds = 3;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;

  int roundsStarted = 0, effectsSeenDuringPlay = 0;
  bool wasStart = false;
  while (!runner.Finished()) {
    runner.StepFrame(o.frameTime, out);
    const bool start = GameState::IsStateStart();
    int all = 0, outside = 0;
    eng::SceneObject* level = LevelManager::Instance()->PlayingLevel();
    for (eng::SceneObject* root : runner.engine().scene().Roots()) CountEffects(*root, level, false, all, outside);
    EXPECT_EQ(outside, 0) << "every effect plays inside the level being played";
    if (start && !wasStart) {
      ++roundsStarted;
      EXPECT_EQ(all, 0) << "round " << roundsStarted << " starts with effects of an earlier round";
    }
    effectsSeenDuringPlay = std::max(effectsSeenDuringPlay, all);
    wasStart = start;
    if (HasFailure()) break;
  }
  EXPECT_EQ(roundsStarted, 3);
  EXPECT_GT(effectsSeenDuringPlay, 0) << "the rounds had deaths to show";
  // Each effect lasts under a second; a round kills a score of people or more.
  EXPECT_LE(effectsSeenDuringPlay, 10) << "played effects are removed";
}

}  // namespace
