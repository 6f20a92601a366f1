#include "game/presentation/win_summary.h"

#include <string>

#include "game/flow/data.h"
#include "game/flow/game_state.h"

void WinSummary::Describe(eng::FieldVisitor& v) {
  v("page", page);
  v("coinsText", coinsText);
  v("nextLevelText", nextLevelText);
}

void WinSummary::Start() { _coinsAtStart = Data::GetCoin(); }

void WinSummary::Update() {
  bool inRound = GameState::IsStateStart();
  if (inRound && !_inRound) _coinsAtStart = Data::GetCoin();
  _inRound = inRound;
  bool up = page && page->activeInHierarchy();
  if (!up) {
    _written = false;
    return;
  }
  if (_written) return;
  _written = true;
  // The page's button has not moved the saved level on yet: the next one is two past its index.
  if (eng::Text* t = coinsText.Get()) t->text = std::string("+").append(std::to_string(Data::GetCoin() - _coinsAtStart));
  if (eng::Text* t = nextLevelText.Get())
    t->text = std::string("NEXT: LEVEL ").append(std::to_string(int64_t{Data::GetCurLevel()} + 2));
}
