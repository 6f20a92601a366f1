// The finish: both formations leave the rider for the bosses' gathering
// markers, and once both have arrived every person goes to the battle.
#include "game/crowd/player.h"

#include "game/battle/people_manager.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"

namespace {
constexpr float RELEASE_SECONDS = 2.f;
constexpr int FORMATIONS = 2;
}  // namespace

void Player::ReleaseTroop(std::function<void()> finshDo) {
  _isReleaseTroop = 0;
  ReleaseFormation(followBlue.Get(), ColorType::Blue, finshDo);
  ReleaseFormation(followRed.Get(), ColorType::Red, finshDo);
}

void Player::ReleaseFormation(FollowMovement* formation, ColorType colorType, const std::function<void()>& finshDo) {
  if (!formation) return;
  eng::SceneObject& anchor = formation->object();
  // Detached, the anchor no longer moves with the rider; its points and people trail after it.
  anchor.SetParent(object().parent(), true);
  eng::Vec3 to = PeopleManager::Instance()->GetStartPos(colorType);
  eng::Ref<Player> self(this);
  eng::Tweens::Move(&anchor, to, RELEASE_SECONDS)
      .SetEase(eng::Ease::Linear)
      .OnComplete([self, finshDo] {
        Player* p = self.Get();
        if (!p) return;
        p->_isReleaseTroop += 1;
        if (p->_isReleaseTroop >= FORMATIONS && finshDo) finshDo();
      });
}

void Player::HandOverToBattle() {
  HandOverCrowd(blueListQueue, curBlueQueue, ColorType::Blue);
  HandOverCrowd(redListQueue, curRedQueue, ColorType::Red);
  eng::Log::Info("激活次数");
  PeopleManager::Instance()->AttackBoss();
}

// Out of the rows, the person keeps following the point its row stood on
// until the battle sends it off; rows opened later must not move it.
void Player::KeepPoint(PeopleItem* person) {
  person->target.Pin();
  if (FollowMoveItem* slot = person->object().GetBehaviour<FollowMoveItem>()) slot->followTran.Pin();
}

// Front row first, each row in the order its members joined, so the last
// person of the rearmost row ends on top of the battle's stack.
void Player::HandOverCrowd(Rows& rows, int32_t& cur, ColorType colorType) {
  PeopleManager* battle = PeopleManager::Instance();
  while (!rows.empty()) {
    cur = static_cast<int32_t>(rows.size()) - 1;
    Row& row = rows.back();
    while (!row.empty()) {
      if (PeopleItem* person = row.front().Get()) {
        KeepPoint(person);
        battle->AddPeople(person, colorType);
      }
      row.pop_front();
    }
    rows.pop_back();
  }
}
