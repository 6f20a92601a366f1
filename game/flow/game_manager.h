// Where the program's own logic starts: fixes the frame rate and touch
// settings, loads the saved level at the first frame, and turns a decided
// round into a vibration, then two seconds later a sound and the win or
// lose page.
#pragma once

#include "game/flow/game_state.h"
#include "game/flow/mono_singleton.h"
#include "platform/render/render.h"
#include "platform/core/scheduler.h"

class GameManager : public MonoSingleton<GameManager> {
 public:
  static constexpr float PAGE_DELAY = 2.0f;
  // Told of every decided round this manager reacts to (true: won). For the
  // game session and tools; the game itself does not listen. Listeners
  // go with the manager (and its engine); a copy starts with none.
  eng::EventList<bool> roundDecided;

  eng::Ref<eng::Camera> mainCamera;
  StatrList gameState = StatrList::None;  // this frame's round state, for the inspector

  GameManager() = default;
  GameManager(const GameManager& o) : MonoSingleton(o), mainCamera(o.mainCamera) {}

  void Awake() override;
  void Start() override;
  void Update() override;
  void Describe(eng::FieldVisitor& v) override { v("mainCamera", mainCamera); }

 private:
  void OnOver();
  void OnPass();
};
