/*
 * Delays positions by a fixed number of additions and passes them down a chain of links.
 */
#include "game/track/point_node.h"

#include "game/track/trail_delay.h"

void PointNode::Fill(const eng::Vec3& pos) {
  maxCount = TrailDelaySteps(delayTime);
  _points.Reserve(static_cast<size_t>(maxCount) + 2);
  for (int i = 0; i < maxCount; ++i) _points.Push(pos);
}

void PointNode::AddPoint(const eng::Vec3& pos) {
  _points.Push(pos);
  UpdatePoint();
}

void PointNode::AutoRelease() {
  // The newest entry is not counted: with maxCount 5, six stay and the front is five additions
  // old.
  if (static_cast<int>(_points.Count()) - 1 > maxCount) _points.Pop();
}

void PointNode::UpdatePoint() {
  AutoRelease();
  // The next link gets what this one reported before this update.
  if (nextNode) nextNode->AddPoint(curPos);
  curPos = GetLastPoint();
}
