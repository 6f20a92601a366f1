/*
 * Turns a controller's JSON into an AnimController in one pass, checking as it goes. A mistake is
 * recorded with a pointer to its place, and reading goes on where it can, so one load can report
 * several; ParseController hands back the controller only if none was added. Names become indices
 * on the way: the model is found first, then the parameters are listed, then the layers are read
 * against both. Inside a layer the states come before the default state and the transitions, which
 * name them. FindParam works on the finished controller, looking a parameter up by its hashed
 * name.
 */
#include "platform/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"

namespace eng {

using nlohmann::json;

// Gives an index into params, or -1 when no parameter has that id. Ids come from
// Animator::StringToHash when the controller is read, so a caller has to hash its name with the
// same function.
int AnimController::FindParam(int id) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].id == id) return static_cast<int>(i);
  return -1;
}

namespace {

std::string At(const std::string& pointer, const std::string& key) { return pointer + "/" + key; }
std::string At(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// Reads any JSON number, whole or fractional, and leaves `out` untouched on failure, so a field
// keeps its default when its value is refused.
bool ReadNumber(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Checked as a double, before narrowing: 1e39 fits a double but no float, and converting it
  // would be undefined. The test is written as a negated <= so that a NaN, which fails every
  // comparison, is refused too.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

// Shortens a number for a message. std::to_string writes six decimals, so 0.5 comes as "0.500000"
// and ends as "0.5", while 20 comes as "20.000000", loses its zeros down to "20." and then the
// point. The point stops the loop, so the zero of 20 itself stays.
std::string Number(float v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "\"a\"", "\"a\" or \"b\"", "\"a\", \"b\" or \"c\"".
template <typename Names>
std::string OneOf(const Names& names) {
  std::string out;
  const size_t n = std::size(names);
  for (size_t i = 0; i < n; ++i) {
    // The separator goes in front of an entry: with three names, the second gets ", " and the
    // third, where i + 1 == n, gets " or ". A single name gets none.
    if (i > 0) out += i + 1 == n ? " or " : ", ";
    out += '"';
    out += names[i];
    out += '"';
  }
  return out;
}

// The position of the name in PARAM_KIND_NAMES is cast straight to the enum, so the two must stay
// in the same order; the static_assert beside the table checks only that their counts agree.
// `kind` is left as it was when nothing matches.
bool ParamKindNamed(const json& j, ParamKind& kind) {
  if (!j.is_string()) return false;
  for (size_t k = 0; k < std::size(PARAM_KIND_NAMES); ++k)
    if (j.get<std::string>() == PARAM_KIND_NAMES[k]) {
      kind = static_cast<ParamKind>(k);
      return true;
    }
  return false;
}

// Reads one controller and collects its problems. Methods that return void report a fault and
// leave early with `return Problem(...)`, which leaves the object half filled; that does no harm,
// because a recorded problem makes ParseController drop the whole controller.
class ControllerReader {
 public:
  ControllerReader(const std::function<ModelPtr(const std::string&)>& findModel,
                   const std::function<bool(const std::string&)>& callKnown, const CallArgumentCheck& argumentProblem,
                   std::vector<ControllerProblem>& problems)
      : _findModel(findModel), _callKnown(callKnown), _argumentProblem(argumentProblem), _problems(problems) {}

  void Read(const json& j, AnimController& c) {
    if (!j.is_object()) return Problem("", "an object with \"model\", \"parameters\" and \"layers\"");
    for (auto& [k, v] : j.items())
      if (k != "model" && k != "parameters" && k != "layers") Problem("/" + k, "a controller key (\"" + k + "\" is not one)");
    // The order matters: masks and clips are looked up in c.model, and conditions in c.params, so
    // both must be filled in before the first layer is read.
    Model(j, c);
    Params(j, c);
    // The contains test has to come first, here and in the other readers: operator[] on a const
    // json must not be given a key that is missing.
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
      return Problem("/layers", "a list of at least one layer");
    if (!Within(j["layers"], ControllerLimits::MAX_LAYERS, "/layers", "layers")) return;
    for (size_t i = 0; i < j["layers"].size(); ++i) {
      AnimLayer layer;
      Layer(j["layers"][i], At("/layers", i), c, layer);
      c.layers.push_back(std::move(layer));
    }
  }

 private:
  void Problem(const std::string& pointer, const std::string& expected) { _problems.push_back({pointer, expected}); }

  // False (and a problem) when a list or object holds more than `most` entries.
  bool Within(const json& j, size_t most, const std::string& at, const char* what) {
    if (j.size() <= most) return true;
    Problem(at, "at most " + std::to_string(most) + " " + what + " (" + std::to_string(j.size()) + " found)");
    return false;
  }

  void Model(const json& j, AnimController& c) {
    if (!j.contains("model") || !j["model"].is_string()) return Problem("/model", "the name of a model in models/");
    std::string name = j["model"].get<std::string>();
    // A null model is reported once, here. Mask and State then skip their joint and clip lookups,
    // so a single wrong model name does not bring a problem for every clip and joint that depends
    // on it.
    c.model = _findModel(name);
    if (!c.model) Problem("/model", "a model in models/ that loads (\"" + name + "\" is not one)");
  }

  void Params(const json& j, AnimController& c) {
    if (!j.contains("parameters")) return;
    const json& p = j["parameters"];
    if (!p.is_object()) return Problem("/parameters", "an object of parameter names and kinds");
    Within(p, ControllerLimits::MAX_PARAMETERS, "/parameters", "parameters");  // each still read: conditions name them
    // nlohmann's json keeps an object's keys sorted, so parameters get their indices in name
    // order, not in the order of the file: "Pace" written before "Hit" still gives Hit 0 and Pace
    // 1.
    for (auto& [name, kind] : p.items()) {
      AnimParam param;
      param.name = name;
      param.id = Animator::StringToHash(name);
      if (!ParamKindNamed(kind, param.kind)) Problem(At("/parameters", name), OneOf(PARAM_KIND_NAMES));
      // A parameter of an unknown kind is added all the same, with its default kind, so conditions
      // that name it are not also told that it was never declared.
      c.params.push_back(param);
    }
  }

  // Compares the names themselves, not their hashes. The index found is what a condition stores in
  // `param`; -1 means no such parameter.
  int ParamNamed(const AnimController& c, const std::string& name) const {
    for (size_t i = 0; i < c.params.size(); ++i)
      if (c.params[i].name == name) return static_cast<int>(i);
    return -1;
  }

  void Layer(const json& j, const std::string& at, const AnimController& c, AnimLayer& layer) {
    if (!j.is_object()) return Problem(at, "a layer object");
    static const std::vector<std::string> keys{"name", "weight", "blending", "mask", "default", "states", "transitions"};
    for (auto& [k, v] : j.items())
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) Problem(At(at, k), "a layer key (\"" + k + "\" is not one)");
    if (j.contains("name") && j["name"].is_string()) layer.name = j["name"].get<std::string>();
    if (j.contains("weight") && (!ReadNumber(j["weight"], layer.weight) || layer.weight < 0 || layer.weight > 1))
      Problem(At(at, "weight"), "a weight from 0 to 1");
    if (j.contains("blending")) {
      // A value that is not a string becomes "", which matches neither name, so it ends in the
      // same problem as a misspelt one.
      std::string b = j["blending"].is_string() ? j["blending"].get<std::string>() : "";
      if (b == "additive") layer.additive = true;
      else if (b != "override") Problem(At(at, "blending"), "\"override\" or \"additive\"");
    }
    if (j.contains("mask")) Mask(j["mask"], At(at, "mask"), c, layer);
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
      return Problem(At(at, "states"), "a list of at least one state");
    if (!Within(j["states"], ControllerLimits::MAX_STATES, At(at, "states"), "states a layer")) return;
    for (size_t i = 0; i < j["states"].size(); ++i) {
      AnimState s;
      // A faulty state is still added below, so a state's index in layer.states equals its place
      // in the JSON list. Reachable relies on that when it builds a pointer from an index.
      State(j["states"][i], At(At(at, "states"), i), c, s);
      // Compares only with the states before this one, so the problem lands on the later of two
      // equal names and not on both.
      for (const AnimState& other : layer.states)
        if (other.name == s.name) Problem(At(At(At(at, "states"), i), "name"), "a state name used once in its layer");
      layer.states.push_back(std::move(s));
    }
    if (j.contains("default")) {
      // Needs the whole state list, so it cannot move above the loop. A value that is not a string
      // gives -1, like an unknown name, and leaves layer.defaultState unchanged.
      int d = j["default"].is_string() ? StateNamed(layer, j["default"].get<std::string>()) : -1;
      if (d < 0) Problem(At(at, "default"), "the name of a state of this layer");
      else layer.defaultState = d;
    }
    if (j.contains("transitions")) {
      if (!j["transitions"].is_array()) return Problem(At(at, "transitions"), "a list of transitions");
      if (!Within(j["transitions"], ControllerLimits::MAX_TRANSITIONS, At(at, "transitions"), "transitions a layer"))
        return;
      for (size_t i = 0; i < j["transitions"].size(); ++i) {
        AnimTransition t;
        // A transition whose ends could not be found is dropped, so in layer.transitions `to` is
        // always a state's index and `from` is one or -1. Reachable and the lists built below
        // index by them without a further check.
        if (Transition(j["transitions"][i], At(At(at, "transitions"), i), c, layer, t))
          layer.transitions.push_back(std::move(t));
      }
    }
    Reachable(layer, at);
    // Sorts the transitions by where they start, as indices into layer.transitions in file order.
    // With transitions from "Idle", "any" and "Idle", and Idle as state 0, fromState[0] becomes
    // {0, 2} and fromAny becomes {1}. A state that nothing leaves gets an empty list.
    layer.fromState.assign(layer.states.size(), {});
    for (size_t i = 0; i < layer.transitions.size(); ++i) {
      const int from = layer.transitions[i].from;
      if (from < 0) layer.fromAny.push_back(static_cast<int>(i));
      else layer.fromState[static_cast<size_t>(from)].push_back(static_cast<int>(i));
    }
  }

  void Mask(const json& j, const std::string& at, const AnimController& c, AnimLayer& layer) {
    if (!j.is_array()) return Problem(at, "a list of joint names");
    if (!c.model) return;
    const auto& joints = c.model->joints;
    // One byte a joint, all off to begin with, so an empty list in the file masks out every joint.
    // A layer without "mask" never gets here and its mask keeps no entries from this reader.
    layer.mask.assign(joints.size(), 0);
    for (size_t i = 0; i < j.size(); ++i) {
      int joint = j[i].is_string() ? c.model->FindJoint(j[i].get<std::string>()) : -1;
      if (joint < 0) {
        Problem(At(at, i), "a joint of model \"" + c.model->name + "\"" +
                               (j[i].is_string() ? " (\"" + j[i].get<std::string>() + "\" is not one)" : ""));
        continue;
      }
      layer.mask[static_cast<size_t>(joint)] = 1;
    }
    // A named joint carries everything below it; parents come first.
    for (size_t k = 0; k < joints.size(); ++k)
      if (joints[k].parent >= 0 && layer.mask[static_cast<size_t>(joints[k].parent)]) layer.mask[k] = 1;
  }

  // Gives the first state of that name among those read so far, or -1. Transition also uses -1 for
  // "any", so it has to tell the two apart by the name.
  static int StateNamed(const AnimLayer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // Fills `s` as far as the JSON allows; a fault in one key does not stop the others from being
  // read.
  void State(const json& j, const std::string& at, const AnimController& c, AnimState& s) {
    if (!j.is_object()) return Problem(at, "a state object");
    static const std::vector<std::string> keys{"name", "clip", "speed", "loop", "events"};
    for (auto& [k, v] : j.items())
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) Problem(At(at, k), "a state key (\"" + k + "\" is not one)");
    if (!j.contains("name") || !j["name"].is_string()) Problem(At(at, "name"), "a state name");
    else s.name = j["name"].get<std::string>();
    if (!j.contains("clip") || !j["clip"].is_string()) {
      Problem(At(at, "clip"), "the name of a clip of the model");
    } else if (c.model) {
      std::string clip = j["clip"].get<std::string>();
      s.clip = c.model->FindClip(clip);
      if (s.clip < 0) Problem(At(at, "clip"), "a clip of model \"" + c.model->name + "\" (\"" + clip + "\" is not one)");
    }
    // A faster clock would run a state's time past every float in a few frames.
    if (j.contains("speed") && (!ReadNumber(j["speed"], s.speed) || std::fabs(s.speed) > ControllerLimits::MAX_STATE_SPEED))
      Problem(At(at, "speed"), "a speed from -" + Number(ControllerLimits::MAX_STATE_SPEED) + " to " +
                                   Number(ControllerLimits::MAX_STATE_SPEED));
    if (j.contains("loop")) {
      if (j["loop"].is_boolean()) s.loop = j["loop"].get<bool>();
      else Problem(At(at, "loop"), "true or false");
    }
    if (!j.contains("events")) return;
    if (!j["events"].is_array()) return Problem(At(at, "events"), "a list of events");
    if (!Within(j["events"], ControllerLimits::MAX_EVENTS, At(at, "events"), "events a state")) return;
    for (size_t i = 0; i < j["events"].size(); ++i) {
      const json& e = j["events"][i];
      std::string where = At(At(at, "events"), i);
      AnimEvent ev;
      // ReadNumber comes before the sign test because ev.time holds the file's value only once it
      // succeeds. An event without a usable time or call is skipped and the rest of the list is
      // still read.
      if (!e.is_object() || !e.contains("time") || !ReadNumber(e["time"], ev.time) || ev.time < 0) {
        Problem(At(where, "time"), "a time of 0 or more seconds into the clip");
        continue;
      }
      if (!e.contains("call") || !e["call"].is_string() || !_callKnown(e["call"].get<std::string>())) {
        Problem(At(where, "call"), "the name of a call the game offers" +
                                       (e.contains("call") && e["call"].is_string()
                                            ? " (\"" + e["call"].get<std::string>() + "\" is not one)"
                                            : std::string()));
        continue;
      }
      ev.call = e["call"].get<std::string>();
      if (e.contains("argument")) {
        if (!ReadNumber(e["argument"], ev.argument)) {
          Problem(At(where, "argument"), "a number");
        } else if (std::string needs = _argumentProblem ? _argumentProblem(ev.call, ev.argument) : ""; !needs.empty()) {
          Problem(At(where, "argument"), needs + " for \"" + ev.call + "\" (found " + e["argument"].dump() + ")");
        }
      }
      s.events.push_back(std::move(ev));
    }
  }

  // Returns whether both ends were found, not whether the transition is free of faults. A wrong
  // fade or condition is reported but the transition is kept.
  bool Transition(const json& j, const std::string& at, const AnimController& c, const AnimLayer& layer,
                  AnimTransition& t) {
    if (!j.is_object()) {
      Problem(at, "a transition object");
      return false;
    }
    static const std::vector<std::string> keys{"from", "to", "when", "exitTime", "fade"};
    for (auto& [k, v] : j.items())
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) Problem(At(at, k), "a transition key (\"" + k + "\" is not one)");
    bool ok = true;  // the conditions could be read
    std::string from = j.contains("from") && j["from"].is_string() ? j["from"].get<std::string>() : "";
    // "any" is tested before the states, so a state with that name could be led to but never named
    // as a start. An unknown name leaves -1 in t.from as well, which is why the return value looks
    // at `from` again.
    if (from == "any") t.from = -1;
    else if ((t.from = StateNamed(layer, from)) < 0) Problem(At(at, "from"), "a state of this layer or \"any\"");
    std::string to = j.contains("to") && j["to"].is_string() ? j["to"].get<std::string>() : "";
    if ((t.to = StateNamed(layer, to)) < 0) Problem(At(at, "to"), "a state of this layer");
    if (j.contains("fade") && (!ReadNumber(j["fade"], t.fade) || t.fade < 0))
      Problem(At(at, "fade"), "a cross-fade of 0 or more seconds");
    if (j.contains("exitTime")) {
      t.hasExitTime = ReadNumber(j["exitTime"], t.exitTime) && t.exitTime >= 0;
      if (!t.hasExitTime) Problem(At(at, "exitTime"), "a share of the clip of 0 or more");
    }
    if (j.contains("when")) {
      if (!j["when"].is_array()) Problem(At(at, "when"), "a list of conditions");
      else if (!Within(j["when"], ControllerLimits::MAX_CONDITIONS, At(at, "when"), "conditions a transition"))
        ok = false;
      else
        for (size_t i = 0; i < j["when"].size(); ++i) {
          AnimCondition cond;
          if (Condition(j["when"][i], At(At(at, "when"), i), c, cond)) t.conditions.push_back(cond);
          else ok = false;
        }
    }
    // Refuses a transition with nothing to wait for, such as one with "when": [] and no
    // "exitTime". The tests of `ok` and of the key itself keep this message away when a condition
    // or the exit time was given but unreadable, since that has its own problem already.
    if (ok && t.conditions.empty() && !t.hasExitTime && !j.contains("exitTime"))
      Problem(at, "a transition with a condition or an exit time (this one would fire every frame)");
    // Kept even when faulty (its problems are reported): what it leads to still counts as reachable.
    return t.to >= 0 && (t.from >= 0 || from == "any");
  }

  bool Condition(const json& j, const std::string& at, const AnimController& c, AnimCondition& cond) {
    if (!j.is_object() || !j.contains("param") || !j["param"].is_string()) {
      Problem(At(at, "param"), "a condition naming a parameter");
      return false;
    }
    std::string name = j["param"].get<std::string>();
    cond.param = ParamNamed(c, name);
    if (cond.param < 0) {
      Problem(At(at, "param"), "a parameter declared in \"parameters\" (\"" + name + "\" is not one)");
      return false;
    }
    const ParamKind kind = c.params[static_cast<size_t>(cond.param)].kind;
    // Takes the first row that fits and stores its index, which ConditionHolds later uses on the
    // same table. For a float with "above": 0.5 and "below": 2, row 2 matches and "below" is not
    // looked at; if "above" held a string, row 3 would be taken instead.
    for (size_t k = 0; k < CONDITION_KIND_COUNT; ++k)
      if (CONDITION_KINDS[k].param == kind && ReadOperand(j, CONDITION_KINDS[k], cond.operand)) {
        cond.kind = static_cast<uint8_t>(k);
        return true;
      }
    RefuseCondition(j, at, kind, name);
    return false;
  }

  // What a condition of `row`'s kind holds beside "param"; false when it
  // holds something else.
  static bool ReadOperand(const json& j, const ConditionKind& row, float& operand) {
    // A missing key and a value of the wrong type both give false, which sends Condition on to the
    // next row. For a kind without a key the test is reversed: any row's key beside "param" makes
    // it fail, so a trigger with "is" is refused.
    switch (row.operand) {
      case ConditionOperand::None:
        return !FirstConditionKey(j);
      case ConditionOperand::Bool:
        if (!j.contains(row.key) || !j[row.key].is_boolean()) return false;
        operand = j[row.key].get<bool>() ? 1.f : 0.f;
        return true;
      case ConditionOperand::Number:
        return j.contains(row.key) && ReadNumber(j[row.key], operand);
    }
    return false;
  }

  // The first key of any kind of condition that `j` holds, in the table's order.
  static const char* FirstConditionKey(const json& j) {
    for (const ConditionKind& row : CONDITION_KINDS)
      if (row.key && j.contains(row.key)) return row.key;
    return nullptr;
  }

  // Says what a condition on a parameter of `kind` takes: where the kind
  // has no key, the key that should not be there; where it has one, that
  // key; where it has several, the condition.
  void RefuseCondition(const json& j, const std::string& at, ParamKind kind, const std::string& name) {
    const std::string kindName = PARAM_KIND_NAMES[static_cast<size_t>(kind)];
    const std::string forParam = " for the " + kindName + " \"" + name + "\"";
    std::vector<const char*> keys;
    const ConditionKind* row = nullptr;
    // Keeps the last row of the kind and gathers the keys of all of them. RowsAgree guarantees
    // that rows of one kind share an operand type, so any of them can describe what is wanted.
    for (const ConditionKind& r : CONDITION_KINDS)
      if (r.param == kind) {
        row = &r;
        if (r.key) keys.push_back(r.key);
      }
    if (!row) return Problem(at, "a parameter some condition can test" + forParam);
    // FirstConditionKey cannot be null here: a row without a key is refused only when it found
    // one. {"param": "Hit", "is": true} gives a problem at ".../is" that reads: only "param" for
    // the trigger "Hit" (a trigger is set, then taken).
    if (row->operand == ConditionOperand::None)
      return Problem(At(at, FirstConditionKey(j)), "only \"param\"" + forParam +
                                                       (row->usesUp ? " (a " + kindName + " is set, then taken)" : ""));
    const std::string operand = OperandText(row->operand) + forParam;
    if (keys.size() == 1) return Problem(At(at, keys[0]), operand);
    // Several keys would do, so the pointer stays on the condition: "above" or "below" a number
    // for the float "Pace".
    Problem(at, OneOf(keys) + " " + operand);
  }

  static std::string OperandText(ConditionOperand operand) {
    switch (operand) {
      case ConditionOperand::Bool: return "true or false";
      case ConditionOperand::Number: return "a number";
      case ConditionOperand::None: break;
    }
    return "";
  }

  // Every state must be reachable from the default state (or from any state).
  void Reachable(const AnimLayer& layer, const std::string& at) {
    std::vector<bool> seen(layer.states.size(), false);
    std::vector<int> open{layer.defaultState};
    seen[static_cast<size_t>(layer.defaultState)] = true;
    for (const AnimTransition& t : layer.transitions)
      if (t.from < 0 && !seen[static_cast<size_t>(t.to)]) seen[static_cast<size_t>(t.to)] = true, open.push_back(t.to);
    while (!open.empty()) {
      int s = open.back();
      open.pop_back();
      for (const AnimTransition& t : layer.transitions)
        if (t.from == s && !seen[static_cast<size_t>(t.to)]) seen[static_cast<size_t>(t.to)] = true, open.push_back(t.to);
    }
    for (size_t i = 0; i < seen.size(); ++i)
      if (!seen[i])
        Problem(At(At(at, "states"), i), "a state some transition leads to (\"" + layer.states[i].name +
                                             "\" cannot be reached from \"" +
                                             layer.states[static_cast<size_t>(layer.defaultState)].name + "\")");
  }

  // References, not copies: the caller's functions and problem list must outlive the reader.
  // ParseController makes it and uses it up in one statement.
  const std::function<ModelPtr(const std::string&)>& _findModel;
  const std::function<bool(const std::string&)>& _callKnown;
  const CallArgumentCheck& _argumentProblem;
  std::vector<ControllerProblem>& _problems;
};

}  // namespace

std::shared_ptr<AnimController> ParseController(const json& j, const std::string& name,
                                                const std::function<ModelPtr(const std::string&)>& findModel,
                                                const std::function<bool(const std::string&)>& callKnown,
                                                std::vector<ControllerProblem>& problems,
                                                const CallArgumentCheck& argumentProblem) {
  auto c = std::make_shared<AnimController>();
  c->name = name;
  // The caller's list may already hold problems from elsewhere, so success is judged by whether it
  // grew, not by whether it is empty. Earlier entries are kept, and a null result means at least
  // one was added.
  size_t before = problems.size();
  ControllerReader(findModel, callKnown, argumentProblem, problems).Read(j, *c);
  return problems.size() == before ? c : nullptr;
}

}  // namespace eng
