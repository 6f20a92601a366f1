/*
 * Turns the rider's trigger touches into crowd changes. Touching the finish releases the troop and
 * then hands it to the battle; touching a person picks it up, then compares its colour with the
 * rider's current one. A match joins the crowd of that colour, while a mismatch kills the person
 * and takes one member from the crowd if its current row has one. Red and blue each keep their own
 * formation, rows and current row index, chosen by colour on each call.
 */
#include "game/crowd/player.h"

#include "game/battle/people_manager.h"
#include "game/flow/data.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/text_effect.h"
#include "game/presentation/ui_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/log.h"

namespace {
constexpr const char* TAG_FINISH = "Finish";
constexpr float TEXT_EFFECT_HEIGHT = 1.78f;
constexpr int SFX_TOUCH = 2;
constexpr int SFX_LOSS = 3;

// The rider speaks ColorState, the crowds ColorType; false for a state that is neither.
bool CrowdColourOf(ColorState s, ColorType& k) {
  // On false, k is left unset, so the result must be checked before k is read.
  if (s == ColorState::Red) k = ColorType::Red;
  else if (s == ColorState::Blue) k = ColorType::Blue;
  else return false;
  return true;
}
}  // namespace

void Player::Describe(eng::FieldVisitor& v) {
  v("redCount", redCount);
  v("blueCount", blueCount);
  v("followBlue", followBlue);
  v("curBlueQueueMaxSize", curBlueQueueMaxSize);
  v("followRed", followRed);
  v("curRedQueueMaxSize", curRedQueueMaxSize);
  v("textEffect", textEffect);
}

void Player::Awake() {
  object().SetTag(Data::TAG_PLAYER);
  _rotateSkids = object().GetBehaviour<RotateSkids>();
  bluePeople.clear();
  redPeople.clear();
  blueCount = 0;
  redCount = 0;
  PeopleManager::Instance()->SetPlayer(this);
  blueListQueue.clear();
  redListQueue.clear();
  // Each formation makes its first point at its own first frame.
  if (followBlue) followBlue->count = 1;
  if (followRed) followRed->count = 1;
}

void Player::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject& touched = other.object();
  if (touched.CompareTag(TAG_FINISH) && !_isArrive) {
    _isArrive = true;
    eng::Log::Info("到达目标");
    // The callback holds a checked reference instead of this, so a rider destroyed before it runs
    // is skipped.
    eng::Ref<Player> self(this);
    ReleaseTroop([self] {
      if (Player* p = self.Get()) p->HandOverToBattle();
    });
  }
  if (!touched.CompareTag(Data::TAG_PEOPLE)) return;
  PeopleItem* p = touched.GetBehaviour<PeopleItem>();
  if (!p || p->IsPick()) return;  // each person is handled once

  p->PickUp();
  // The person leaves its troop on the road piece and lives beside the rider.
  touched.SetParent(object().parent(), true);
  VibratorManager::Trigger(1);
  AudioManager::PlaySFX(SFX_TOUCH);

  ColorType k;
  // Without RotateSkids, or in a state that is neither red nor blue, the person stays picked up
  // but joins no crowd and costs none.
  if (!_rotateSkids || !CrowdColourOf(_rotateSkids->GetCurState(), k)) return;
  if (p->GetCurColorState() == _rotateSkids->GetCurState()) JoinCrowd(p, k);
  else LoseToCrowd(p, k);
}

void Player::JoinCrowd(PeopleItem* p, ColorType k) {
  FollowMovement* formation = (k == ColorType::Red ? followRed : followBlue).Get();
  if (formation) {
    if (eng::SceneObject* point = formation->GetFollowPointByIndex(0)) {
      // Only x and z come from the point; the person's own y stays, because
      // PeopleItem::FollowTarget measures its height offset from it. With no point yet, the person
      // stays where it was touched.
      eng::Vec3 at = p->object().position();
      at.x = point->position().x;
      at.z = point->position().z;
      p->object().SetPosition(at);
    }
  }
  if (k == ColorType::Red) AddRedPeople(p);
  else AddBluePeople(p);
  ShowTextEffect(1, k);
}

void Player::LoseToCrowd(PeopleItem* p, ColorType k) {
  // An empty current row loses nobody and shows zero instead of minus one, but the touched person
  // dies either way.
  if (GetQueueTopPeople(k)) {
    if (k == ColorType::Red) AudioManager::PlaySFX(SFX_LOSS);
    if (k == ColorType::Red) RemoveRedPeople();
    else RemoveBluePeople();
    ShowTextEffect(-1, k);
  } else {
    ShowTextEffect(0, k);
  }
  VibratorManager::Trigger(2);
  AudioManager::PlaySFX(SFX_LOSS);
  p->OnKill();
}

void Player::ShowTextEffect(int num, ColorType colorType) {
  if (num != 1 && num != 0 && num != -1) return;
  if (eng::SceneObject* source = textEffect.Get()) {
    eng::Vec3 at = object().position() + eng::UP * TEXT_EFFECT_HEIGHT;
    eng::SceneObject* clone = eng::CurrentScene().Clone(*source, at, eng::IDENTITY, &object());
    if (TextEffect* text = clone->GetBehaviour<TextEffect>()) {
      if (num == 1) text->ShowAddOne(colorType);
      else if (num == 0) text->ShowZore(colorType);
      else text->ShowSubOne(colorType);
    }
  }
  // Outside the template check, so the coin is paid even when no text effect is set.
  if (num == 1) {  // one coin per person gained
    Data::UpdateCoin(1);
    UIManager::Instance()->UpdateCoin();
  }
}

PeopleItem* Player::GetQueueTopPeople(ColorType colorType) {
  const Rows* rows = nullptr;
  int32_t cur = -1;
  if (colorType == ColorType::Red) {
    rows = &redListQueue;
    cur = curRedQueue;
  } else if (colorType == ColorType::Blue) {
    rows = &blueListQueue;
    cur = curBlueQueue;
  }
  // The row index can lie outside the list: with two rows, only 0 and 1 pass, and -1 or 2 gives
  // null.
  if (!rows || rows->empty() || cur < 0 || cur >= static_cast<int32_t>(rows->size())) return nullptr;
  const Row& r = (*rows)[cur];
  return r.empty() ? nullptr : r.front().Get();
}
