// What a rating says: the table per level and persona, the same as JSON,
// and what the levels' bands and the personas' order make of it.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/rate_stats.h"
#include "app/rating_content.h"

struct LevelRating {
  PlayedLevel level;
  std::vector<RatingCell> cells;  // one per persona rated, weakest first
};

struct Rating {
  std::string contentDir;
  uint64_t firstSeed = 1;
  int seeds = 0;  // rounds per level and persona
  int jobs = 1;
  double seconds = 0;  // wall time of the rounds
  std::vector<LevelRating> levels;
};

// A level whose rate sits outside its band, or a persona that wins more
// often than a stronger one can, by their 95 % intervals.
struct RatingFault {
  int level = 0;
  std::string text;
};

// Builds the rating from rated rounds: `personas` in the order of
// personas.json (weakest first), `levels` as chosen.
Rating BuildRating(const std::vector<PlayedLevel>& levels, const std::vector<std::string>& personas,
                   const std::vector<RatedRound>& rounds);

// Bands missed: the pass rate itself outside [low, high].
std::vector<RatingFault> BandFaults(const Rating& rating);
// Personas out of order: a weaker persona's pass rate above the top of a
// stronger one's interval (personas are listed weakest first).
std::vector<RatingFault> OrderFaults(const Rating& rating);

void PrintTable(const Rating& rating, std::ostream& out);
nlohmann::json RatingJson(const Rating& rating, const std::vector<RatedRound>& rounds);
