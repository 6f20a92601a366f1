/*
 * Trails a row of objects behind this one through a chain of PointNode links. PeopleSet builds the
 * chain in Awake and feeds its head each physics step, which passes points down the links.
 * FollowPoint then eases its object toward its link's report once a frame.
 */
#include "game/track/people_set.h"

#include "platform/core/time.h"

namespace {
constexpr float CATCH_UP_RATE = 20.f;
}  // namespace

void FollowPoint::LateUpdate() {
  if (!_pointNode) return;
  eng::Vec3 position = object().position();
  const eng::Vec3& target = _pointNode->GetCurPos();
  // A 0.02 s frame covers 0.4 of the gap; from 0.05 s up the clamp prevents overshooting.
  float t = eng::Clamp(eng::Time::deltaTime() * CATCH_UP_RATE, 0, 1);
  object().SetPosition(position + (target - position) * t);
  point = target;
}

void PeopleSet::Describe(eng::FieldVisitor& v) { v("cubes", cubes); }

void PeopleSet::Awake() {
  pointNodes.clear();
  p = nullptr;
  head = std::make_shared<PointNode>();
  head->Fill(object().position());
  pointNodes.push_back(head);
  for (const eng::ObjectRef& cube : cubes) {
    eng::SceneObject* follower = cube.Get();
    // An empty entry gets no link, so the followers after it close up.
    if (!follower) continue;
    FollowPoint* follow = follower->GetBehaviour<FollowPoint>();
    if (!follow) follow = follower->AddBehaviour<FollowPoint>();
    follow->SetPointNode(AppendNode());
  }
}

std::shared_ptr<PointNode> PeopleSet::AppendNode() {
  if (!p) p = head;
  auto node = std::make_shared<PointNode>();
  p->SetNextNode(node);
  // A link made before any point has come through starts at the zero vector.
  node->Fill(p->GetCurPos());
  p = node;
  pointNodes.push_back(node);
  return node;
}

void PeopleSet::FixedUpdate() { head->AddPoint(object().position()); }
