// The crowd roster on the rider: applies the contact rule (same colour joins,
// other colour costs the front person), keeps each crowd as rows bound to its
// formation's points, and at the finish hands every person to the battle.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"
#include "game/flow/color_types.h"
#include "platform/physics.h"

class RotateSkids;

class Player : public eng::BehaviourOf<Player> {
 public:
  // A row: first in, first out.
  using Row = std::deque<eng::Ref<PeopleItem>>;
  using Rows = std::vector<Row>;

  int32_t redCount = 0;
  int32_t blueCount = 0;
  eng::Ref<FollowMovement> followBlue;
  std::vector<eng::Ref<PeopleItem>> bluePeople;
  Rows blueListQueue;
  int32_t curBlueQueueMaxSize = 4;
  int32_t curBlueQueue = -1;  // index into blueListQueue of the front row as last looked up; -1 none
  eng::Ref<FollowMovement> followRed;
  std::vector<eng::Ref<PeopleItem>> redPeople;
  Rows redListQueue;
  int32_t curRedQueueMaxSize = 4;
  int32_t curRedQueue = -1;
  eng::Ref<RotateSkids> _rotateSkids;
  eng::ObjectRef textEffect;
  float _redOffsetX = -0.25f;
  float _blueOffsetX = 0.25f;
  int32_t _isReleaseTroop = 0;
  bool _isArrive = false;

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Describe(eng::FieldVisitor& v) override;

  void ShowTextEffect(int num, ColorType colorType);
  PeopleItem* GetQueueTopPeople(ColorType colorType);
  void AddRedPeople(PeopleItem* peopleItem);
  void AddBluePeople(PeopleItem* peopleItem);
  void RemoveRedPeople();
  void RemoveBluePeople();
  void ReleaseTroop(std::function<void()> finshDo);
  void AddPeople(PeopleItem* p, ColorType colorType);
  void Remove(PeopleItem* p, ColorType colorType);
  PeopleItem* GetLastOne(ColorType colorType);
  void UpadtePeopleFollow(FollowMovement* followMovements, std::vector<eng::Ref<PeopleItem>>& peopleItems);
  void UpdateFollowCount() {}
};
