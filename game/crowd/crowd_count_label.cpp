#include "game/crowd/crowd_count_label.h"

#include <algorithm>
#include <string>

#include "game/battle/people_manager.h"
#include "game/crowd/people.h"
#include "game/crowd/player.h"

void CrowdCountLabel::Describe(eng::FieldVisitor& v) {
  v("colorType", colorType);
  v("height", height);
  v("gap", gap);
  v("battleHeight", battleHeight);
}

void CrowdCountLabel::Start() {
  _badge = object().childCount() > 0 ? object().GetChild(0) : nullptr;
  if (_badge) _number = _badge->GetBehaviourInChildren<eng::Text>(true);
  Show(0);
}

int CrowdCountLabel::Count(eng::Vec3& middle, float& spread, bool& atBattle) const {
  PeopleManager* battle = PeopleManager::Instance();
  int n = 0;
  eng::Vec3 sum{0, 0, 0};
  float lo = 1e9f, hi = -1e9f;
  auto add = [&](const eng::SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    eng::Vec3 p = o.position();
    sum += p;
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    ++n;
  };
  if (const Player* player = battle->player.Get()) {
    const Player::Rows& rows = colorType == ColorType::Red ? player->redListQueue : player->blueListQueue;
    for (const Player::Row& row : rows)
      for (const eng::Ref<PeopleItem>& p : row)
        if (const PeopleItem* person = p.Get()) add(person->object());
  }
  // Handed to the battle: the people still standing in front of their boss.
  atBattle = n == 0;
  if (atBattle) {
    const PeopleManager::PeopleStack& stack = colorType == ColorType::Red ? battle->redPeoples : battle->bluePeoples;
    for (const eng::Ref<People>& p : stack)
      if (const People* person = p.Get()) add(person->object());
  }
  if (n > 0) {
    middle = sum / static_cast<float>(n);
    spread = std::max(middle.x - lo, hi - middle.x);
  }
  return n;
}

void CrowdCountLabel::Show(int count) {
  if (count == _shown) return;
  _shown = count;
  if (eng::SceneObject* badge = _badge.Get()) badge->SetActive(count > 0);
  // Short numbers fit the string's own buffer: no allocation while counting.
  if (eng::Text* t = _number.Get(); t && count > 0) t->text = std::to_string(count);
}

void CrowdCountLabel::LateUpdate() {
  eng::Vec3 middle{0, 0, 0};
  float spread = 0;
  bool atBattle = false;
  int count = Count(middle, spread, atBattle);
  float side = colorType == ColorType::Red ? -1.f : 1.f;
  if (count > 0)
    object().SetPosition(middle + (atBattle ? eng::Vec3{0, battleHeight, 0} : eng::Vec3{side * (spread + gap), height, 0}));
  Show(count);
}
