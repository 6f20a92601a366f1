// The battle at the end of a level: the crowds are sent to their bosses, and
// when the rider reaches the attack point two fights, one per colour, decide
// the round.
#include <string>

#include "game/battle/attack_area.h"
#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/flow/game_state.h"
#include "game/rider/camera_follow.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"

namespace {
constexpr float AIM_GLIDE_SECONDS = 5.f;
constexpr float FIGHT_STEP_SECONDS = 0.5f;
// The number of fallen bosses that wins a round; killNum is compared with it after each won fight.
constexpr int BOSSES = 2;

void LogMissing(const char* what) { eng::Log::Warning(std::string("PeopleManager: ") + what); }
}  // namespace

void PeopleManager::SetAttackPoint(AttackPoint* point) {
  attackPoint = point;
  if (!point) return;
  eng::Ref<PeopleManager> self(this);
  // The callback holds a reference it checks on each call, so a point that outlives this manager
  // starts nothing.
  point->onTirggerDo = [self] {
    if (PeopleManager* pm = self.Get()) pm->Attack();
  };
}

AttackArea* PeopleManager::AreaOf(const Boss* boss, const char* side) {
  if (!boss) {
    LogMissing((std::string("no ") + side + " boss registered").c_str());
    return nullptr;
  }
  AttackArea* area = boss->object().GetBehaviour<AttackArea>();
  if (!area) LogMissing((std::string("the ") + side + " boss has no AttackArea").c_str());
  return area;
}

// An unknown colour gives the zero vector silently; a missing boss, ring or start gives the same
// vector and logs why.
eng::Vec3 PeopleManager::GetStartPos(ColorType colorType) const {
  const Boss* boss = nullptr;
  const char* side = nullptr;
  if (colorType == ColorType::Blue) {
    boss = blueBoss.Get();
    side = "blue";
  } else if (colorType == ColorType::Red) {
    boss = redBoss.Get();
    side = "red";
  } else {
    return eng::ZERO;
  }
  AttackArea* area = AreaOf(boss, side);
  if (!area) return eng::ZERO;
  eng::SceneObject* start = area->StartPos.Get();
  if (!start) {
    LogMissing((std::string("the ") + side + " attack ring has no StartPos").c_str());
    return eng::ZERO;
  }
  return start->position();
}

void PeopleManager::CameraMoveToAim(float duration) {
  eng::SceneObject* aim = attackPoint ? attackPoint->GetCameraTran() : nullptr;
  eng::Camera* camera = mainCamera.Get();
  if (!aim || !camera) {
    // With both missing, only the attack point is reported, because aim is tested first.
    LogMissing(aim ? "no main camera registered" : "no attack point with an aim camera registered");
    return;
  }
  eng::SceneObject& cam = camera->object();
  // The chase is switched off before the glide starts, so that it does not compete with the two
  // tweens for the camera.
  if (CameraFollow* chase = cam.GetBehaviour<CameraFollow>()) chase->isOpen = false;
  eng::Tweens::Move(&cam, aim->position(), duration);
  eng::Tweens::Rotate(&cam, aim->rotation(), duration);
}

void PeopleManager::PlayerToAttatckPoint() {
  CameraMoveToAim(AIM_GLIDE_SECONDS);
  RotateSkids* rider = player ? player->object().GetBehaviour<RotateSkids>() : nullptr;
  if (!rider) {
    LogMissing("no rider registered; steering stays on");
    return;
  }
  rider->IsPlayerControl = false;
}

// Only sends the people on their way. They stay in their stacks, which the fights then use up once
// the attack point triggers Attack.
void PeopleManager::AttackBoss() {
  PlayerToAttatckPoint();
  SendToBoss(blueBoss.Get(), bluePeoples, "blue");
  SendToBoss(redBoss.Get(), redPeoples, "red");
}

// Top of the stack first: it gets the first ring place and is the first its boss fights.
void PeopleManager::SendToBoss(Boss* boss, PeopleStack& peopleItems, const char* side) {
  // Tested before the boss is looked up, so a colour with no people logs no warning about a
  // missing boss or ring.
  if (peopleItems.empty()) return;
  AttackArea* area = AreaOf(boss, side);
  if (!area) return;
  eng::SceneObject* start = area->StartPos.Get();
  if (!start) {
    LogMissing((std::string("the ") + side + " attack ring has no StartPos").c_str());
    return;
  }
  for (auto it = peopleItems.rbegin(); it != peopleItems.rend(); ++it) {
    eng::Vec3 startPos = start->position();
    // Drawn for each entry before the person is checked, so an entry whose person is gone still
    // takes a ring place.
    eng::Vec3 ringPos = area->GetPoint();
    if (auto* person = dynamic_cast<PeopleItem*>(it->Get())) person->AttackBoss(startPos, ringPos, boss);
  }
}

void PeopleManager::Attack() {
  StopFights();  // a second start of the battle replaces the fights, never doubles them
  // The count and the decision are reset before either fight starts, so whatever a fight reports
  // belongs to this battle.
  killNum = 0;
  _decided = false;
  _blueFight = StartFight(blueBoss.Get(), bluePeoples, &PeopleManager::OnBlueFightEnd, "blue");
  _redFight = StartFight(redBoss.Get(), redPeoples, &PeopleManager::OnRedFightEnd, "red");
}

eng::RoutineId PeopleManager::StartFight(Boss* boss, PeopleStack& peopleItems, void (PeopleManager::*done)(bool),
                                         const char* side) {
  if (!boss) {
    LogMissing((std::string("no ") + side + " boss registered; that fight is skipped").c_str());
    return {};
  }
  eng::Ref<PeopleManager> self(this);
  return Fight(boss, peopleItems, [self, done](bool bossFell) {
    if (PeopleManager* pm = self.Get()) (pm->*done)(bossFell);
  });
}

void PeopleManager::StopFights() {
  // Without a current engine there is no scheduler to ask, and the stored ids are left as they
  // are.
  if (!eng::Engine::HasCurrent()) return;
  for (eng::RoutineId* fight : {&_blueFight, &_redFight}) {
    if (!fight->IsNull()) eng::Routines().StopRoutine(*fight);
    *fight = {};
  }
}

eng::RoutineId PeopleManager::Fight(Boss* boss, PeopleStack& peopleItems, std::function<void(bool)> finsDo) {
  struct FightState {
    eng::Ref<Boss> boss;
    PeopleStack* stack;
    std::function<void(bool)> finsDo;
    eng::Wait pause;       // one wait, reused for every pause of this fight
    bool resumed = false;  // false only in the first step
  };
  FightState state{boss, &peopleItems, std::move(finsDo), eng::Wait::Seconds(FIGHT_STEP_SECONDS)};
  // The routine calls this same lambda for every step, so it is mutable and owns its state:
  // resumed has to survive from one step to the next.
  return eng::Routines().StartRoutine(this, [state = std::move(state)]() mutable {
    PeopleStack& stack = *state.stack;
    Boss* b = state.boss.Get();
    // The boss went with its level: this fight has nobody left to decide for.
    if (!b) return eng::Wait::Done();
    // The stack is tested again because RemoveTopPeople can shorten it during a pause.
    if (state.resumed && !stack.empty()) {
      b->SubHp();
      // Copied before pop_back destroys the entry. The person is off the stack by the time OnKill
      // runs, so anything that reads the stack from there no longer counts them.
      eng::Ref<People> top = stack.back();
      stack.pop_back();
      if (auto* person = dynamic_cast<PeopleItem*>(top.Get())) person->OnKill();
    }
    state.resumed = true;
    // Read after the hit, so a boss felled by the last person counts as beaten although the stack
    // is empty too.
    const bool fell = b->IsDie();
    if (!fell && !stack.empty()) {
      // The next person may already be gone. The boss then gets a null target: it keeps punching
      // but does not turn.
      People* top = stack.back().Get();
      b->Attack(top ? &top->object() : nullptr);
      return state.pause;
    }
    if (state.finsDo) state.finsDo(fell);
    return eng::Wait::Done();
  });
}

void PeopleManager::SetIdle(PeopleStack& peopleItems) {
  for (auto it = peopleItems.rbegin(); it != peopleItems.rend(); ++it)
    if (auto* person = dynamic_cast<PeopleItem*>(it->Get())) person->pIdle();
}

// Both crowds running out would otherwise lose the round twice: two
// reactions, and a second lose page that can land on the next level.
void PeopleManager::Decide(StatrList outcome) {
  if (_decided) return;
  _decided = true;
  GameState::CurrentState = outcome;
}

// The first boss to fall raises killNum to 1 and writes no outcome; the second raises it to 2 and
// passes the round. A crowd that runs out decides the round at once, whatever the other fight
// does.
void PeopleManager::OnBlueFightEnd(bool bossFell) {
  if (!bossFell) {
    Decide(StatrList::Over);
    eng::Log::Info("主角死亡");
    return;
  }
  killNum += 1;
  // Whoever is left on the stack has survived the fight and is told to stand down.
  SetIdle(bluePeoples);
  if (killNum >= BOSSES) Decide(StatrList::Pass);
}

void PeopleManager::OnRedFightEnd(bool bossFell) {
  if (!bossFell) {
    eng::Log::Info("主角死亡");
    Decide(StatrList::Over);
    return;
  }
  killNum += 1;
  SetIdle(redPeoples);
  if (killNum >= BOSSES) Decide(StatrList::Pass);
  eng::Log::Info("Kill boss");
}
