// What the rating of levels reads from a content folder besides the game:
// the personas, the levels in the order the game plays them, and the pass
// rate each level is meant to have per persona, as its file states it:
//   "difficulty": {"casual": [0.6, 0.8]}
// (a share of rounds won, low and high end, each from 0 to 1). Its problems
// are the content's problems, located like the loader's.
#pragma once

#include <string>
#include <vector>

#include "app/persona.h"
#include "platform/content/content.h"

struct PassBand {
  std::string persona;
  double low = 0, high = 1;
};

struct PlayedLevel {
  int number = 0;    // as the HUD counts levels, from 1
  std::string name;  // the level template's name
  std::string file;  // its file, relative to the content folder
  std::vector<PassBand> bands;
  const PassBand* BandFor(const std::string& persona) const;
};

struct RatingContent {
  PersonaList personas;
  bool personasPresent = false;
  bool personasRead = true;  // false: personas.json is there with problems
  std::vector<PlayedLevel> levels;  // the LevelManager's list, in play order
};

// Reads the personas and the levels of content `loader` has loaded from
// `dir`, and adds every problem to the loader's: a personas.json that does
// not read, a band that is not one, or one for a persona personas.json does
// not have.
void ReadRatingContent(eng::ContentLoader& loader, const std::string& dir, RatingContent& out);
