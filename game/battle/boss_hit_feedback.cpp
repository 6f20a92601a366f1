#include "game/battle/boss_hit_feedback.h"

#include <cmath>

#include "game/battle/boss.h"
#include "game/flow/level_manager.h"
#include "game/presentation/text_effect.h"
#include "platform/core/float_math.h"
#include "platform/core/time.h"

void BossHitFeedback::Describe(eng::FieldVisitor& v) {
  v("body", body);
  v("hitNumber", hitNumber);
  v("knockBack", knockBack);
  v("knockSeconds", knockSeconds);
  v("numberHeight", numberHeight);
  v("numberScale", numberScale);
}

void BossHitFeedback::Start() {
  _boss = object().GetBehaviour<Boss>();
  if (Boss* b = _boss.Get()) _lastHp = b->curHp;
  if (body) _rest = body->localPosition();
}

void BossHitFeedback::Update() {
  Boss* b = _boss.Get();
  if (!b) return;
  if (b->curHp < _lastHp) {
    _knockTime = 0;
    ShowHitNumber();
  }
  _lastHp = b->curHp;
  if (b->IsDie()) {
    _fallenFor = _fallenFor < 0 ? 0 : _fallenFor + eng::Time::deltaTime();
    if (_fallenFor >= NUMBER_AFTER_FALL && _number) {
      eng::CurrentScene().Destroy(_number.Get());
      _number = {};
    }
  }
  eng::SceneObject* moved = body.Get();
  if (!moved || _knockTime < 0) return;
  _knockTime += eng::Time::deltaTime();
  float k = eng::Clamp01(_knockTime / knockSeconds);
  if (k >= 1) {
    moved->SetLocalPosition(_rest);
    _knockTime = -1;
    return;
  }
  // Out fast, back slower: the sine's first half, skewed toward its start.
  float push = eng::Sin(3.1415927f * std::sqrt(k)) * knockBack;
  moved->SetLocalPosition(_rest - eng::FORWARD * push);
}

void BossHitFeedback::ShowHitNumber() {
  const eng::SceneObject* source = hitNumber.Get();
  if (!source) return;
  // The last one makes way: two numbers of one boss would rise one over the other.
  if (_number) eng::CurrentScene().Destroy(_number.Get());
  // Placed and sized by the size the hit shrinks the boss to: a shrunken
  // boss's body is lower and its bar nearer, and the number's rise shrinks
  // with it, so the bar coming down with the boss never meets the number.
  const Boss* b = _boss.Get();
  float size = b && b->isHit ? b->targetScale.y : object().localScale().y;
  eng::Vec3 at = object().position() + eng::UP * (numberHeight * size);
  // Inside the level being played, so a number still up when the level is
  // cleared goes with it.
  eng::SceneObject* level = LevelManager::Instance()->PlayingLevel();
  eng::SceneObject* popup = eng::CurrentScene().Clone(*source, at, eng::IDENTITY, level);
  popup->SetLocalScale(eng::Vec3{numberScale * size});
  _number = popup;
  // No crowd colour: the number keeps the colour its template gives it.
  if (auto* text = popup->GetBehaviour<TextEffect>()) text->ShowSubOne(static_cast<ColorType>(0));
}
