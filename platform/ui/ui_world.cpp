#include "platform/ui/ui_world.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace eng {

// What the render world holds; it expires with the interface world.
struct UiWorld::Hook final : InterfaceDrawing {
  explicit Hook(UiWorld& w) : world(w) {}
  void Draw(const Camera* camera, const Vec2& screen, UiBatches& into) override { world.Draw(camera, screen, into); }
  bool Holds(const SceneObject& object) const override { return object.GetBehaviourInParent<Canvas>() != nullptr; }
  UiWorld& world;
};

UiWorld::UiWorld(Engine& engine) : _hook(std::make_shared<Hook>(*this)) {
  engine.Module<RenderWorld>().SetInterface(_hook);
}

UiWorld::~UiWorld() = default;

UiWorld& UiWorld::Of(const Scene& scene) { return scene.engine().Module<UiWorld>(); }

// Canvases keep the order they were switched on in (it breaks ties in
// drawing order).
void UiWorld::Add(Canvas* c) {
  if (std::find(_canvases.begin(), _canvases.end(), c) == _canvases.end()) _canvases.push_back(c);
}

void UiWorld::Remove(Canvas* c) {
  auto it = std::find(_canvases.begin(), _canvases.end(), c);
  if (it != _canvases.end()) _canvases.erase(it);
}

// Texts are unordered: each knows its slot, so leaving is a swap with the last.
void UiWorld::Add(Text* t) {
  int& slot = t->_worldSlot;
  if (slot >= 0 && slot < static_cast<int>(_texts.size()) && _texts[static_cast<size_t>(slot)] == t) return;
  slot = static_cast<int>(_texts.size());
  _texts.push_back(t);
}

void UiWorld::Remove(Text* t) {
  int& slot = t->_worldSlot;
  if (slot < 0 || slot >= static_cast<int>(_texts.size()) || _texts[static_cast<size_t>(slot)] != t) return;
  _texts[static_cast<size_t>(slot)] = _texts.back();
  _texts[static_cast<size_t>(slot)]->_worldSlot = slot;
  _texts.pop_back();
  slot = -1;
}

}  // namespace eng
