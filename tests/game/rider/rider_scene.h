// A small level for rider tests: a flat road on the "Ground" layer, the
// rider with its turn assembly, body and follow line, and the input module.
#pragma once

#include <functional>

#include "game/content_types.h"
#include "game/flow/game_state.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/state_animator.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/host/prefs.h"
#include "platform/core/tween.h"

struct RiderScene {
  static constexpr float FRAME = 1.f / 60.f;
  // The road's top; the rider rides a little above it, inside the ground probe.
  static constexpr float RIDE_HEIGHT = 0.1f;

  eng::Engine engine;
  eng::InputModule* input = nullptr;
  eng::SceneObject* ground = nullptr;
  eng::SceneObject* rider = nullptr;
  eng::SceneObject* turn = nullptr;
  eng::SceneObject* body = nullptr;
  eng::SceneObject* line = nullptr;
  eng::Animator* animator = nullptr;
  RotateSkids* skids = nullptr;

  // `beforeRider` builds what must update before the rider each frame (the HUD, say).
  explicit RiderScene(const std::function<void(eng::Scene&)>& beforeRider = {}) {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    eng::Prefs::SetInt("VIB", 0);  // no vibration chatter in the log
    engine.SetFixedFrameTime(FRAME);
    RegisterGameContent(engine);
    input = &eng::InputModule::Get();
    input->SetScreenSize(750, 1334);
    eng::Scene& scene = engine.scene();

    ground = scene.CreateObject("Road");
    ground->SetLayer(eng::Layers::NameToLayer("Ground"));
    ground->SetPosition({0, -5, 0});
    ground->AddBehaviour<eng::BoxCollider>()->size = {40, 10, 2000};
    if (beforeRider) beforeRider(scene);

    rider = scene.CreateObject("Rider");
    rider->SetPosition({0, RIDE_HEIGHT, 0});
    turn = scene.CreateObject("Rotate", rider);
    body = scene.CreateObject("Body", turn);
    animator = body->AddBehaviour<eng::Animator>();
    body->AddBehaviour<StateAnimator>();
    body->AddBehaviour<ModifyBodyColor>();
    line = scene.CreateObject("FollowLine");
    skids = rider->AddBehaviour<RotateSkids>();
    skids->moveSpeed = 6;
    skids->isMove = true;
    skids->followLine = line;
    GameState::GameStart();
  }
  ~RiderScene() { GameState::GameNone(); }

  void Frame() { engine.Step(FRAME); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // One frame with the pointer pressed at x, then moved by dx per frame.
  void Press(float x) {
    input->PointerDown(0, x, 600);
    Frame();
  }
  void DragTo(float x) {
    input->PointerMove(x, 600);
    Frame();
  }
  void Release(float x) {
    input->PointerUp(0, x, 600);
    Frame();
  }
  float Yaw(const eng::SceneObject* o) const {
    eng::Vec3 f = o->forward();
    return eng::SignedAngle(eng::FORWARD, eng::Horizontal(f), eng::UP);
  }
};
