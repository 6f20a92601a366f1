// The two crowds as rows behind the rider: joining, losing the front person,
// and keeping every row bound to its point of the formation.
#include "game/crowd/player.h"

#include "platform/core/random.h"
#include "platform/core/scene.h"

namespace {
// How far a row's first person may stand beside its point.
constexpr float ROW_PLAY = 0.1f;
}  // namespace

Player::Crowd Player::RedCrowd() { return {redListQueue, curRedQueue, curRedQueueMaxSize, followRed, _redOffsetX}; }

Player::Crowd Player::BlueCrowd() {
  return {blueListQueue, curBlueQueue, curBlueQueueMaxSize, followBlue, _blueOffsetX};
}

void Player::AddRedPeople(PeopleItem* peopleItem) { AddToCrowd(RedCrowd(), peopleItem); }
void Player::AddBluePeople(PeopleItem* peopleItem) { AddToCrowd(BlueCrowd(), peopleItem); }
void Player::RemoveRedPeople() { RemoveFromCrowd(RedCrowd()); }
void Player::RemoveBluePeople() { RemoveFromCrowd(BlueCrowd()); }

Player::Row& Player::GetTopQueue(Rows& litQueue) {
  if (litQueue.empty()) litQueue.emplace_back();
  return litQueue.back();
}

Player::Row* Player::GetTopQueue(ColorType colorType) {
  if (colorType == ColorType::Red) return &GetTopQueue(redListQueue);
  if (colorType == ColorType::Blue) return &GetTopQueue(blueListQueue);
  return nullptr;
}

Player::Row& Player::CreateTopQueue(Rows& listQueue) { return listQueue.emplace_back(); }

void Player::RemoveTopQueue(Rows& listQueue) {
  if (!listQueue.empty()) listQueue.pop_back();
}

bool Player::IsFill(const Row& p, int maxSize) { return static_cast<int>(p.size()) - maxSize > 0; }

// Every person of a row follows "the point of my row" (FollowTargetRef), so
// telling the formation how many rows trail it re-binds the whole crowd at
// once: a join or a loss costs the same in a crowd of ten or of ten thousand.
void Player::UpdateFollowIndex(Rows& listQueue, FollowMovement* followMovement) {
  if (followMovement) followMovement->rowsBound = static_cast<int32_t>(listQueue.size());
}

void Player::AddToCrowd(Crowd crowd, PeopleItem* peopleItem) {
  GetTopQueue(crowd.rows);
  crowd.cur = static_cast<int32_t>(crowd.rows.size()) - 1;
  if (IsFill(crowd.rows[crowd.cur], crowd.maxSize)) {
    CreateTopQueue(crowd.rows);
    crowd.cur = static_cast<int32_t>(crowd.rows.size()) - 1;
    crowd.maxSize = eng::Random::Range(3, 4);  // every later row holds four
    if (FollowMovement* formation = crowd.follow.Get()) {
      formation->count += 1;
      formation->LateUpdate();  // the new point exists before anyone is bound to it
    }
  }
  // Every older row moves one point back when a new one opens; the newest
  // row, the one being joined, stands on point 0.
  UpdateFollowIndex(crowd.rows, crowd.follow.Get());
  Row& front = crowd.rows[crowd.cur];
  front.push_back(peopleItem);
  int n = static_cast<int>(front.size());

  // Red rows grow towards world -x, blue rows towards +x.
  auto* slot = peopleItem->object().AddBehaviour<FollowMoveItem>();
  slot->_followMovement = crowd.follow;
  slot->offsetX = eng::Random::Range(-ROW_PLAY, ROW_PLAY) + crowd.offsetX * static_cast<float>(n - 1);
  slot->FollowRow(crowd.cur);
}

void Player::RemoveFromCrowd(Crowd crowd) {
  GetTopQueue(crowd.rows);
  crowd.cur = static_cast<int32_t>(crowd.rows.size()) - 1;
  if (crowd.rows[crowd.cur].empty()) {
    RemoveTopQueue(crowd.rows);
    UpdateFollowIndex(crowd.rows, crowd.follow.Get());
    GetTopQueue(crowd.rows);
    crowd.cur = static_cast<int32_t>(crowd.rows.size()) - 1;
    if (crowd.rows[crowd.cur].empty()) return;
  }
  Row& front = crowd.rows[crowd.cur];
  eng::Ref<PeopleItem> q = front.front();
  front.pop_front();
  if (PeopleItem* person = q.Get()) {
    person->target.Pin();  // out of its row, it keeps the point it last stood on
    if (FollowMoveItem* slot = person->object().GetBehaviour<FollowMoveItem>()) eng::CurrentScene().Destroy(slot);
    person->OnKill();
  }
  // A crowd that has lost everybody keeps one empty row.
  if (front.empty() && crowd.rows.size() > 1) {
    crowd.rows.pop_back();
    crowd.cur = static_cast<int32_t>(crowd.rows.size()) - 1;
  }
  UpdateFollowIndex(crowd.rows, crowd.follow.Get());
}
