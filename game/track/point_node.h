// One link of a node trail: a delay line that reports the position it was
// handed maxCount additions ago, and hands its previous report on to the
// next link.
#pragma once

#include <cstdint>
#include <memory>

#include "game/track/ring_queue.h"
#include "platform/core/math.h"

class PointNode {
 public:
  eng::Vec3 curPos{0, 0, 0};
  std::shared_ptr<PointNode> nextNode;
  int32_t maxCount = 0;
  float delayTime = 0.1f;

  PointNode* NextNode() const { return nextNode.get(); }
  void SetNextNode(std::shared_ptr<PointNode> next) { nextNode = std::move(next); }
  const eng::Vec3& GetCurPos() const { return curPos; }

  // Sizes the delay from the current frame time and fills it with `pos`.
  void Fill(const eng::Vec3& pos);
  void AddPoint(const eng::Vec3& pos);
  void AutoRelease();
  eng::Vec3 GetLastPoint() const { return _points.Front(); }
  void UpdatePoint();
  size_t PointCount() const { return _points.Count(); }

 private:
  RingQueue<eng::Vec3> _points;
};
