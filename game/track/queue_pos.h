// The queue trail: every object of the chain carries one. The head records
// its position each physics step; each successor takes the oldest position
// its predecessor handed on and passes its own previous one further down.
// The head can be dragged with the pointer.
#pragma once

#include <cstdint>

#include "game/track/ring_queue.h"
#include "platform/core/scene.h"

class QueuePos : public eng::BehaviourOf<QueuePos> {
 public:
  eng::Vec3 nextPos{0, 0, 0};
  eng::Vec3 curPos{0, 0, 0};
  eng::Ref<QueuePos> headQueue;
  eng::Ref<QueuePos> nextQueue;
  int32_t maxCount = 0;
  float delayTime = 0.2f;
  eng::Vec3 sreenPos{0, 0, 0};

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

  void Init(const eng::Vec3& initPos, float delayTime);
  void Move();
  void AddPoint(const eng::Vec3& pos);
  void FillQueue(const eng::Vec3& pos);
  void SetNext(const eng::Vec3& initPos);
  void AutoRelease();
  eng::Vec3 GetPoint();
  eng::Vec3 GetLastPos();
  void UpdatePosition();

  bool IsDragged() const { return _down; }
  size_t QueueCount() const { return _queue.Count(); }

 private:
  bool IsHead() const { return !headQueue; }
  bool PointerOnThis() const;
  void Drag();

  RingQueue<eng::Vec3> _queue;
  bool _down = false;
};
