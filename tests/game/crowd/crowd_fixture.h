// The rider with its crowd roster as the level content lays it out: the
// rider controller and the roster on the root, the two follow formations
// under it, a trigger and a kinematic body for contacts; the pop-up template
// beside it; and people to touch, beside the rider (under the level object
// when one is given, as in a level; at the scene root otherwise). Shared by
// the roster tests, the allocation test and the crowd benchmark (so no test
// framework here).
#pragma once

#include <string>

#include "game/battle/people_manager.h"
#include "game/crowd/follow_movement.h"
#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/presentation/text_effect.h"
#include "game/rider/rotate_skids.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"

// Pushes the rider down the road at a steady speed, standing in for the
// rider controller's own forward motion.
class TestRiderPush : public eng::BehaviourOf<TestRiderPush> {
 public:
  eng::Vec3 velocity{0, 0, 0};
  void Update() override { object().SetPosition(object().position() + velocity * eng::Time::deltaTime()); }
};

struct CrowdRig {
  eng::Scene& scene;
  PeopleManager* battle = nullptr;
  eng::SceneObject* rider = nullptr;
  RotateSkids* skids = nullptr;
  Player* player = nullptr;
  FollowMovement* followBlue = nullptr;
  FollowMovement* followRed = nullptr;
  TestRiderPush* push = nullptr;
  eng::SceneObject* textEffect = nullptr;

  explicit CrowdRig(eng::Scene& s, eng::SceneObject* level = nullptr) : scene(s) {
    battle = PeopleManager::Instance();
    textEffect = MakeTextEffectTemplate();
    eng::SceneObject* root = scene.CreateTemplate("Rider");
    skids = root->AddBehaviour<RotateSkids>();
    auto* body = root->AddBehaviour<eng::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* trigger = root->AddBehaviour<eng::BoxCollider>();
    trigger->isTrigger = true;
    push = root->AddBehaviour<TestRiderPush>();
    followBlue = MakeFormation(root, "FollowBlue");
    followRed = MakeFormation(root, "FollowRed");
    player = root->AddBehaviour<Player>();
    player->followBlue = followBlue;
    player->followRed = followRed;
    player->textEffect = textEffect;
    scene.AddToScene(root, level);
    rider = root;
  }

  // A person standing on the road, past its creation (its first frame comes with the next frame).
  PeopleItem* MakePerson(ColorState colour, const eng::Vec3& at, const std::string& name = "Person") {
    eng::SceneObject* o = scene.CreateTemplate(name);
    o->AddBehaviour<eng::Animator>();
    o->AddBehaviour<eng::CapsuleCollider>();
    auto* person = o->AddBehaviour<PeopleItem>();
    person->curColorState = colour;
    scene.AddToScene(o, rider->parent());
    o->SetPosition(at);
    return person;
  }

  // The engine's contact callback for the rider touching `person`.
  void Touch(PeopleItem* person) { player->OnTriggerEnter(*person->object().GetBehaviour<eng::Collider>()); }

  void SetRiderColour(ColorState colour) { skids->ChangeStatus(colour); }

  // n people of one colour put straight into that crowd's rows, each on its
  // formation's point 0 as a contact would place it, without the pop-ups,
  // sounds and coins of a contact.
  void Recruit(ColorState colour, int n) {
    const bool red = colour == ColorState::Red;
    FollowMovement* formation = red ? followRed : followBlue;
    for (int i = 0; i < n; ++i) {
      eng::Vec3 at = formation->GetFollowPointByIndex(0)->position();
      PeopleItem* p = MakePerson(colour, {at.x, 0, at.z});
      p->PickUp();
      if (red) player->AddRedPeople(p);
      else player->AddBluePeople(p);
    }
  }

 private:
  FollowMovement* MakeFormation(eng::SceneObject* root, const char* name) {
    eng::SceneObject* anchor = scene.CreateTemplate(name, root);
    anchor->SetLocalPosition({0, 0, -1});
    eng::SceneObject* point = scene.CreateTemplate("Point", anchor);
    auto* formation = anchor->AddBehaviour<FollowMovement>();
    formation->childObject = point;
    return formation;
  }

  // The pop-up: a riser child that floats up, with the label below it.
  eng::SceneObject* MakeTextEffectTemplate() {
    eng::SceneObject* popup = scene.CreateTemplate("TextEffect");
    eng::SceneObject* riser = scene.CreateTemplate("Riser", popup);
    scene.CreateTemplate("Label", riser)->AddBehaviour<eng::Text>();
    popup->AddBehaviour<TextEffect>();
    return popup;
  }
};
