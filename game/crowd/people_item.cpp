#include "game/crowd/people_item.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/road_people.h"
#include "game/presentation/effect_item.h"
#include "game/presentation/level_effect.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace {

const char* TAG_PEOPLE = "People";
// Below this a follower counts as standing on its goal (no jitter in place).
constexpr float FOLLOW_STOP_DISTANCE = 0.01f;
// A waypoint this close counts as reached.
constexpr float ARRIVE_DISTANCE = 1.0f;
constexpr float FOLLOW_TURN_RATE = 20.f;
// Each person's pace differs from the clips' by up to this share either way.
constexpr float PACE_SPREAD = 0.08f;
const eng::Vec3 DIE_EFFECT_LIFT{0, 0.02f, 0};
const eng::Vec3 PROBE_LIFT{0, 0.2f, 0};

}  // namespace

void PeopleItem::Describe(eng::FieldVisitor& v) {
  People::Describe(v);
  v("_isDie", _isDie);
  v("_curStatus", _curStatus);
}

void PeopleItem::Awake() {
  People::Awake();
  // Inactive included: a freshly cloned tree wakes its root before its children.
  _animator = object().GetBehaviourInChildren<eng::Animator>(true);
  object().SetTag(TAG_PEOPLE);
  _isPick = false;
}

// Standing on the road until picked up (see RoadPeople).
void PeopleItem::OnEnable() {
  if (!_isPick) RoadPeople::Get(object().scene().engine()).Add(this);
}

void PeopleItem::OnDisable() {
  if (RoadPeople* road = RoadPeople::Find(object().scene().engine())) road->Remove(this);
}

void PeopleItem::Start() {
  walkID = eng::Animator::StringToHash("IsWalk");
  dieID = eng::Animator::StringToHash("Die");
  attackID = eng::Animator::StringToHash("IsAttack");
  object().SetLocalScale(eng::Vec3{0.5f});
  VaryStep();
  pIdle();
  _isDie = false;
}

// People who start a clip in the same frame (a row picked up together, a
// troop standing on the road) must not move as one: each takes its own place
// in the cycle and a pace a little off the clips'. Both follow from where it
// first stood and the run's seed, so a run looks the same every time, and
// they take no draw from the game's random sequence.
void PeopleItem::VaryStep() {
  eng::Animator* a = _animator.Get();
  if (!a) return;
  const eng::Vec3 p = object().position();
  uint32_t x = 0, z = 0;
  std::memcpy(&x, &p.x, sizeof x);
  std::memcpy(&z, &p.z, sizeof z);
  const uint64_t key = (static_cast<uint64_t>(x) << 32) | z;
  a->cycleOffset = eng::Random::Stable(key);
  a->speed = 1 + PACE_SPREAD * (2 * eng::Random::Stable(~key) - 1);
}

void PeopleItem::Update() {
  if (_curStatus == PeopleStatus::Idle || _isDie || !_isMove) return;
  if (_curStatus == PeopleStatus::Attack) MoveToAttack();
  else if (_curStatus == PeopleStatus::Follow) FllowMove();
}

// ---- Poses -------------------------------------------------------------------------

void PeopleItem::pIdle() {
  if (eng::Animator* a = _animator.Get()) {
    a->SetBool(walkID, false);
    a->SetBool(attackID, false);
  }
}

void PeopleItem::pMove() {
  if (eng::Animator* a = _animator.Get()) {
    a->SetBool(attackID, false);
    a->SetBool(walkID, true);
  }
}

void PeopleItem::pAttack() {
  if (eng::Animator* a = _animator.Get()) {
    a->SetBool(walkID, false);
    a->SetBool(attackID, true);
  }
}

void PeopleItem::pDie() {
  if (eng::Animator* a = _animator.Get()) a->SetTrigger(dieID);
}

void PeopleItem::ExecuteOrderAnimator(int index) {
  if (_isDie || !_isPick) return;
  if (index == 1) pAttack();
  else if (index == 0) pDie();
}

// ---- Joining a crowd -------------------------------------------------------------

void PeopleItem::PickUp() {
  if (_isPick) return;
  _isPick = true;
  if (RoadPeople* road = RoadPeople::Find(object().scene().engine())) road->Remove(this);
}

void PeopleItem::FollowTarget(const FollowTargetRef& t, float x) {
  target = t;
  // The person keeps its own height above the point it follows.
  if (eng::SceneObject* point = t.Get()) offsetY = object().position().y - point->position().y;
  offsetX = x;
  _isMove = true;
  pMove();
  _curStatus = PeopleStatus::Follow;
}

void PeopleItem::FollowTarget(const FollowTargetRef& t) { FollowTarget(t, 0); }

void PeopleItem::FllowMove() {
  eng::SceneObject* t = target.Get();
  if (!t) return;
  eng::SceneObject& self = object();
  if (_rest.target == t->id() && _rest.targetPlacement == t->placementSerial() &&
      _rest.selfPlacement == self.placementSerial() && _rest.offsetX == offsetX && _rest.offsetY == offsetY)
    return;
  const eng::Vec3 pos = self.position();
  const eng::Vec3 at = t->position();
  const eng::Vec3 goal = at + eng::Vec3{offsetX, 0, 0};
  _targetToThisDir = goal - pos;
  mDir = eng::Horizontal(_targetToThisDir);
  _disY = at.y + offsetY - pos.y;
  if (std::sqrt(mDir.x * mDir.x + mDir.z * mDir.z) < FOLLOW_STOP_DISTANCE) {
    _rest.target = t->id();
    _rest.targetPlacement = t->placementSerial();
    _rest.selfPlacement = self.placementSerial();
    _rest.offsetX = offsetX;
    _rest.offsetY = offsetY;
    return;
  }
  const float dt = eng::Time::deltaTime();
  const eng::Vec3 f = self.forward();
  self.SetForward(f + (mDir - f) * eng::Clamp01(dt * FOLLOW_TURN_RATE));
  // mDir is the whole gap, not a direction: far-behind people run to catch
  // up. A slow frame closes at most the whole gap, never more: past it the
  // person would overshoot further each frame and never settle.
  const bool wholeGap = dt * speed >= 1;
  self.SetPosition(wholeGap ? pos + mDir : pos + mDir * dt * speed);
}

// ---- Walking to the boss ----------------------------------------------------------

void PeopleItem::AttackBoss(const eng::Vec3& pos1, const eng::Vec3& pVector3, Boss* boss) {
  AddMoveToTartget(pos1);
  AddMoveToTartget(pVector3);
  _isMove = true;
  pMove();
  attakPos = _queuePos.front();
  _queuePos.pop_front();
  _curStatus = PeopleStatus::Attack;
  target = boss ? &boss->object() : nullptr;
}

void PeopleItem::AddMoveToTartget(const eng::Vec3& pos) { _queuePos.push_back(pos); }

void PeopleItem::MoveToAttack() {
  count = static_cast<int32_t>(_queuePos.size());
  eng::SceneObject& self = object();
  const eng::Vec3 pos = self.position();
  const eng::Vec3 d = eng::Horizontal(attakPos - pos);
  const float gap = eng::Magnitude(d);
  if (gap <= ARRIVE_DISTANCE) ArriveTarget();
  // The arrival frame still steps toward the waypoint just reached.
  mDir = eng::Normalized(d);
  self.SetForward(mDir);
  // A step never passes the waypoint: with a slow frame (20 units a second
  // makes 3 units at 0.15 s) a person would leap across the arrival circle
  // from side to side and never arrive.
  const float dt = eng::Time::deltaTime();
  const bool pastIt = dt * speed > gap;
  self.SetPosition(pastIt ? pos + mDir * gap : pos + mDir * dt * speed);
}

void PeopleItem::ArriveTarget() {
  if (_curStatus != PeopleStatus::Attack) return;
  if (!_queuePos.empty()) {
    attakPos = _queuePos.front();
    _queuePos.pop_front();
    return;
  }
  if (eng::SceneObject* t = target.Get()) object().SetForward(eng::Horizontal(t->position() - object().position()));
  pIdle();
  _isMove = false;
  pAttack();
}

// ---- Death -------------------------------------------------------------------------

void PeopleItem::OnKill() {
  if (_isDie) return;
  _isDie = true;
  SpawnDieEffect();
  object().SetActive(false);
}

void PeopleItem::SpawnDieEffect() {
  eng::SceneObject* effectTemplate = PeopleManager::Instance()->dieEffect.Get();
  if (!effectTemplate) return;
  eng::SceneObject& self = object();
  // It plays in the level and goes once played (or with the level).
  eng::SceneObject* effect = PlayLevelEffect(*effectTemplate, self.position() + DIE_EFFECT_LIFT, eng::IDENTITY);
  if (EffectItem* item = effect->GetBehaviour<EffectItem>()) {
    if (eng::MaterialPtr body = GetCurMaterial()) item->SetStartColor(body->color);
  }
  effect->SetLocalScale(effect->localScale() * self.localScale().x);
}

// The call belongs to no owner: a person killed some other way in the
// meantime is switched off, and the call must still report it ("True--->").
void PeopleItem::DelayedKill(float time, std::function<void()> finshDo) {
  if (_isDie) return;
  eng::Routines().Delay(time, [self = eng::Ref<PeopleItem>(this), finshDo = std::move(finshDo)] {
    if (finshDo) finshDo();
    PeopleItem* person = self.Get();
    if (!person) return;  // gone with its level
    eng::Log::Info(std::string(person->_isDie ? "True" : "False") + "--->");
    person->OnKill();
  });
}

// ---- Unused by the game, kept for content scripts -----------------------------------

void PeopleItem::DoMoveTo(const eng::Vec3& pos, std::function<void()> finshDo, float duration) {
  eng::SceneObject& self = object();
  self.SetForward(eng::Horizontal(pos - self.position()));
  eng::Tweens::Move(&self, eng::Vec3{pos.x, self.position().y, pos.z}, duration)
      .OnComplete([finshDo = std::move(finshDo)] {
        if (finshDo) finshDo();
      });
}

float PeopleItem::MoveXStop(float x) {
  eng::Vec3 dir;
  if (x > 0 && isDetectionRight) dir = eng::RIGHT;
  else if (x < 0 && !isDetectionRight) dir = -eng::RIGHT;
  else return x;
  if (!eng::Physics::Raycast(object().position() + PROBE_LIFT, dir, _hit, hitDistance)) return x;
  eng::SceneObject* hitObject = _hit.object();
  if (hitObject == &object()) {
    eng::Log::Info("AAA");
  } else if (hitObject) {
    eng::Log::Info("BB");
    return 0;
  }
  return x;
}
