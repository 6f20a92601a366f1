/*
 * Moves a chain of objects along the head's path, each a fixed number of steps behind the one
 * before. The head pushes its position into its queue on each physics step, and also on each frame
 * while the pointer drags it. Each follower then takes the oldest point from its predecessor's
 * queue, moves there and queues its own previous position for the next. Init or the head's Start
 * must fill the queues and link the followers first, because the prefilled points are the delay.
 */
#include "game/track/queue_pos.h"

#include "game/track/trail_delay.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

void QueuePos::Describe(eng::FieldVisitor& v) {
  v("nextQueue", nextQueue);
  v("delayTime", delayTime);
}

void QueuePos::Init(const eng::Vec3& initPos, float delay) {
  delayTime = delay;
  FillQueue(initPos);
  SetNext(initPos);
}

void QueuePos::Start() {
  if (!IsHead()) return;
  eng::Vec3 here = object().position();
  FillQueue(here);
  SetNext(here);
}

void QueuePos::FixedUpdate() { Move(); }

void QueuePos::Update() {
  if (!_down && IsHead() && eng::Input::GetMouseButtonDown(0) && PointerOnThis()) {
    _down = true;
    // PointerOnThis has already ruled out a missing camera. The depth kept in z holds the object
    // at the same distance from the camera during the drag.
    sreenPos = eng::Camera::main()->WorldToScreenPoint(object().position(), eng::Screen::size());
  }
  if (_down) Drag();
}

void QueuePos::LateUpdate() { AutoRelease(); }

bool QueuePos::PointerOnThis() const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  eng::Vec3 pointer = eng::Input::mousePosition();
  eng::Vec3 nearPoint = cam->ScreenToWorldPoint({pointer.x, pointer.y, cam->nearClip}, eng::Screen::size());
  eng::Vec3 farPoint = cam->ScreenToWorldPoint({pointer.x, pointer.y, cam->farClip}, eng::Screen::size());
  eng::RaycastHit hit;
  if (!eng::Physics::Raycast(nearPoint, eng::Normalized(farPoint - nearPoint), hit, cam->farClip - cam->nearClip))
    return false;
  eng::SceneObject* touched = hit.object();
  return touched && touched->IsChildOf(&object());
}

void QueuePos::Drag() {
  if (eng::Camera* cam = eng::Camera::main()) {
    eng::Vec3 pointer = eng::Input::mousePosition();
    object().SetPosition(cam->ScreenToWorldPoint({pointer.x, pointer.y, sreenPos.z}, eng::Screen::size()));
  }
  Move();
  if (eng::Input::GetMouseButtonUp(0)) _down = false;
}

void QueuePos::Move() {
  if (!IsHead()) return;
  AddPoint(object().position());
  if (QueuePos* next = nextQueue.Get()) next->UpdatePosition();
}

void QueuePos::AddPoint(const eng::Vec3& pos) { _queue.Push(pos); }

// With maxCount 3, a newly pushed point waits behind three older ones and comes out three moves
// later.
void QueuePos::FillQueue(const eng::Vec3& pos) {
  _queue.Clear();
  maxCount = TrailDelaySteps(delayTime);
  _queue.Reserve(static_cast<size_t>(maxCount) + 2);
  for (int i = 0; i < maxCount; ++i) _queue.Push(pos);
}

void QueuePos::SetNext(const eng::Vec3& initPos) {
  QueuePos* predecessor = this;
  // Stopping at this object again keeps a chain authored as a ring from
  // looping forever.
  for (QueuePos* q = nextQueue.Get(); q && q != this; q = q->nextQueue.Get()) {
    q->headQueue = predecessor;
    // The delay must be copied before FillQueue, which sizes the queue from it.
    q->delayTime = predecessor->delayTime;
    q->FillQueue(initPos);
    predecessor = q;
  }
}

eng::Vec3 QueuePos::GetLastPos() { return _queue.Pop(); }

eng::Vec3 QueuePos::GetPoint() {
  // The old position is saved before curPos is replaced, so each follower adds one move to the
  // queue's delay.
  nextPos = curPos;
  if (QueuePos* predecessor = headQueue.Get()) curPos = predecessor->GetLastPos();
  _queue.Push(nextPos);
  return curPos;
}

void QueuePos::UpdatePosition() {
  // Only followers move here; reaching the head again means the chain is a ring.
  for (QueuePos* q = this; q && !q->IsHead(); q = q->nextQueue.Get()) q->object().SetPosition(q->GetPoint());
}

void QueuePos::AutoRelease() {
  // Nobody pops the last object's queue, so its surplus is dropped here, one point per frame.
  if (static_cast<int>(_queue.Count()) > maxCount) {
    eng::Log::Info("autoRelease");
    _queue.Pop();
  }
}
