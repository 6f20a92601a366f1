// Animation controllers: the state machines that content writes beside the
// levels (animators/NAME.json) and that Animators play. One controller
// names its model and declares:
//
//   { "model": "robot",
//     "parameters": { "Moving": "bool", "Hit": "trigger", "Pace": "float" },
//     "layers": [
//       { "name": "Base", "weight": 1, "blending": "override",     // or "additive"
//         "mask": ["Spine"],              // optional: these joints and all below them
//         "default": "Stand",             // optional: the first state otherwise
//         "states": [ { "name": "Stand", "clip": "stand", "speed": 1, "loop": true,
//                       "events": [ { "time": 0.4, "call": "Robot.Beep", "argument": 0 } ] } ],
//         "transitions": [
//           { "from": "Stand", "to": "Walk", "fade": 0.15,            // "from": "any" for any state
//             "when": [ { "param": "Moving", "is": true } ],       // every condition must hold
//             "exitTime": 0.9 } ] } ] }                             // optional, share of the clip
//
// A condition names a parameter and tests it in one of the ways the table in
// conditions.h lists (a bool's "is", a trigger alone, a float's "above" or
// "below"). Speeds are from -MAX_STATE_SPEED to MAX_STATE_SPEED. Event times
// are seconds into the clip; calls are the names the game offers
// (AnimationWorld::RegisterCall), and an argument must be one its call takes.
//
// Limits (each a problem like any other; see also platform/content/content.h):
// every layer, state and transition is stepped every frame for every
// character, so a controller stays the size a character needs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/conditions.h"
#include "platform/anim/model.h"

namespace eng {

struct ControllerLimits {
  static constexpr size_t MAX_PARAMETERS = 64;
  static constexpr size_t MAX_LAYERS = 16;
  static constexpr size_t MAX_STATES = 128;        // a layer
  static constexpr size_t MAX_TRANSITIONS = 512;   // a layer
  static constexpr size_t MAX_CONDITIONS = 16;     // a transition
  static constexpr size_t MAX_EVENTS = 32;         // a state
  static constexpr float MAX_STATE_SPEED = 100;    // either way: clip seconds a second
};

struct AnimParam {
  std::string name;
  int id = 0;  // Animator::StringToHash(name)
  ParamKind kind = ParamKind::Bool;
};

struct AnimCondition {
  int param = 0;      // index into the controller's parameters
  uint8_t kind = 0;   // its row of CONDITION_KINDS (conditions.h)
  float operand = 0;  // as its row reads it (a bool's true is 1)
};

struct AnimTransition {
  int from = -1;  // state index; -1 from any state
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // share of the source state's clip (1 = one pass)
  float fade = 0.1f;   // cross-fade, seconds
};

struct AnimEvent {
  float time = 0;  // seconds into the clip
  std::string call;
  float argument = 0;
};

struct AnimState {
  std::string name;
  int clip = -1;
  float speed = 1;
  bool loop = true;
  std::vector<AnimEvent> events;
};

struct AnimLayer {
  std::string name;
  float weight = 1;
  bool additive = false;
  // One flag a joint (empty: the layer moves every joint).
  std::vector<uint8_t> mask;
  int defaultState = 0;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  // Indices into transitions: those from any state, and those from each
  // state, in file order (filled when the controller is read).
  std::vector<int> fromAny;
  std::vector<std::vector<int>> fromState;
};

struct AnimController {
  std::string name;
  ModelPtr model;
  std::vector<AnimParam> params;
  std::vector<AnimLayer> layers;

  int FindParam(int id) const;
};
using AnimControllerPtr = std::shared_ptr<const AnimController>;

// A problem in a controller file: where in it (JSON pointer) and what was expected.
struct ControllerProblem {
  std::string pointer;
  std::string expected;
};

// What a call needs its argument to be, when it cannot take `argument`;
// empty when it can.
using CallArgumentCheck = std::function<std::string(const std::string& call, float argument)>;

// Reads a controller; `findModel` gives the model a name stands for (null
// when there is none), `callKnown` says whether the game offers a call and
// `argumentProblem` (when given) whether it takes an event's argument.
// Every problem is added to `problems`; the controller is only usable when
// none was found.
std::shared_ptr<AnimController> ParseController(const nlohmann::json& j, const std::string& name,
                                                const std::function<ModelPtr(const std::string&)>& findModel,
                                                const std::function<bool(const std::string&)>& callKnown,
                                                std::vector<ControllerProblem>& problems,
                                                const CallArgumentCheck& argumentProblem = {});

}  // namespace eng
