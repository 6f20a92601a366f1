// A small HUD canvas as the game's content lays it out: the vibration button
// with its two pictures, the level label, the coin counter under a box that
// shakes, the guide page (a 100 x 100 hit area in the middle of the screen),
// the win and lose pages with their buttons, and the two page effects.
#pragma once

#include "game/presentation/ui_manager.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

struct TestHud {
  UIManager* hud = nullptr;
  eng::SceneObject* canvas = nullptr;
  eng::SceneObject* guide = nullptr;
  eng::SceneObject* pass = nullptr;
  eng::SceneObject* fail = nullptr;
  eng::SceneObject* passEffect = nullptr;
  eng::SceneObject* failEffect = nullptr;
  eng::SceneObject* coinBox = nullptr;
  eng::Button* vibButton = nullptr;
  eng::Image* vibOn = nullptr;
  eng::Image* vibOff = nullptr;
  eng::Text* level = nullptr;
  eng::Text* coin = nullptr;
  eng::Button* nextButton = nullptr;
  eng::Button* continueButton = nullptr;

  // The centre of the default 750 x 1334 screen, over the guide's hit area.
  static constexpr float CENTRE_X = 375, CENTRE_Y = 667;
};

// Builds the canvas as a template and moves it into the scene, so the HUD
// wakes with its authored fields already set.
inline TestHud BuildHud(eng::Scene& scene) {
  TestHud t;
  t.canvas = scene.CreateTemplate("Canvas");
  t.canvas->AddBehaviour<eng::Canvas>();
  scene.CreateTemplate(UIManager::EVENT_SYSTEM_NAME, t.canvas);

  eng::SceneObject* vib = scene.CreateTemplate("VIB_Btn", t.canvas);
  t.vibButton = vib->AddBehaviour<eng::Button>();
  t.vibOn = scene.CreateTemplate("VIB_on", vib)->AddBehaviour<eng::Image>();
  t.vibOff = scene.CreateTemplate("VIB_off", vib)->AddBehaviour<eng::Image>();

  t.level = scene.CreateTemplate("Level", t.canvas)->AddBehaviour<eng::Text>();
  t.coinBox = scene.CreateTemplate("CoinBox", t.canvas);
  t.coin = scene.CreateTemplate("Coin", t.coinBox)->AddBehaviour<eng::Text>();

  t.guide = scene.CreateTemplate("Guide", t.canvas);
  t.guide->AddBehaviour<eng::UIRect>();
  t.guide->AddBehaviour<eng::Image>();

  t.pass = scene.CreateTemplate("Pass", t.canvas);
  t.nextButton = scene.CreateTemplate("Button", t.pass)->AddBehaviour<eng::Button>();
  t.fail = scene.CreateTemplate("Fail", t.canvas);
  t.continueButton = scene.CreateTemplate("Button", t.fail)->AddBehaviour<eng::Button>();
  t.passEffect = scene.CreateTemplate("SuccessEffect", t.canvas);
  t.failEffect = scene.CreateTemplate("FailEffect", t.canvas);

  t.hud = t.canvas->AddBehaviour<UIManager>();
  t.hud->VIB_Btn = t.vibButton;
  t.hud->levelTxt = t.level;
  t.hud->coinTxt = t.coin;
  t.hud->guideUI = t.guide;
  t.hud->passUI = t.pass;
  t.hud->failUI = t.fail;
  t.hud->failEffect = t.failEffect;
  t.hud->successEffect = t.passEffect;
  scene.AddToScene(t.canvas);
  return t;
}
