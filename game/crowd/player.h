// The crowd roster on the rider: applies the contact rule (same colour joins,
// other colour costs the front person), keeps each crowd as rows bound to its
// formation's points, and at the finish hands every person to the battle.
//
// A crowd is a list of rows; rows are appended at the end and the last row is
// the front row, nearest the rider. The front person is the first of the
// front row. curRedQueue / curBlueQueue remember the front row by its index in
// the crowd's list (-1 before the first lookup).
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"
#include "game/flow/color_types.h"
#include "platform/physics/physics.h"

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

  // ---- The contact rule (player.cpp)
  void ShowTextEffect(int num, ColorType colorType);
  PeopleItem* GetQueueTopPeople(ColorType colorType);

  // ---- Rows (player_rows.cpp)
  void AddRedPeople(PeopleItem* peopleItem);
  void AddBluePeople(PeopleItem* peopleItem);
  void RemoveRedPeople();
  void RemoveBluePeople();
  // The last row, after appending an empty one when the list has none.
  static Row& GetTopQueue(Rows& litQueue);
  // The front row of a crowd; null for a colour that is neither.
  Row* GetTopQueue(ColorType colorType);
  static Row& CreateTopQueue(Rows& listQueue);
  static void RemoveTopQueue(Rows& listQueue);
  // True when the row holds more than maxSize people.
  static bool IsFill(const Row& p, int maxSize);
  // Binds the front row to point 0, the row before it to point 1, and so on
  // (in constant time: see player_rows.cpp).
  static void UpdateFollowIndex(Rows& listQueue, FollowMovement* followMovement);

  // ---- The finish (player_finish.cpp)
  void ReleaseTroop(std::function<void()> finshDo);
  // Hands every person to the battle, blue crowd first, then starts the attack.
  void HandOverToBattle();

  // ---- Flat lists (player_flat_list.cpp); nothing in the game calls these.
  void AddPeople(PeopleItem* p, ColorType colorType);
  void Remove(PeopleItem* p, ColorType colorType);
  PeopleItem* GetLastOne(ColorType colorType);
  void UpadtePeopleFollow(FollowMovement* followMovements, std::vector<eng::Ref<PeopleItem>>& peopleItems);
  void UpdateFollowCount() {}

 private:
  // The fields of one crowd, so the red and blue operations share one body.
  struct Crowd {
    Rows& rows;
    int32_t& cur;
    int32_t& maxSize;
    eng::Ref<FollowMovement>& follow;
    float offsetX;
  };
  Crowd RedCrowd();
  Crowd BlueCrowd();
  void AddToCrowd(Crowd crowd, PeopleItem* peopleItem);
  void RemoveFromCrowd(Crowd crowd);
  void JoinCrowd(PeopleItem* p, ColorType k);
  void LoseToCrowd(PeopleItem* p, ColorType k);
  void ReleaseFormation(FollowMovement* formation, ColorType colorType, const std::function<void()>& finshDo);
  void HandOverCrowd(Rows& rows, int32_t& cur, ColorType colorType);
  static void KeepPoint(PeopleItem* person);
};
