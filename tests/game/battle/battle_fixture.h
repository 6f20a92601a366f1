// The end of a level as the battle sees it: a blue and a red boss, each with
// its attack ring and gathering marker, and people to put on their stacks.
#pragma once

#include <vector>

#include "game/battle/attack_area.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/people_item.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"

struct BattleRig {
  eng::Scene& scene;
  PeopleManager* battle = PeopleManager::Instance();

  explicit BattleRig(eng::Scene& s) : scene(s) {}

  // Registers itself with the battle at creation, as the level's bosses do.
  Boss* MakeBoss(ColorState colour, int hp, const eng::Vec3& at = {0, 0, 80}) {
    eng::SceneObject* o = scene.CreateTemplate(colour == ColorState::Red ? "RedBoss" : "BlueBoss");
    o->SetPosition(at);
    o->AddBehaviour<eng::Animator>();
    eng::SceneObject* marker = scene.CreateTemplate("StartPos", o);
    marker->SetPosition(at - eng::Vec3{0, 0, 8});
    o->AddBehaviour<AttackArea>()->StartPos = marker;
    auto* boss = o->AddBehaviour<Boss>();
    boss->curColorState = colour;
    boss->hp = hp;
    scene.AddToScene(o);
    return boss;
  }

  PeopleItem* MakePerson(ColorState colour, const eng::Vec3& at = {0, 0, 60}) {
    eng::SceneObject* o = scene.CreateTemplate("Person");
    o->SetPosition(at);
    o->AddBehaviour<eng::Animator>();
    auto* person = o->AddBehaviour<PeopleItem>();
    person->curColorState = colour;
    scene.AddToScene(o);
    return person;
  }

  // n people handed over for one colour; the last one ends on top.
  std::vector<PeopleItem*> HandOver(ColorType colour, int n) {
    std::vector<PeopleItem*> people;
    for (int i = 0; i < n; ++i) {
      people.push_back(MakePerson(colour == ColorType::Red ? ColorState::Red : ColorState::Blue));
      battle->AddPeople(people.back(), colour);
    }
    return people;
  }
};
