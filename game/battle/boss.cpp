#include "game/battle/boss.h"

#include "game/battle/people_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace {

constexpr float FLASH_SECONDS = 0.2f;
constexpr float TURN_RATE = 4.f;
constexpr float SHRINK_RATE = 5.f;
// A beaten boss still stands at this share of its full size.
constexpr float MIN_SCALE = 0.3f;
const char* EMISSION = "_EMISSION";

int PunchingId() {
  static const int id = eng::Animator::StringToHash("Punching");
  return id;
}

int DieId() {
  static const int id = eng::Animator::StringToHash("Die");
  return id;
}

// Each hit makes the boss flinch (its controller may play it over the punch).
int HitId() {
  static const int id = eng::Animator::StringToHash("Hit");
  return id;
}

}  // namespace

void Boss::Describe(eng::FieldVisitor& v) {
  People::Describe(v);
  v("hpUi", hpUi);
  v("hp", hp);
}

void Boss::Awake() {
  People::Awake();
  // Inactive included: a freshly cloned tree wakes its root before its children.
  _animator = object().GetBehaviourInChildren<eng::Animator>(true);
  isHit = false;
  _isDie = false;
  curHp = hp;
  PeopleManager* battle = PeopleManager::Instance();
  if (curColorState == ColorState::Red) battle->SetBoss(this, ColorType::Red);
  else if (curColorState == ColorState::Blue) battle->SetBoss(this, ColorType::Blue);
}

void Boss::Update() {
  eng::SceneObject& self = object();
  const float dt = eng::Time::deltaTime();
  eng::SceneObject* t = target.Get();
  if (_isAttack && t) {
    const eng::Vec3 f = self.forward();
    // Not normalised: a far target swings the boss round faster than a near one.
    const eng::Vec3 v = eng::Horizontal(t->position() - self.position());
    self.SetForward(f + (v - f) * eng::Clamp(dt * TURN_RATE, 0, 1));
  }
  if (isHit) {
    const eng::Vec3 s = self.localScale();
    self.SetLocalScale(s + (targetScale - s) * eng::Clamp(dt * SHRINK_RATE, 0, 1));
  }
}

void Boss::SubHp() {
  if (_isDie) return;
  isHit = true;
  --curHp;
  const float share = static_cast<float>(curHp) / static_cast<float>(hp);
  // Absolute, not relative to the authored size: every boss ends the same size.
  targetScale = eng::Vec3{MIN_SCALE + (1 - MIN_SCALE) * share};
  LightOne();
  if (eng::Animator* a = _animator.Get(); a && curHp > 0) a->SetTrigger(HitId());
  if (HpUI* bar = hpUi.Get()) bar->convertDo()(share);
  if (curHp <= 0) bossDie();
}

void Boss::Attack(eng::SceneObject* t) {
  _isAttack = true;
  target = t;
  bossAttack();
}

void Boss::HitEffect() { LightOne(); }

void Boss::Die() { bossDie(); }

void Boss::bossAttack() {
  eng::Animator* a = _animator.Get();
  if (_isDie || !a) return;
  if (!a->GetBool(PunchingId())) a->SetBool(PunchingId(), true);
}

void Boss::bossIdle() {
  eng::Animator* a = _animator.Get();
  if (_isDie || !a) return;
  a->SetBool(PunchingId(), false);
}

void Boss::bossDie() {
  if (_isDie) return;
  _isDie = true;
  if (eng::Animator* a = _animator.Get()) a->SetTrigger(DieId());
}

// Each flash switches the keyword off at its own end, even if a later flash
// is still running; hits come 0.5 s apart, so in a fight they never overlap.
eng::RoutineId Boss::LightOne() {
  return eng::Routines().StartRoutine(this, [this, lit = false]() mutable {
    eng::MaterialPtr m = GetCurMaterial();
    if (!lit) {
      lit = true;
      if (m) m->EnableKeyword(EMISSION);
      return eng::Wait::Seconds(FLASH_SECONDS);
    }
    if (m) m->DisableKeyword(EMISSION);
    return eng::Wait::Done();
  });
}
