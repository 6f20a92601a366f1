/*
 * Turns a touched "People" object into a gain or a loss for the crowd of the rider's current
 * colour. A person of that colour goes on top of the stack; one of the other colour is killed
 * together with the person on top. The stack is then lined up again on its follow chain, while
 * Update hands the counts to the chains.
 */
#include "game/rider/player_multi.h"

#include <algorithm>
#include <string>

#include "game/rider/jump_board.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/log.h"

void PlayerMulti::Awake() {
  object().SetTag("Player");
  _rotateSkids = object().GetBehaviour<RotateSkids>();
  // The stacks start empty while the counts keep their content values, so a count can be larger
  // than its stack.
  bluePeople.clear();
  redPeople.clear();
}

void PlayerMulti::Describe(eng::FieldVisitor& v) {
  v("redCount", redCount);
  v("blueCount", blueCount);
  v("followBlue", followBlue);
  v("followRed", followRed);
}

void PlayerMulti::Update() {
  if (auto* chain = followBlue.Get()) chain->count = blueCount + 1;
  if (auto* chain = followRed.Get()) chain->count = redCount + 1;
}

void PlayerMulti::OnTriggerEnter(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (!o.CompareTag("People")) return;
  PeopleItem* person = o.GetBehaviour<PeopleItem>();
  if (!person || person->IsPick()) return;
  person->PickUp();
  RotateSkids* rider = _rotateSkids.Get();
  if (!rider) return;
  ColorState state = rider->GetCurState();
  // In a state that is neither blue nor red the person is picked up but joins no crowd.
  if (state == ColorState::Blue) Meet(person, state, followBlue.Get(), bluePeople, blueCount);
  else if (state == ColorState::Red) Meet(person, state, followRed.Get(), redPeople, redCount);
}

void PlayerMulti::Meet(PeopleItem* person, ColorState riderState, FollowMovement* chain, PeopleStack& stack,
                       int32_t& count) {
  if (chain) person->FollowTarget(chain->GetFollowPointByIndex(0));
  if (person->curColorState == riderState) {
    eng::Ref<PeopleItem> ref(person);
    if (std::find(stack.begin(), stack.end(), ref) == stack.end()) stack.push_back(ref);
    count += 1;
  } else {
    person->OnKill();
    // With an empty stack the newcomer is the only loss and the count stays as it is.
    if (!stack.empty()) {
      // A copy, because pop_back destroys the element that a reference would point to.
      eng::Ref<PeopleItem> top = stack.back();
      stack.pop_back();
      if (PeopleItem* front = top.Get()) front->OnKill();
      // The crowd never counts below one.
      if (count >= 2) count -= 1;
    }
  }
  UpadtePeopleFollow(chain, stack);
}

void PlayerMulti::UpadtePeopleFollow(FollowMovement* followMovements, PeopleStack& peopleItems) {
  int i = 0;
  // Runs from the top down: a stack of A, B, C puts C at point 0, B at 1 and A at 2. A person that
  // has gone still uses up its index.
  for (auto it = peopleItems.rbegin(); it != peopleItems.rend(); ++it, ++i) {
    eng::Log::Info("AAA");
    PeopleItem* p = it->Get();
    if (p && followMovements) p->FollowTarget(followMovements->GetFollowPointByIndex(i));
  }
  std::string chainName = followMovements ? followMovements->object().name() : std::string();
  eng::Log::Info(chainName + "-->:" + std::to_string(peopleItems.size()));
}

void PlayerMulti::OnCollisionEnter(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (o.CompareTag("Jump") && o.GetBehaviour<JumpBoard>()) eng::Log::Info("AAA");
}
