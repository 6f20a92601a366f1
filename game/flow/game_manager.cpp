#include "game/flow/game_manager.h"

#include "game/flow/data.h"
#include "game/flow/level_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/ui_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/input/input.h"
#include "platform/core/time.h"

namespace {

constexpr int SFX_LOSE = 0;
constexpr int SFX_WIN = 1;
constexpr int VIB_LOSE = 2;
constexpr int VIB_WIN = 4;

// The level the round was decided in. Its page is only shown while that
// level is still the one being played: a page button pressed early (the
// developer keys show pages at any time) loads another level, and the new
// level's guide page must not be covered by the old round's page.
struct DecidedIn {
  eng::ObjectRef level;
  bool hadLevel = false;

  static DecidedIn Now() {
    eng::SceneObject* level = LevelManager::Instance()->PlayingLevel();
    return {level, level != nullptr};
  }
  bool StillPlayed() const {
    if (!hadLevel) return true;
    eng::SceneObject* o = level.Get();
    return o && !o->IsDestroying();
  }
};

void ShowLose(const DecidedIn& round) {
  if (!round.StillPlayed()) return;
  AudioManager::PlaySFX(SFX_LOSE);
  UIManager::Instance()->ShowFailPage();
}

void ShowWin(const DecidedIn& round) {
  if (!round.StillPlayed()) return;
  AudioManager::PlaySFX(SFX_WIN);
  UIManager::Instance()->ShowSuccessPage();
}

}  // namespace

void GameManager::Awake() {
  eng::Time::SetTargetFrameRate(60);
  // Steering follows one finger; a second touch must not move the pointer.
  eng::Input::SetMultiTouchEnabled(false);
}

void GameManager::Start() { LevelManager::Instance()->Load(Data::GetCurLevel()); }

void GameManager::Update() {
  gameState = GameState::CurrentState;
  if (GameState::IsStateOver()) {
    OnOver();
  } else if (GameState::IsStatePass()) {
    OnPass();
  }
}

void GameManager::OnOver() {
  VibratorManager::Trigger(VIB_LOSE);
  // Counted on the game clock, so slow motion stretches the pause.
  eng::Routines().Delay(PAGE_DELAY, [round = DecidedIn::Now()] { ShowLose(round); });
  GameState::GameNone();
  roundDecided.Invoke(false);
}

void GameManager::OnPass() {
  VibratorManager::Trigger(VIB_WIN);
  LevelManager::Instance()->Play();
  eng::Routines().Delay(PAGE_DELAY, [round = DecidedIn::Now()] { ShowWin(round); });
  GameState::GameNone();
  roundDecided.Invoke(true);
}
