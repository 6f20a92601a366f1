/*
 * Keeps the lists of what one engine draws and works out where each listed thing is drawn.
 * Behaviours add and remove themselves; at a tick's end EndFrame records their placements if the
 * clock blends drawing, and DrawnMatrix later mixes those records or falls back to the current
 * transform. The screen capture and the interface are held weakly, so requests to them fail or do
 * nothing once their owner is gone.
 */
#include "platform/render/render_world.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace eng {

namespace {

// Unordered lists: each member knows its slot, so leaving is a swap with the last.
template <class T, class Item>
void Join(std::vector<T*>& list, Item* item, int& slot) {
  // Joining twice is harmless: the slot is trusted only if the list really holds this item there.
  if (slot >= 0 && slot < static_cast<int>(list.size()) && list[static_cast<size_t>(slot)] == item) return;
  slot = static_cast<int>(list.size());
  list.push_back(item);
}

template <class T, class Item, class SlotOf>
void Leave(std::vector<T*>& list, Item* item, int& slot, SlotOf slotOf) {
  // An item that never joined, or has already left, is ignored.
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[static_cast<size_t>(slot)] != item) return;
  list[static_cast<size_t>(slot)] = list.back();
  // The moved item must learn its new place or its own Leave would miss it. Removing A from A, B,
  // C gives C, B with C's slot set to 0. When the item is itself the last, this writes its own
  // slot, which is why the reset to -1 comes afterwards.
  slotOf(*list[static_cast<size_t>(slot)]) = slot;
  list.pop_back();
  slot = -1;
}

// Ordered lists, for what is drawn or chosen in the order it was switched on.
template <class T>
void JoinInOrder(std::vector<T*>& list, T* item) {
  // Searches the whole list, as these items store no slot; the order decides which camera
  // MainCamera finds first.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void LeaveInOrder(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

RenderSettings& RenderSettings::Current() { return RenderWorld::Current().settings; }

RenderWorld& RenderWorld::Of(const Scene& scene) { return scene.engine().Module<RenderWorld>(); }
RenderWorld& RenderWorld::Current() { return Engine::Current().Module<RenderWorld>(); }

double RenderWorld::time() const { return _engine.clock().time; }

Camera* RenderWorld::MainCamera() const {
  for (Camera* c : _cameras)
    if (c->isActiveAndEnabled() && c->object().CompareTag("MainCamera")) return c;
  return nullptr;
}

bool RenderWorld::CaptureToFile(const std::string& path, int width, int height) const {
  // The lock keeps the backend's capture alive until the call returns.
  std::shared_ptr<ScreenCapture> capture = _capture.lock();
  return capture && capture->CaptureToFile(*this, width, height, path);
}

void RenderWorld::DrawInterface(const Camera* camera, const Vec2& screen, UiBatches& into) const {
  if (std::shared_ptr<InterfaceDrawing> drawing = _interface.lock()) drawing->Draw(camera, screen, into);
}

bool RenderWorld::InterfaceHolds(const SceneObject& object) const {
  std::shared_ptr<InterfaceDrawing> drawing = _interface.lock();
  return drawing && drawing->Holds(object);
}

void RenderWorld::EndFrame() {
  const Clock& clock = _engine.clock();
  if (!clock.blendsDrawing) return;
  const int64_t tick = clock.frameCount;
  for (Renderer* r : _meshRenderers) r->tickPlacement.Record(r->object(), tick);
  // Records the object the mesh is drawn at, which may be the animator's, because DrawsBlended
  // accepts a record only for the same object it is asked about.
  for (SkinnedMeshRenderer* r : _skinned) r->tickPlacement.Record(DrawnObject(*r), tick);
  for (TrailRenderer* r : _trails) r->tickPlacement.Record(r->object(), tick);
  for (ParticleSystem* p : _particles) p->tickPlacement.Record(p->object(), tick);
  for (Camera* c : _cameras) c->tickPlacement.Record(c->object(), tick);
}

float RenderWorld::drawBlend() const {
  const Clock& clock = _engine.clock();
  // Without blending the answer is 1, the last tick as it stands; otherwise it is held within 0 to
  // 1.
  return clock.blendsDrawing ? std::clamp(clock.drawBlend, 0.f, 1.f) : 1.f;
}

bool RenderWorld::DrawsBlended(const SceneObject& o, const TickPlacement& placement) const {
  const Clock& clock = _engine.clock();
  return clock.blendsDrawing && placement.IsOf(o, clock.frameCount);
}

glm::mat4 RenderWorld::DrawnMatrix(const SceneObject& o, const TickPlacement& placement) const {
  if (DrawsBlended(o, placement)) return placement.Matrix(drawBlend());
  // Scale applies first, then rotation, then translation, so the object's position is not scaled
  // or turned.
  glm::mat4 m = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::scale(m, o.lossyScale());
}

const SceneObject& RenderWorld::DrawnObject(const SkinnedMeshRenderer& r) {
  const Animator* a = r.animator();
  // An animator that has no pose yet does not count; the mesh then stays at its own object.
  return a && a->posed() ? a->object() : r.object();
}

void RenderWorld::Add(Renderer* r) {
  // A renderer sits in exactly one of the three lists, so a single _worldSlot is enough. Remove
  // must choose the list by the same tests, or the slot would be checked against the wrong one.
  if (IsA<TrailRenderer>(r)) Join(_trails, static_cast<TrailRenderer*>(r), r->_worldSlot);
  else if (IsA<SkinnedMeshRenderer>(r)) Join(_skinned, static_cast<SkinnedMeshRenderer*>(r), r->_worldSlot);
  else Join(_meshRenderers, r, r->_worldSlot);
}

void RenderWorld::Remove(Renderer* r) {
  auto slotOf = [](Renderer& x) -> int& { return x._worldSlot; };
  if (IsA<TrailRenderer>(r)) Leave(_trails, static_cast<TrailRenderer*>(r), r->_worldSlot, slotOf);
  else if (IsA<SkinnedMeshRenderer>(r)) Leave(_skinned, static_cast<SkinnedMeshRenderer*>(r), r->_worldSlot, slotOf);
  else Leave(_meshRenderers, r, r->_worldSlot, slotOf);
}

void RenderWorld::Add(ParticleSystem* p) { Join(_particles, p, p->_worldSlot); }
void RenderWorld::Remove(ParticleSystem* p) {
  Leave(_particles, p, p->_worldSlot, [](ParticleSystem& x) -> int& { return x._worldSlot; });
}

void RenderWorld::Add(Camera* c) { JoinInOrder(_cameras, c); }
void RenderWorld::Remove(Camera* c) { LeaveInOrder(_cameras, c); }

}  // namespace eng
