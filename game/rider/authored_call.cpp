#include "game/rider/authored_call.h"

#include "game/battle/boss.h"
#include "game/battle/boss_reactions.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/torus.h"

namespace {

// `run` is false when `target` has no component of the operation's type.
struct Operation {
  const char* name;
  bool (*run)(eng::SceneObject& target, int32_t argument);
};

template <class T, class Fn>
bool On(eng::SceneObject& target, Fn fn) {
  T* component = target.GetBehaviour<T>();
  if (component) fn(*component);
  return component != nullptr;
}

// The operations content may bind: the rider's colour flips and hop, the
// body's look and its effect, the ring's colour, the boss's return to idle
// (its punch clip ends with it) and its fall reaching the ground (its death
// clip calls it).
const Operation OPERATIONS[] = {
    {"RotateSkids.Jump", [](eng::SceneObject& o, int32_t) { return On<RotateSkids>(o, [](RotateSkids& r) { r.Jump(); }); }},
    {"RotateSkids.RotateColor",
     [](eng::SceneObject& o, int32_t) { return On<RotateSkids>(o, [](RotateSkids& r) { r.RotateColor(); }); }},
    {"RotateSkids.RotateColorFinsh",
     [](eng::SceneObject& o, int32_t) { return On<RotateSkids>(o, [](RotateSkids& r) { r.RotateColorFinsh(); }); }},
    {"RotateSkids.ChangeStatus",
     [](eng::SceneObject& o, int32_t a) {
       return On<RotateSkids>(o, [a](RotateSkids& r) { r.ChangeStatus(static_cast<ColorState>(a)); });
     }},
    {"ModifyBodyColor.SetColor",
     [](eng::SceneObject& o, int32_t a) {
       return On<ModifyBodyColor>(o, [a](ModifyBodyColor& m) { m.SetColor(static_cast<ColorType>(a)); });
     }},
    {"ModifyBodyColor.PlayFx",
     [](eng::SceneObject& o, int32_t) { return On<ModifyBodyColor>(o, [](ModifyBodyColor& m) { m.PlayFx(); }); }},
    {"Boss.bossIdle", [](eng::SceneObject& o, int32_t) { return On<Boss>(o, [](Boss& b) { b.bossIdle(); }); }},
    {"BossReactions.Landed",
     [](eng::SceneObject& o, int32_t) { return On<BossReactions>(o, [](BossReactions& r) { r.Landed(); }); }},
    {"Torus.SetColor",
     [](eng::SceneObject& o, int32_t a) { return On<Torus>(o, [a](Torus& t) { t.SetColor(static_cast<ColorState>(a)); }); }},
};

// Names must match exactly, including case. Anything else, an empty name included, gives null.
const Operation* Find(const std::string& call) {
  for (const Operation& op : OPERATIONS)
    if (call == op.name) return &op;
  return nullptr;
}

}  // namespace

void AuthoredCall::Invoke() const {
  eng::SceneObject* o = target.Get();
  const Operation* op = Find(call);
  if (o && op) (void)op->run(*o, argument);
}

// An animator usually sits on a character's model, a child of the object
// that carries the character's behaviours (the boss's Body under Boss): an
// event runs on the nearest of the animator's object and its parents that
// has the component.
void AuthoredCall::RegisterAnimationCalls(eng::AnimationWorld& world) {
  for (const Operation& op : OPERATIONS) {
    auto run = op.run;
    // Controllers are checked to give these calls whole numbers; one made
    // in code that does not is read as 0 rather than cast past the int range.
    world.RegisterCall(
        op.name,
        [run](eng::SceneObject& o, float argument) {
          const float whole = argument >= -2147483648.f && argument < 2147483648.f ? argument : 0.f;
          for (eng::SceneObject* at = &o; at; at = at->parent())
            if (run(*at, static_cast<int32_t>(whole))) return;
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
