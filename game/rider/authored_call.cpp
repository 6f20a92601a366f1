#include "game/rider/authored_call.h"

#include "game/battle/boss.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/torus.h"

namespace {

struct Operation {
  const char* name;
  void (*run)(eng::SceneObject& target, int32_t argument);
};

template <class T, class Fn>
void On(eng::SceneObject& target, Fn fn) {
  if (T* component = target.GetBehaviour<T>()) fn(*component);
}

// The operations content may bind: the rider's colour flips and hop, the
// body's look and its effect, the ring's colour, the boss's return to idle
// (its punch clip ends with it).
const Operation OPERATIONS[] = {
    {"RotateSkids.Jump", [](eng::SceneObject& o, int32_t) { On<RotateSkids>(o, [](RotateSkids& r) { r.Jump(); }); }},
    {"RotateSkids.RotateColor",
     [](eng::SceneObject& o, int32_t) { On<RotateSkids>(o, [](RotateSkids& r) { r.RotateColor(); }); }},
    {"RotateSkids.RotateColorFinsh",
     [](eng::SceneObject& o, int32_t) { On<RotateSkids>(o, [](RotateSkids& r) { r.RotateColorFinsh(); }); }},
    {"RotateSkids.ChangeStatus",
     [](eng::SceneObject& o, int32_t a) {
       On<RotateSkids>(o, [a](RotateSkids& r) { r.ChangeStatus(static_cast<ColorState>(a)); });
     }},
    {"ModifyBodyColor.SetColor",
     [](eng::SceneObject& o, int32_t a) {
       On<ModifyBodyColor>(o, [a](ModifyBodyColor& m) { m.SetColor(static_cast<ColorType>(a)); });
     }},
    {"ModifyBodyColor.PlayFx",
     [](eng::SceneObject& o, int32_t) { On<ModifyBodyColor>(o, [](ModifyBodyColor& m) { m.PlayFx(); }); }},
    {"Boss.bossIdle", [](eng::SceneObject& o, int32_t) { On<Boss>(o, [](Boss& b) { b.bossIdle(); }); }},
    {"Torus.SetColor",
     [](eng::SceneObject& o, int32_t a) { On<Torus>(o, [a](Torus& t) { t.SetColor(static_cast<ColorState>(a)); }); }},
};

const Operation* Find(const std::string& call) {
  for (const Operation& op : OPERATIONS)
    if (call == op.name) return &op;
  return nullptr;
}

}  // namespace

void AuthoredCall::Invoke() const {
  eng::SceneObject* o = target.Get();
  const Operation* op = Find(call);
  if (o && op) op->run(*o, argument);
}

void AuthoredCall::RegisterAnimationCalls(eng::AnimationWorld& world) {
  for (const Operation& op : OPERATIONS) {
    auto run = op.run;
    // Controllers are checked to give these calls whole numbers; one made
    // in code that does not is read as 0 rather than cast past the int range.
    world.RegisterCall(
        op.name,
        [run](eng::SceneObject& o, float argument) {
          const float whole = argument >= -2147483648.f && argument < 2147483648.f ? argument : 0.f;
          run(o, static_cast<int32_t>(whole));
        },
        eng::AnimationWorld::CallArgument::WholeNumber);
  }
}

bool AuthoredCall::IsKnown(const std::string& call) { return Find(call) != nullptr; }

std::string AuthoredCall::KnownCalls() {
  std::string names;
  for (const Operation& op : OPERATIONS) {
    if (!names.empty()) names += ", ";
    names += op.name;
  }
  return names;
}
