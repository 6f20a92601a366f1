/*
 * Reads the personas, the levels in play order and each level's pass-rate bands out of loaded
 * content. ReadRatingContent loads the personas first, because BandReader checks each band's
 * persona against them. Problems do not stop the reading: they go to the loader, and a band that
 * fails a check is left out while the others are still read.
 */
#include "app/rating_content.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/content_types.h"
#include "game/flow/level_manager.h"
#include "platform/content/json_file.h"
#include "platform/core/excerpt.h"

namespace {

using nlohmann::json;

// `parent` and one more step, `key`, as a JSON pointer.
std::string Step(const std::string& parent, const std::string& key) {
  std::string out = parent;
  out += '/';
  out += eng::JsonPointerToken(key);
  return out;
}

std::string Found(const json& v) { return " (found " + eng::Excerpt(v.dump()) + ")"; }

// Writes out before checking the range, so the value counts only when the result is true.
bool Share(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out >= 0 && out <= 1;
}

const LevelManager* FindLevelManager(const eng::ContentLoader& loader) {
  for (const eng::SceneObject* root : loader.SceneObjects()) {
    std::vector<LevelManager*> found;
    root->GetBehavioursInChildren(found, true);
    if (!found.empty()) return found[0];
  }
  return nullptr;
}

class BandReader {
 public:
  BandReader(eng::ContentLoader& loader, const RatingContent& content) : _loader(loader), _content(content) {}

  void Read(const json& difficulty, PlayedLevel& level) {
    const std::string at = Step("", LEVEL_DIFFICULTY_KEY);
    if (!difficulty.is_object()) {
      Problem(level, at, "pass rates by persona, as {\"casual\": [0.6, 0.8]}" + Found(difficulty));
      return;
    }
    for (auto& [persona, range] : difficulty.items()) {
      const std::string here = Step(at, persona);
      PassBand band{persona};
      // The order matters: the shape is checked before range[0] and range[1] are read.
      if (!range.is_array() || range.size() != 2 || !Share(range[0], band.low) || !Share(range[1], band.high)) {
        Problem(level, here, "[low, high]: the share of rounds this persona wins, each from 0 to 1" + Found(range));
        continue;
      }
      // Equal ends are allowed: [0.7, 0.7] asks for exactly that rate.
      if (band.low > band.high) {
        Problem(level, here, "a low end no higher than the high end" + Found(range));
        continue;
      }
      // A personas.json with problems of its own has said what is wrong.
      if (!_content.personasRead) {
        level.bands.push_back(band);
        continue;
      }
      if (!_content.personas.Find(persona)) {
        Problem(level, here,
                "a persona of " + std::string(PersonaList::FILE_NAME) + " (\"" + eng::Excerpt(persona) + "\" is not one" +
                    (_content.personas.personas.empty() ? "" : "; there are " + _content.personas.Names()) + ")");
        continue;
      }
      level.bands.push_back(band);
    }
  }

 private:
  void Problem(const PlayedLevel& level, const std::string& pointer, const std::string& expected) {
    _loader.AddProblem({level.file, pointer, expected});
  }

  eng::ContentLoader& _loader;
  const RatingContent& _content;
};

}  // namespace

// The pointer leads into bands and is good only until that vector changes or the level goes; null
// means the level has no band for the persona.
const PassBand* PlayedLevel::BandFor(const std::string& persona) const {
  for (const PassBand& b : bands)
    if (b.persona == persona) return &b;
  return nullptr;
}

void ReadRatingContent(eng::ContentLoader& loader, const std::string& dir, RatingContent& out) {
  std::vector<eng::ContentProblem> problems;
  // personasRead has to be set before any band is read, as it decides whether unknown personas are
  // reported.
  out.personasRead = LoadPersonas(dir, out.personas, problems, &out.personasPresent);
  for (auto& p : problems) loader.AddProblem(std::move(p));
  out.levels.clear();
  const LevelManager* lm = FindLevelManager(loader);
  if (!lm) return;  // the game's own check names what is missing
  BandReader reader(loader, out);
  for (size_t i = 0; i < lm->levels.size(); ++i) {
    const eng::SceneObject* t = lm->levels[i].Get();
    // An empty slot is skipped but still uses up its number: with the second of three slots empty,
    // the levels read are 1 and 3.
    if (!t) continue;
    PlayedLevel level;
    level.number = static_cast<int>(i) + 1;
    level.name = t->name();
    level.file = loader.PlaceOf(*t).file;
    // A level without the key keeps an empty band list.
    if (const json* difficulty = loader.LevelValue(level.name, LEVEL_DIFFICULTY_KEY)) reader.Read(*difficulty, level);
    out.levels.push_back(std::move(level));
  }
}
