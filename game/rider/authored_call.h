// A call that content binds to a trigger relay's entry or exit list: one
// public operation of a component on an object of the same file, named
// "Type.Operation", with the whole-number argument some operations take (a
// colour by its number). Road pieces use it, for example, to show a colour on
// a ring when the rider passes. Animation events name the same operations;
// they run on the animator's own object, or on the nearest parent of it
// that has the component (a character's behaviours sit above its model).
#pragma once

#include <cstdint>
#include <string>

#include "platform/anim/animation_world.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

struct AuthoredCall {
  eng::ObjectRef target;
  std::string call;
  int32_t argument = 0;

  void Describe(eng::FieldVisitor& v) {
    v("target", target);
    v("call", call);
    v("argument", argument);
  }

  // Runs the operation on the first component of its type on `target`. A
  // target that has gone, or that lacks the component, is skipped: the relay
  // may outlive what it was pointed at.
  void Invoke() const;
  static bool IsKnown(const std::string& call);
  // Offers every operation to animation events, by the same names.
  static void RegisterAnimationCalls(eng::AnimationWorld& world);
  // Every name IsKnown accepts, comma-separated, for content messages.
  static std::string KnownCalls();
};
