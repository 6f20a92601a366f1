/*
 * Runs the HUD: its pages, labels and buttons. Awake finds the child widgets and rebinds the
 * buttons, Start leaves only the guide page showing, and Update turns a press on that page into
 * the start of the round. LateUpdate tells the render world how much of the screen's top the HUD
 * takes up. The pointer tests share _hits: isRaycastUI refills it and PointerOnButton reads it, so
 * they must run in that order.
 */
#include "game/presentation/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/flow/data.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace {

constexpr int VIB_CLICK = 1;

void SetActiveIfAny(const eng::ObjectRef& o, bool on) {
  if (o) o->SetActive(on);
}

void HideIfShown(const eng::ObjectRef& o) {
  if (o && o->activeSelf()) o->SetActive(false);
}

// Gives an empty Ref when the parent, the child or its component is missing, so Awake can look up
// optional widgets without checks.
template <class T>
eng::Ref<T> FindOnChild(eng::SceneObject* parent, const char* childName) {
  eng::SceneObject* child = parent ? parent->Find(childName) : nullptr;
  return eng::Ref<T>(child ? child->GetBehaviour<T>() : nullptr);
}

// Clears what the authored button did and makes it call `handler` on this HUD.
void Rebind(eng::Button* button, eng::Ref<UIManager> hud, void (UIManager::*handler)()) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  // The HUD is looked up at each click, so a click after it is gone does nothing.
  button->onClick.AddListener([hud, handler] {
    if (UIManager* m = hud.Get()) (m->*handler)();
  });
}

}  // namespace

// ---- Lifecycle -------------------------------------------------------------------------

void UIManager::Awake() {
  _es = object().Find(EVENT_SYSTEM_NAME);
  _gr = object().GetBehaviour<eng::Canvas>();
  eng::SceneObject* vibObject = VIB_Btn ? &VIB_Btn->object() : nullptr;
  _imageVibOn = FindOnChild<eng::Image>(vibObject, "VIB_on");
  _imageVibOff = FindOnChild<eng::Image>(vibObject, "VIB_off");
  _nextBtn = FindOnChild<eng::Button>(passUI.Get(), "Button");
  _contineBtn = FindOnChild<eng::Button>(failUI.Get(), "Button");
  // Must follow the lookups above, since it binds the buttons they found.
  BindButtons();
  // Lets the pointer test in Update collect up to 16 hits without allocating.
  _hits.reserve(16);
}

void UIManager::BindButtons() {
  eng::Ref<UIManager> self(this);
  Rebind(VIB_Btn.Get(), self, &UIManager::OnClickVibBtn);
  Rebind(_nextBtn.Get(), self, &UIManager::OnClickNextBtn);
  Rebind(_contineBtn.Get(), self, &UIManager::OnClickContineBtn);
}

void UIManager::OnEnable() {
  // Needs the images found in Awake. The coin label is filled through the shake, so its number
  // appears when that ends.
  ShowVibSwitch(Data::IsVibOn());
  UpdateCoin();
}

void UIManager::Start() {
  // CloseAll does not touch the guide page, which is shown separately.
  CloseAll();
  ShowGuidePage();
  UpdateLevelText();
}

void UIManager::Update() {
  // A press on a HUD button (sound, vibration) is that button's, even on the
  // guide page: it switches its setting and never starts the round.
  if (guideUI && guideUI->activeSelf() && GameState::IsStateNone() && isRaycastUI() && !PointerOnButton() &&
      eng::Input::GetMouseButtonDown(0) && eng::Time::frameCount() > _guideShownFrame) {
    CloseGuidePage();
    GameState::GameStart();
  }
  UpdateDeveloperKeys();
}

void UIManager::LateUpdate() {
  // Screen y grows upwards, so the inset runs from the top edge down to the lowest measured one: a
  // height of 1920 and a lowest edge at 1700 give 220. With nothing to measure both helpers return
  // the height and the inset is 0.
  eng::RenderWorld::Of(object().scene()).settings.overlayTopInset =
      static_cast<float>(eng::Screen::height()) - std::min(TopRowBottom(), PageTitlesBottom());
}

float UIManager::PageTitlesBottom() const {
  const float screen = static_cast<float>(eng::Screen::height());
  float bottom = screen;
  for (const eng::SceneObject* page : {passUI.Get(), failUI.Get()}) {
    if (!page || !page->activeInHierarchy()) continue;
    _pageTexts.clear();
    page->GetBehavioursInChildren(_pageTexts);
    for (const eng::Text* text : _pageTexts) {
      const eng::UIRect* rect = text->object().GetBehaviour<eng::UIRect>();
      if (!rect) continue;
      eng::Vec2 lo, hi;
      rect->ScreenRect(lo, hi);
      // Only a text whose middle lies above 60% of the height counts as a title. On a screen 1000
      // high, one from 650 to 750 has its middle at 700 and lowers the result to 650; one from 500
      // to 640 has it at 570 and is passed over.
      if ((lo.y + hi.y) * 0.5f > screen * 0.6f) bottom = std::min(bottom, lo.y);
    }
  }
  return bottom;
}

float UIManager::TopRowBottom() const {
  float bottom = static_cast<float>(eng::Screen::height());
  const eng::Behaviour* parts[] = {levelTxt.Get(), coinTxt.Get(), VIB_Btn.Get()};
  for (const eng::Behaviour* part : parts) {
    const eng::UIRect* rect = part ? part->object().GetBehaviour<eng::UIRect>() : nullptr;
    // Hidden parts take no room; if none is left, the full height is returned.
    if (!rect || !part->object().activeInHierarchy()) continue;
    eng::Vec2 lo, hi;
    rect->ScreenRect(lo, hi);
    bottom = std::min(bottom, lo.y);
  }
  return bottom;
}

// Switches pages only and leaves GameState alone, so hiding the guide with the third key does not
// start the round.
void UIManager::UpdateDeveloperKeys() {
  if (eng::Input::GetKeyDown(eng::Key::Alpha1)) ShowFailPage();
  if (eng::Input::GetKeyDown(eng::Key::Alpha2)) ShowSuccessPage();
  if (eng::Input::GetKeyDown(eng::Key::Alpha3)) {
    if (guideUI && guideUI->activeSelf()) {
      CloseGuidePage();
    } else {
      ShowGuidePage();
    }
  }
}

void UIManager::Describe(eng::FieldVisitor& v) {
  v("VIB_Btn", VIB_Btn);
  v("levelTxt", levelTxt);
  v("coinTxt", coinTxt);
  v("guideUI", guideUI);
  v("passUI", passUI);
  v("failUI", failUI);
  v("failEffect", failEffect);
  v("successEffect", successEffect);
}

// ---- Pointer test ----------------------------------------------------------------------

bool UIManager::isRaycastUI() const {
  const eng::Canvas* canvas = _gr.Get();
  // Without a canvas nothing counts as hit, so a press cannot dismiss the guide page.
  if (!canvas) return false;
  const eng::Vec3 pointer = eng::Input::mousePosition();
  _hits.clear();
  canvas->Raycast(eng::Vec2(pointer.x, pointer.y), _hits);
  return !_hits.empty();
}

// The topmost element under the pointer (as isRaycastUI last found it)
// belongs to a button: the canvas gives that button the press.
bool UIManager::PointerOnButton() const {
  if (_hits.empty()) return false;
  // Climbs the parents because the hit may be a button's child, such as its icon, and stops before
  // the HUD's own object. A disabled button does not count, so the climb goes on past it.
  for (const eng::SceneObject* o = &_hits.front()->object(); o && o != &object(); o = o->parent())
    if (const eng::Button* b = o->GetBehaviour<eng::Button>(); b && b->isActiveAndEnabled()) return true;
  return false;
}

// ---- Pages -----------------------------------------------------------------------------

void UIManager::ShowGuidePage() {
  // Noted only when the page goes from hidden to shown; Update ignores a press in that same frame.
  if (guideUI && !guideUI->activeSelf()) _guideShownFrame = eng::Time::frameCount();
  SetActiveIfAny(guideUI, true);
}

void UIManager::CloseGuidePage() { SetActiveIfAny(guideUI, false); }

void UIManager::ShowSuccessPage() {
  SetActiveIfAny(successEffect, true);
  SetActiveIfAny(passUI, true);
}

void UIManager::ShowFailPage() {
  SetActiveIfAny(failEffect, true);
  SetActiveIfAny(failUI, true);
}

void UIManager::CloseAll() {
  HideIfShown(passUI);
  HideIfShown(failUI);
  HideIfShown(failEffect);
  HideIfShown(successEffect);
}

// ---- Labels ----------------------------------------------------------------------------

void UIManager::UpdateLevelText() {
  if (levelTxt) levelTxt->text = "LEVLE " + std::to_string(Data::ShownLevel());
}

void UIManager::UpdateCoin() {
  if (_isPlay) return;  // the running shake shows the newest balance when it ends
  eng::SceneObject* shaken = coinTxt ? coinTxt->object().parent() : nullptr;
  // Leaves before _isPlay is set: with no shake to clear it, the flag would block every later
  // update.
  if (!shaken) return;
  _isPlay = true;
  eng::Ref<UIManager> self(this);
  // The shake counts its swings per second: ten swings in the short shake.
  const int swingsPerSecond = static_cast<int>(std::lround(COIN_SHAKE_SWINGS / COIN_SHAKE_TIME));
  eng::Tweens::ShakePosition(shaken, COIN_SHAKE_TIME, eng::Vec3(0, -10, 0), swingsPerSecond, 90.f, true)
      .OnComplete([self] {
        UIManager* m = self.Get();
        if (!m) return;
        m->_isPlay = false;
        if (m->coinTxt) m->coinTxt->text = std::to_string(Data::GetCoin());
      });
}

// ---- Buttons ---------------------------------------------------------------------------

void UIManager::ShowVibSwitch(bool on) {
  if (_imageVibOff) _imageVibOff->SetEnabled(!on);
  if (_imageVibOn) _imageVibOn->SetEnabled(on);
}

void UIManager::OnClickVibBtn() {
  if (Data::IsVibOn()) {
    // Turning it off returns early, so only turning it on triggers a vibration, after the setting
    // is saved.
    ShowVibSwitch(false);
    Data::SetVib(false);
    return;
  }
  ShowVibSwitch(true);
  Data::SetVib(true);
  VibratorManager::Trigger(VIB_CLICK);
}

void UIManager::OnClickNextBtn() {
  VibratorManager::Trigger(VIB_CLICK);
  LevelManager::Instance()->NextLevel();
  // Reads the level from Data, so it follows NextLevel to pick up what that call changed.
  UpdateLevelText();
  CloseAll();
}

// Leaves the level label as it is, unlike the next button.
void UIManager::OnClickContineBtn() {
  VibratorManager::Trigger(VIB_CLICK);
  LevelManager::Instance()->RestLevel();
  CloseAll();
}
