// The node trail: the head object records its position every physics step
// into a chain of links, and each object in `cubes` is drawn toward the
// position its link reports, a fixed delay behind the one before it.
#pragma once

#include <memory>
#include <vector>

#include "game/track/point_node.h"
#include "platform/core/scene.h"

class FollowPoint : public eng::BehaviourOf<FollowPoint> {
 public:
  eng::Vec3 point{0, 0, 0};

  void LateUpdate() override;
  void SetPointNode(std::shared_ptr<PointNode> pointNode) { _pointNode = std::move(pointNode); }
  PointNode* GetPointNode() const { return _pointNode.get(); }

 private:
  std::shared_ptr<PointNode> _pointNode;
};

class PeopleSet : public eng::BehaviourOf<PeopleSet> {
 public:
  std::vector<eng::ObjectRef> cubes;
  std::vector<std::shared_ptr<PointNode>> pointNodes;
  std::shared_ptr<PointNode> head;
  std::shared_ptr<PointNode> p;

  void Awake() override;
  void FixedUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  std::shared_ptr<PointNode> AppendNode();
};
