/*
 * Checks that the static game state holds one value at a time. Each setter is called in turn and
 * every state test is asked, so a test that answers for a second state, or a setter that writes
 * the wrong value, shows up.
 */
#include "game/flow/game_state.h"

#include <gtest/gtest.h>

namespace {

struct StateCase {
  void (*set)();
  bool (*test)();
  StatrList value;
};

TEST(GameState, EachSetterIsSeenOnlyByItsOwnTest) {
  const StateCase cases[] = {
      {GameState::GameNone, GameState::IsStateNone, StatrList::None},
      {GameState::GameStart, GameState::IsStateStart, StatrList::Start},
      {GameState::GamePass, GameState::IsStatePass, StatrList::Pass},
      {GameState::GameOver, GameState::IsStateOver, StatrList::Over},
      {GameState::GamePause, GameState::IsStatePause, StatrList::Pause},
      {GameState::GameLoading, GameState::IsStateLoading, StatrList::Loading},
  };
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(GameState::CurrentState, c.value);
    for (const auto& other : cases) EXPECT_EQ(other.test(), other.value == c.value);
  }
  // The state is static, so it goes back to None for later tests.
  GameState::GameNone();
}

TEST(GameState, TheLaterOfTwoWritesWins) {
  GameState::GamePass();
  GameState::GameOver();
  EXPECT_TRUE(GameState::IsStateOver());
  EXPECT_FALSE(GameState::IsStatePass());
  GameState::GameNone();
}

}  // namespace
