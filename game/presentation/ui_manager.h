// The HUD on the interface canvas: the guide page that waits for the start
// tap, the win and lose pages, the level label, the coin counter, the
// vibration switch, and the "is the pointer over the interface" test.
#pragma once

#include <cstdint>
#include <vector>

#include "game/flow/mono_singleton.h"
#include "platform/ui/ui.h"

class UIManager : public MonoSingleton<UIManager> {
 public:
  // The child of the canvas that carries the interface event system.
  static constexpr const char* EVENT_SYSTEM_NAME = "EventSystem";
  static constexpr float COIN_SHAKE_TIME = 0.2f;
  static constexpr int COIN_SHAKE_SWINGS = 10;

  eng::ObjectRef _es;  // the event-system child
  eng::Ref<eng::Canvas> _gr;
  eng::Ref<eng::Button> VIB_Btn;
  eng::Ref<eng::Image> _imageVibOn;
  eng::Ref<eng::Image> _imageVibOff;
  eng::Ref<eng::Text> levelTxt;
  eng::Ref<eng::Text> coinTxt;
  eng::ObjectRef guideUI;
  eng::ObjectRef passUI;
  eng::Ref<eng::Button> _nextBtn;
  eng::ObjectRef failUI;
  eng::Ref<eng::Button> _contineBtn;
  eng::ObjectRef failEffect;
  eng::ObjectRef successEffect;
  bool _isPlay = false;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  // Keeps what is drawn over the world (the bosses' bars, the hit numbers,
  // the count badges) under the top row, and while a win or lose page is up
  // under its title lines too, for the screen of this frame.
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

  // How far down the top row (the level label, the coin counter, the switch
  // buttons) reaches: the lowest bottom edge of their rectangles, in pixels
  // from the bottom of the screen; the screen's height when none is there.
  float TopRowBottom() const;
  // How far down the title lines of the page that is up reach (its texts in
  // the top 40 % of the screen); the screen's height when no page is up.
  float PageTitlesBottom() const;

  // True when the pointer is over an element of this canvas.
  bool isRaycastUI() const;
  void ShowGuidePage();
  void CloseGuidePage();
  void ShowSuccessPage();
  void ShowFailPage();
  void CloseAll();
  void UpdateLevelText();
  void UpdateCoin();
  void OnClickVibBtn();
  void OnClickNextBtn();
  void OnClickContineBtn();

 private:
  void BindButtons();
  bool PointerOnButton() const;
  void ShowVibSwitch(bool on);
  void UpdateDeveloperKeys();
  // Reused by isRaycastUI so the steering's per-frame test allocates nothing.
  mutable std::vector<eng::Graphic*> _hits;
  // Reused by PageTitlesBottom, every frame a page is up.
  mutable std::vector<eng::Text*> _pageTexts;
  // The frame in which the guide page last appeared. A press that went down
  // in that frame is the one that brought the page (a page button pressed
  // and released within one frame), not a tap on the page.
  int64_t _guideShownFrame = -1;
};
