/*
 * Turns the content folder's persona file into checked Persona values, and makes the seeded random
 * numbers of PersonaRandom. LoadPersonas reads and parses the text, then PersonaReader walks the
 * JSON, adding a problem with its JSON pointer for each fault and keeping the personas that pass.
 * Faults do not stop the walk unless the outer shape is wrong, so one load can report many, and
 * the list can be partly filled when the load returns false.
 */
#include "app/persona.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/content/json_file.h"
#include "platform/core/excerpt.h"
#include "platform/core/random.h"

namespace {

using nlohmann::json;

constexpr int MAX_JSON_DEPTH = 8;
constexpr size_t MAX_NAME = 32;

// What a persona file may say, with the ranges the autoplayer can play.
struct NumberField {
  const char* key;
  double lo, hi;
  bool whole;
};
// Both ends of a range are allowed. A new field needs a row here, a branch in Set and its name in
// ReadPersona's message for unknown fields.
constexpr NumberField FIELDS[] = {
    {"reactionTicks", 0, Persona::MAX_REACTION_TICKS, true},
    {"steeringNoise", 0, 5, false},
    {"lookAhead", 2, 100, false},
    {"wrongColourRate", 0, 1, false},
    {"dragSpeed", 0.05, 10, false},
};

// `parent` and one more step, `key`, as a JSON pointer.
std::string Step(const std::string& parent, const std::string& key) {
  std::string out = parent;
  out += '/';
  out += eng::JsonPointerToken(key);
  return out;
}

std::string Found(const json& v) {
  std::string text = v.dump();
  return " (found " + eng::Excerpt(text) + ")";
}

std::string Range(const NumberField& f) {
  auto text = [](double v) {
    std::string s = std::to_string(v);
    // to_string gives six decimals: 0.05 comes as "0.050000" and is cut to "0.05"; 100 comes as
    // "100.000000", is cut to "100." and then loses the point. The point keeps the zeros of 100
    // itself from being stripped.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return std::string(f.whole ? "a whole number" : "a number") + " from " + text(f.lo) + " to " + text(f.hi);
}

bool GoodName(const std::string& name) {
  if (name.empty() || name.size() > MAX_NAME) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

// Expects a key from FIELDS and a value already checked against its range, so the cast to int
// drops no fraction. Any other key is ignored without a word.
void Set(Persona& p, const std::string& key, double v) {
  if (key == "reactionTicks") p.reactionTicks = static_cast<int>(v);
  else if (key == "steeringNoise") p.steeringNoise = static_cast<float>(v);
  else if (key == "lookAhead") p.lookAhead = static_cast<float>(v);
  else if (key == "wrongColourRate") p.wrongColourRate = static_cast<float>(v);
  else if (key == "dragSpeed") p.dragSpeed = static_cast<float>(v);
}

class PersonaReader {
 public:
  explicit PersonaReader(std::vector<eng::ContentProblem>& problems) : _problems(problems) {}

  void Problem(const std::string& pointer, const std::string& expected) {
    _problems.push_back({PersonaList::FILE_NAME, pointer, expected});
  }

  void ReadFile(const json& root, PersonaList& out) {
    if (!root.is_object()) return Problem("", "{\"personas\": [...]}" + Found(root));
    if (!root.contains("personas")) return Problem("", "{\"personas\": [...]} (found no \"personas\")");
    for (auto& [k, v] : root.items())
      if (k != "personas") Problem(Step("", k), "\"personas\" alone (\"" + eng::Excerpt(k) + "\" is not it)");
    const json& list = root["personas"];
    if (!list.is_array()) return Problem("/personas", "a list of personas" + Found(list));
    // A list that is too long is refused whole, before any persona in it is read.
    if (list.size() > PersonaList::MAX_PERSONAS)
      return Problem("/personas", "at most " + std::to_string(PersonaList::MAX_PERSONAS) + " personas (found " +
                                      std::to_string(list.size()) + ")");
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      Persona p;
      std::string at = "/personas/" + std::to_string(i);
      if (!ReadPersona(list[i], at, p)) continue;
      // A name is taken only once its persona has passed, so a broken entry does not block a later
      // good one of the same name. Of two good ones the first stays.
      if (!names.insert(p.name).second) {
        Problem(at + "/name", "each persona name once (\"" + p.name + "\" is there already)");
        continue;
      }
      out.personas.push_back(p);
    }
  }

 private:
  // Fills `p` from one entry and returns false if anything in it was wrong, after checking the
  // remaining fields too. Fields the file leaves out keep the values Persona starts with; only the
  // name is required.
  bool ReadPersona(const json& j, const std::string& at, Persona& p) {
    p.name.clear();
    if (!j.is_object()) {
      Problem(at, "a persona object" + Found(j));
      return false;
    }
    bool ok = true;
    // The order matters: a const json must not be indexed with a key it lacks, and
    // get<std::string>() throws on another type.
    if (!j.contains("name") || !j["name"].is_string() || !GoodName(j["name"].get<std::string>())) {
      // A missing name has no place of its own to point at, so the problem points at the persona
      // and shows all of it.
      Problem(at + (j.contains("name") ? "/name" : ""),
              "a name of 1 to 32 lower-case letters, digits, '-' or '_'" + Found(j.contains("name") ? j["name"] : j));
      ok = false;
    } else {
      p.name = j["name"].get<std::string>();
    }
    for (auto& [key, v] : j.items()) {
      if (key == "name") continue;
      const NumberField* field = nullptr;
      for (const NumberField& f : FIELDS)
        if (key == f.key) field = &f;
      std::string here = Step(at, key);
      if (!field) {
        Problem(here, "a persona field: name, reactionTicks, steeringNoise, lookAhead, wrongColourRate or dragSpeed (\"" +
                          eng::Excerpt(key) + "\" is not one)");
        ok = false;
        continue;
      }
      double value = v.is_number() ? v.get<double>() : NAN;
      // A whole number may be written with a point: 3.0 passes for reactionTicks, 3.5 does not.
      bool whole = !field->whole || (v.is_number_integer() || (std::isfinite(value) && value == std::floor(value)));
      if (!v.is_number() || !std::isfinite(value) || value < field->lo || value > field->hi || !whole) {
        Problem(here, Range(*field) + Found(v));
        ok = false;
        continue;
      }
      Set(p, key, value);
    }
    return ok;
  }

  std::vector<eng::ContentProblem>& _problems;
};

}  // namespace

// The pointer leads into `personas`, so it holds only until that vector changes, as when
// LoadPersonas clears it. Null when no name matches.
const Persona* PersonaList::Find(const std::string& name) const {
  for (const Persona& p : personas)
    if (p.name == name) return &p;
  return nullptr;
}

std::string PersonaList::Names() const {
  std::string out;
  for (const Persona& p : personas) out += (out.empty() ? "" : ", ") + p.name;
  return out;
}

bool LoadPersonas(const std::string& contentDir, PersonaList& out, std::vector<eng::ContentProblem>& problems,
                  bool* present) {
  out.personas.clear();
  const std::filesystem::path path = std::filesystem::path(contentDir) / PersonaList::FILE_NAME;
  std::error_code ec;
  // symlink_status does not follow links, so a link to nothing counts as there and goes on to be
  // read, instead of passing as a folder without personas. A missing file is no fault: the list is
  // empty and the load succeeds.
  const bool there = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  if (present) *present = there;
  if (!there) return true;
  // The caller's list may already hold problems from elsewhere, so success means that this load
  // added none.
  const size_t before = problems.size();
  std::string text, expected;
  if (!eng::ReadContentFile(path.string(), PersonaList::MAX_FILE_BYTES, text, expected)) {
    problems.push_back({PersonaList::FILE_NAME, "", expected});
    return false;
  }
  json root;
  std::vector<eng::JsonFileProblem> found;
  bool parsed = eng::ParseJsonFile(text, MAX_JSON_DEPTH, root, found);
  for (auto& f : found) problems.push_back({PersonaList::FILE_NAME, f.pointer, f.expected});
  if (!parsed) return false;
  PersonaReader(problems).ReadFile(root, out);
  return problems.size() == before;
}

// ---- PersonaRandom --------------------------------------------------------------

void PersonaRandom::Seed(uint64_t roundSeed) {
  // A stream of its own: the seed goes through a mix the game's generator
  // does not use, so the two never walk in step.
  uint64_t s = roundSeed ^ 0x5EED0F7E45B0A5EDull;
  _state = eng::SplitMix64(s);
  // The second draw of the same stream. Next never touches _salt, so UniformFor's answers do not
  // depend on how many numbers were drawn before.
  _salt = eng::SplitMix64(s);
}

uint64_t PersonaRandom::Next() { return eng::SplitMix64(_state); }

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: from 0 up to
// 1 - 2^-53, never 1.
double PersonaRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

// An approximate bell curve with mean 0 that has no far tails: the sum runs from 0 to just under
// 4, so results stay within about 3.46 either way. Each call uses up four draws of the stream.
double PersonaRandom::Normal() {
  double sum = Uniform() + Uniform() + Uniform() + Uniform();
  return (sum - 2.0) * 1.7320508075688772;  // four uniforms spread sqrt(1/3): scaled to 1
}

// A number tied to `key`: the same key gives the same answer until the next Seed, in whatever
// order keys are asked, and the stream of Next does not move. The multiplier is odd, so different
// keys give different values of `s`.
double PersonaRandom::UniformFor(uint64_t key) const {
  uint64_t s = _salt ^ (key * 0xD1B54A32D192ED03ull);
  return static_cast<double>(eng::SplitMix64(s) >> 11) * 0x1.0p-53;
}
