// The battle coordinator: a scene manager that stays while levels come and go.
// Everything the fight at the end of a level needs registers here when it is
// created (the two bosses, the rider's crowd roster, the attack point, the
// chase camera); at the finish the roster hands over every person into a blue
// and a red stack. The battle itself (sending the crowds, the two fights and
// the outcome) lives in people_manager_battle.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/flow/color_types.h"
#include "game/flow/game_state.h"
#include "game/flow/mono_singleton.h"
#include "platform/render/render.h"
#include "platform/core/scheduler.h"

class Boss;
class Player;
class AttackPoint;
class People;
class AttackArea;

class PeopleManager : public MonoSingleton<PeopleManager> {
 public:
  // A stack: the back of the vector is the top (the person pushed last).
  using PeopleStack = std::vector<eng::Ref<People>>;

  eng::Ref<Boss> blueBoss;
  eng::Ref<Boss> redBoss;
  eng::Ref<Player> player;
  eng::Ref<AttackPoint> attackPoint;
  PeopleStack bluePeoples;
  PeopleStack redPeoples;
  eng::ObjectRef dieEffect;  // template cloned where a follower dies
  eng::ObjectRef UpEffect;   // template cloned by a jump board
  eng::Ref<eng::Camera> mainCamera;
  int32_t killNum = 0;

  // ---- Registrations
  void SetCamera(eng::Camera* camera);
  void SetBoss(Boss* boss, ColorType colorType);
  void SetPlayer(Player* p);
  void AddPeople(People* people, ColorType colorType);
  void RemoveTopPeople(ColorType colorType);
  // Empties both stacks in place, forgets both bosses and ends the fights
  // of the level that goes (they must not decide the next one); the roster,
  // the attack point, the camera and killNum stay.
  void RemoveAll();

  // ---- The battle
  void SetAttackPoint(AttackPoint* point);
  eng::Vec3 GetStartPos(ColorType colorType) const;
  void CameraMoveToAim(float duration);
  void PlayerToAttatckPoint();
  void AttackBoss();
  // Starts the two fights; the first outcome they reach decides the round,
  // and nothing they do later writes the round state again.
  void Attack();
  // One fight: every 0.5 s the boss takes a hit and the person at the top of
  // the stack dies, until the boss falls or the stack runs out; then
  // finsDo(boss fell). A fight whose boss is gone (its level was cleared)
  // ends without calling finsDo. The stack must outlive the fight (the fights
  // use the two stack fields).
  eng::RoutineId Fight(Boss* boss, PeopleStack& peopleItems, std::function<void(bool)> finsDo);

  void Describe(eng::FieldVisitor& v) override;

 private:
  PeopleStack* StackFor(ColorType colorType);
  // The attack ring on a boss's object; logs and gives null when there is none.
  static AttackArea* AreaOf(const Boss* boss, const char* side);
  void SendToBoss(Boss* boss, PeopleStack& peopleItems, const char* side);
  eng::RoutineId StartFight(Boss* boss, PeopleStack& peopleItems, void (PeopleManager::*done)(bool),
                            const char* side);
  void OnBlueFightEnd(bool bossFell);
  void OnRedFightEnd(bool bossFell);
  // Writes the round's outcome unless the round has been decided already.
  void Decide(StatrList outcome);
  void StopFights();
  static void SetIdle(PeopleStack& peopleItems);

  eng::RoutineId _blueFight;
  eng::RoutineId _redFight;
  bool _decided = false;  // this battle has written its outcome
};
