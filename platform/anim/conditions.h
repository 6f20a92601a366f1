// The kinds of condition a transition can wait for, one row a kind. A
// condition names a parameter and, beside it, the key of one kind that its
// parameter's kind has (or no key, where the kind has none):
//
//   { "param": "Moving", "is": true }     a bool is true (or false)
//   { "param": "Hit" }                    a trigger is set; the transition uses it up
//   { "param": "Pace", "above": 0.5 }     a float is above a number
//   { "param": "Pace", "below": 0.5 }     or below it
//
// Everything about a kind is its row: the controller reader takes the first
// row of the parameter's kind whose key it finds with an operand it can
// read, and says what the kind takes when none fits; the animation world
// tests the row's `holds` on every step. A new kind of condition is a new row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace eng {

// The kinds of parameter, and their names in a controller's "parameters".
enum class ParamKind : uint8_t { Bool, Trigger, Float };
inline constexpr const char* PARAM_KIND_NAMES[] = {"bool", "trigger", "float"};

// What a kind's key takes, and so what its operand can be.
enum class ConditionOperand : uint8_t {
  None,    // no key: the parameter alone; any kind's key beside it is refused
  Bool,    // true or false, held as 1 or 0
  Number,  // any number a float holds
};

struct ConditionKind {
  ParamKind param;           // the kind of parameter it tests
  const char* key;           // beside "param"; null for ConditionOperand::None
  ConditionOperand operand;
  bool (*holds)(float value, float operand);  // the parameter's value against the operand read
  bool usesUp;               // taking the transition resets the parameter to 0
};

// Keys are looked for in this order, so an earlier row wins when a
// condition carries the keys of two.
inline constexpr ConditionKind CONDITION_KINDS[] = {
    {ParamKind::Bool, "is", ConditionOperand::Bool, [](float v, float is) { return (v != 0) == (is != 0); }, false},
    {ParamKind::Trigger, nullptr, ConditionOperand::None, [](float v, float) { return v != 0; }, true},
    {ParamKind::Float, "above", ConditionOperand::Number, [](float v, float x) { return v > x; }, false},
    {ParamKind::Float, "below", ConditionOperand::Number, [](float v, float x) { return v < x; }, false},
};
inline constexpr size_t CONDITION_KIND_COUNT = std::size(CONDITION_KINDS);

namespace conditions_detail {
// What the reader's problems rely on: a kind of parameter has either one
// row without a key or rows with keys, the keyed rows of one kind of
// parameter take one kind of operand (so "\"above\" or \"below\" a number"
// says what each wants), and no two rows share a key.
constexpr bool RowsAgree() {
  for (size_t i = 0; i < CONDITION_KIND_COUNT; ++i) {
    const ConditionKind& a = CONDITION_KINDS[i];
    if ((a.key == nullptr) != (a.operand == ConditionOperand::None)) return false;
    for (size_t k = 0; k < CONDITION_KIND_COUNT; ++k) {
      const ConditionKind& b = CONDITION_KINDS[k];
      if (k == i) continue;
      if (a.key && b.key && std::string_view(a.key) == b.key) return false;
      if (a.param != b.param) continue;
      if (a.operand == ConditionOperand::None || a.operand != b.operand) return false;
    }
  }
  return true;
}
static_assert(RowsAgree(), "condition kinds: see RowsAgree for what the reader relies on");
static_assert(CONDITION_KIND_COUNT <= UINT8_MAX, "a condition keeps its kind in a byte");
static_assert(std::size(PARAM_KIND_NAMES) == static_cast<size_t>(ParamKind::Float) + 1, "a name for every ParamKind");
}  // namespace conditions_detail

// Whether a condition of row `kind` holds for a parameter's `value`.
inline bool ConditionHolds(uint8_t kind, float value, float operand) {
  return CONDITION_KINDS[kind].holds(value, operand);
}

}  // namespace eng
