// The one round state of the program. It decides nothing itself: the level
// loader, the start tap, the battle and the game manager write it; the rider
// and the game manager read it. It survives level loads.
#pragma once

#include <cstdint>

enum class StatrList : int32_t { None = 0, Start = 1, Pass = 2, Over = 3, Pause = 4, Loading = 5 };

class GameState {
 public:
  static StatrList CurrentState;

  static void GameNone() { CurrentState = StatrList::None; }
  static void GameStart() { CurrentState = StatrList::Start; }
  static void GamePass() { CurrentState = StatrList::Pass; }
  static void GameOver() { CurrentState = StatrList::Over; }
  static void GamePause() { CurrentState = StatrList::Pause; }
  static void GameLoading() { CurrentState = StatrList::Loading; }

  static bool IsStateNone() { return CurrentState == StatrList::None; }
  static bool IsStateStart() { return CurrentState == StatrList::Start; }
  static bool IsStatePass() { return CurrentState == StatrList::Pass; }
  static bool IsStateOver() { return CurrentState == StatrList::Over; }
  static bool IsStatePause() { return CurrentState == StatrList::Pause; }
  static bool IsStateLoading() { return CurrentState == StatrList::Loading; }
};
