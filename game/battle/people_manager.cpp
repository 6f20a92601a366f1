/*
 * Keeps the bosses, the player and the two colour stacks that the fights at the end of a level
 * work on. Registration calls fill them, and clearing for the next level stops the fights before
 * it empties what they use.
 */
#include "game/battle/people_manager.h"

#include "game/battle/boss.h"
#include "game/crowd/people.h"
#include "game/crowd/player.h"
#include "game/battle/attack_point.h"

void PeopleManager::Describe(eng::FieldVisitor& v) {
  v("dieEffect", dieEffect);
  v("UpEffect", UpEffect);
}

void PeopleManager::SetCamera(eng::Camera* camera) { mainCamera = camera; }

void PeopleManager::SetBoss(Boss* boss, ColorType colorType) {
  if (colorType == ColorType::Red) redBoss = boss;
  else if (colorType == ColorType::Blue) blueBoss = boss;
}

void PeopleManager::SetPlayer(Player* p) { player = p; }

// Null for other colours, so adding or removing a person of such a colour does nothing.
PeopleManager::PeopleStack* PeopleManager::StackFor(ColorType colorType) {
  if (colorType == ColorType::Red) return &redPeoples;
  if (colorType == ColorType::Blue) return &bluePeoples;
  return nullptr;
}

void PeopleManager::AddPeople(People* people, ColorType colorType) {
  if (PeopleStack* s = StackFor(colorType)) s->push_back(eng::Ref<People>(people));
}

void PeopleManager::RemoveTopPeople(ColorType colorType) {
  PeopleStack* s = StackFor(colorType);
  if (s && !s->empty()) s->pop_back();
}

void PeopleManager::RemoveAll() {
  // Must come first: a running fight would take an emptied stack under a standing boss for a lost
  // round.
  StopFights();
  bluePeoples.clear();
  redPeoples.clear();
  redBoss = nullptr;
  blueBoss = nullptr;
}
