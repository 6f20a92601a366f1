// The flat per-colour lists and counts. They stand apart from the rows:
// nothing in the game calls these, and the contact and finish handling never
// touch the lists.
#include <algorithm>

#include "game/crowd/player.h"

void Player::AddPeople(PeopleItem* p, ColorType colorType) {
  if (colorType == ColorType::Red) {
    redPeople.push_back(p);
    redCount += 1;
  } else if (colorType == ColorType::Blue) {
    bluePeople.push_back(p);
    blueCount += 1;
  }
}

// The count follows the list: a person that is not on it changes neither.
void Player::Remove(PeopleItem* p, ColorType colorType) {
  auto drop = [p](std::vector<eng::Ref<PeopleItem>>& list, int32_t& count) {
    auto it = std::find(list.begin(), list.end(), eng::Ref<PeopleItem>(p));
    if (it == list.end()) return;
    list.erase(it);
    count -= 1;
  };
  if (colorType == ColorType::Red) drop(redPeople, redCount);
  else if (colorType == ColorType::Blue) drop(bluePeople, blueCount);
}

PeopleItem* Player::GetLastOne(ColorType colorType) {
  const std::vector<eng::Ref<PeopleItem>>* list = nullptr;
  if (colorType == ColorType::Red) list = &redPeople;
  else if (colorType == ColorType::Blue) list = &bluePeople;
  if (!list || list->empty()) return nullptr;
  return list->back().Get();
}

void Player::UpadtePeopleFollow(FollowMovement* followMovements, std::vector<eng::Ref<PeopleItem>>& peopleItems) {
  if (!followMovements) return;
  int point = 0;
  for (auto it = peopleItems.rbegin(); it != peopleItems.rend(); ++it, ++point) {
    if (PeopleItem* person = it->Get()) person->FollowTarget(followMovements->GetFollowPointByIndex(point));
  }
}
