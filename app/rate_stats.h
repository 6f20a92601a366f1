// The figures of a rating: for one level and one persona, what its rounds
// add up to. Pure arithmetic over rated rounds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/rated_round.h"

struct Interval {
  double low = 0, high = 1;
};

// The 95 % interval of a share of `wins` in `rounds` (Wilson's score
// interval: it stays inside 0..1 and means something at 0 or all wins,
// where the plain normal one collapses). 0..1 for no rounds.
Interval WilsonInterval(int wins, int rounds, double z = 1.959963984540054);

struct RatingCell {
  int level = 0;
  std::string persona;
  int rounds = 0;
  int wins = 0;
  double passRate = 0;
  Interval interval;
  double meanCrowd = 0;    // blue + red handed to the bosses, over every round
  double meanSeconds = 0;  // game seconds from the start tap to the outcome
  // The won round with the smallest crowd (-1: none won), and its seed.
  int closestCrowd = -1;
  uint64_t closestSeed = 0;
  // Lost rounds by where they were lost (RatedRound::lostAt).
  std::map<std::string, int> lostAt;
  // Lost rounds by the crowd that ran out ("blue", "red", "both").
  std::map<std::string, int> beaten;

  int losses() const { return rounds - wins; }
  // Where losses happen, most first: "fight 60%, RoadRails 25%" (at most `most` places).
  std::string LossText(int most = 3) const;
};

// Adds up the rounds of one level and persona (rounds of others are skipped).
RatingCell Summarise(int level, const std::string& persona, const std::vector<RatedRound>& rounds);
