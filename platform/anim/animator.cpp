#include "platform/anim/animator.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace eng {

namespace {
// Names seen by StringToHash, so messages can show a name instead of a number.
std::map<int, std::string>& KnownNames() {
  static std::map<int, std::string> names;
  return names;
}

int64_t CurrentFrame() { return Engine::HasCurrent() ? Time::frameCount() : 0; }
}  // namespace

Animator::Animator(const Animator& o)
    : BehaviourOf(o), layerCount(o.layerCount), applyRootMotion(o.applyRootMotion) {}

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  int id = static_cast<int>(h);
  auto& names = KnownNames();
  if (names.find(id) == names.end()) names.emplace(id, std::string(name));
  return id;
}

std::string Animator::HashToName(int id) {
  auto& names = KnownNames();
  auto it = names.find(id);
  if (it != names.end()) return it->second;
  // Appended rather than "#" + text: GCC 12 warns (wrongly) about the latter at -O2.
  std::string unknown = "#";
  unknown += std::to_string(id);
  return unknown;
}

bool Animator::GetBool(int id) const {
  auto it = _bools.find(id);
  return it != _bools.end() && it->second;
}

void Animator::SetTrigger(int id) {
  TriggerState& t = _triggers[id];
  t.set = true;
  t.setFrame = CurrentFrame();
  ++t.count;
}

void Animator::ResetTrigger(int id) {
  auto it = _triggers.find(id);
  if (it != _triggers.end()) it->second.set = false;
}

bool Animator::IsTriggerSet(int id) const {
  auto it = _triggers.find(id);
  return it != _triggers.end() && it->second.set;
}

int Animator::TriggerCount(int id) const {
  auto it = _triggers.find(id);
  return it != _triggers.end() ? it->second.count : 0;
}

void Animator::SetLayerWeight(int layer, float w) {
  if (layer < 0 || layer >= layerCount) return;
  _layerWeights[layer] = Clamp01(w);
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount) return 0.f;
  auto it = _layerWeights.find(layer);
  if (it != _layerWeights.end()) return it->second;
  return layer == 0 ? 1.f : 0.f;
}

void Animator::LateUpdate() {
  int64_t frame = CurrentFrame();
  for (auto& [id, t] : _triggers)
    if (t.set && t.setFrame < frame) t.set = false;
}

void Animator::Describe(FieldVisitor& v) {
  v("layerCount", layerCount);
  v("applyRootMotion", applyRootMotion);
}

}  // namespace eng
