#include "game/crowd/crowd_count_label.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/people.h"
#include "game/crowd/player.h"
#include "game/rider/camera_follow.h"
#include "platform/core/float_math.h"
#include "platform/core/time.h"
#include "platform/render/render.h"

namespace {
// While the chase camera closes in on a board jump everything in the world
// grows on the screen; the badge shrinks by as much, so it keeps the size
// it has in the ride and the close-up stays the rider's.
float RideSizeScale(const eng::Vec3& at) {
  const eng::Camera* camera = eng::Camera::main();
  const CameraFollow* chase = camera ? camera->object().GetBehaviour<CameraFollow>() : nullptr;
  return chase ? chase->RideSizeScale(at) : 1.f;
}
}  // namespace

void CrowdCountLabel::Describe(eng::FieldVisitor& v) {
  v("colorType", colorType);
  v("height", height);
  v("gap", gap);
  v("battleGap", battleGap);
  v("battleHeight", battleHeight);
  v("battleScale", battleScale);
  v("wonHeight", wonHeight);
}

void CrowdCountLabel::Start() {
  // Only this child is switched on and off, so the label's own object stays active and goes on
  // counting.
  _badge = object().childCount() > 0 ? object().GetChild(0) : nullptr;
  if (_badge) _number = _badge->GetBehaviourInChildren<eng::Text>(true);
  Show(0);
}

CrowdCountLabel::Gathered CrowdCountLabel::Gather() const {
  PeopleManager* battle = PeopleManager::Instance();
  Gathered g;
  const Boss* boss = colorType == ColorType::Red ? battle->redBoss.Get() : battle->blueBoss.Get();
  if (boss) {
    // Toward the fight camera, level: bosses turn to the people they hit, so
    // their own facing would swing the badge about.
    const AttackPoint* point = battle->attackPoint.Get();
    const eng::SceneObject* aim = point ? point->GetCameraTran() : nullptr;
    eng::Vec3 toward = aim ? aim->position() - boss->object().position() : boss->object().forward();
    g.ahead = eng::Normalized(eng::Horizontal(toward));
    g.bossFell = boss->IsDie();
  }
  eng::Vec3 sum{0, 0, 0};
  // Starting values beyond any expected position, so the first person added replaces all three.
  float lo = 1e9f, hi = -1e9f, farthest = -1e9f;
  auto add = [&](const eng::SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    eng::Vec3 p = o.position();
    sum += p;
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    farthest = std::max(farthest, glm::dot(p, g.ahead));
    ++g.count;
  };
  if (const Player* player = battle->player.Get()) {
    const Player::Rows& rows = colorType == ColorType::Red ? player->redListQueue : player->blueListQueue;
    for (const Player::Row& row : rows)
      for (const eng::Ref<PeopleItem>& p : row)
        if (const PeopleItem* person = p.Get()) add(person->object());
  }
  // Handed to the battle: the people still standing in front of their boss.
  g.atBattle = g.count == 0;
  if (g.atBattle) {
    const PeopleManager::PeopleStack& stack = colorType == ColorType::Red ? battle->redPeoples : battle->bluePeoples;
    for (const eng::Ref<People>& p : stack)
      if (const People* person = p.Get()) add(person->object());
  }
  if (g.count > 0) {
    g.middle = sum / static_cast<float>(g.count);
    // The larger of the two side distances: people at x 0, 1 and 5 have their middle at 2 and a
    // spread of 3.
    g.spread = std::max(g.middle.x - lo, hi - g.middle.x);
    g.front = farthest - glm::dot(g.middle, g.ahead);
  }
  return g;
}

void CrowdCountLabel::Show(int count) {
  if (count == _shown) return;
  _shown = count;
  if (eng::SceneObject* badge = _badge.Get()) badge->SetActive(count > 0);
  // Short numbers fit the string's own buffer: no allocation while counting.
  if (eng::Text* t = _number.Get(); t && count > 0) t->text = std::to_string(count);
}

eng::Vec3 CrowdCountLabel::OffsetFor(const Gathered& g, float& scale) const {
  scale = g.atBattle ? battleScale : 1.f;
  // Red goes to the negative x side and blue to the positive, clear of the outermost person:
  // spread 3 and gap 1 put red's badge at -4.
  if (!g.atBattle) return {(colorType == ColorType::Red ? -1.f : 1.f) * (g.spread + gap), height, 0};
  if (g.bossFell) return {0, wonHeight, 0};
  return g.ahead * (g.front + battleGap) + eng::Vec3{0, battleHeight, 0};
}

void CrowdCountLabel::LateUpdate() {
  Gathered g = Gather();
  if (g.count > 0) {
    float scale = 1;
    eng::Vec3 offset = OffsetFor(g, scale);
    if (_shown > 0) {  // glides on from where it stands; a badge that appears starts in place
      float t = 1.f - eng::Exp(-SETTLE_RATE * eng::Time::deltaTime());
      offset = _offset + (offset - _offset) * t;
      scale = _scale + (scale - _scale) * t;
    }
    _offset = offset;
    _scale = scale;
    const float shown = scale * RideSizeScale(g.middle + offset);
    object().SetPosition(g.middle + offset);
    object().SetLocalScale({shown, shown, shown});
  }
  Show(g.count);
}
