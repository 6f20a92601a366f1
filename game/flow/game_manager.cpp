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

void ShowLose() {
  AudioManager::PlaySFX(SFX_LOSE);
  UIManager::Instance()->ShowFailPage();
}

void ShowWin() {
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
  eng::Routines().Delay(PAGE_DELAY, ShowLose);
  GameState::GameNone();
  roundDecided.Invoke(false);
}

void GameManager::OnPass() {
  VibratorManager::Trigger(VIB_WIN);
  LevelManager::Instance()->Play();
  eng::Routines().Delay(PAGE_DELAY, ShowWin);
  GameState::GameNone();
  roundDecided.Invoke(true);
}
