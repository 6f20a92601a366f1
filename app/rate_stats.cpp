/*
 * Adds up the rounds of one level and persona into a cell and puts an interval around its pass
 * rate. Summarise gathers the counts first, then derives the means and the interval from them;
 * LossText later words the loss map as shares of the cell's losses.
 */
#include "app/rate_stats.h"

#include <algorithm>
#include <cmath>

Interval WilsonInterval(int wins, int rounds, double z) {
  if (rounds <= 0) return {0, 1};
  const double n = rounds;
  const double p = static_cast<double>(wins) / n;
  const double z2 = z * z;
  // The centre is pulled from p towards one half, and the width stays above zero even at all wins:
  // 10 of 10 gives about 0.72 to 1.
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

RatingCell Summarise(int level, const std::string& persona, const std::vector<RatedRound>& rounds) {
  RatingCell c;
  c.level = level;
  c.persona = persona;
  double crowd = 0, seconds = 0;
  for (const RatedRound& r : rounds) {
    if (r.level != level || r.persona != persona) continue;
    ++c.rounds;
    crowd += r.Crowd();
    seconds += r.seconds;
    if (r.won) {
      ++c.wins;
      // Ties go to the lowest seed, so the figure does not hang on the
      // order the rounds came back in.
      if (c.closestCrowd < 0 || r.Crowd() < c.closestCrowd || (r.Crowd() == c.closestCrowd && r.seed < c.closestSeed)) {
        c.closestCrowd = r.Crowd();
        c.closestSeed = r.seed;
      }
    } else {
      ++c.lostAt[r.lostAt];
      ++c.beaten[r.beaten];
    }
  }
  if (c.rounds > 0) {
    c.passRate = static_cast<double>(c.wins) / c.rounds;
    c.meanCrowd = crowd / c.rounds;
    c.meanSeconds = seconds / c.rounds;
  }
  c.interval = WilsonInterval(c.wins, c.rounds);
  return c;
}

std::string RatingCell::LossText(int most) const {
  if (losses() == 0) return "-";
  std::vector<std::pair<std::string, int>> places(lostAt.begin(), lostAt.end());
  // The map hands the places over by name, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(places.begin(), places.end(), [](auto& a, auto& b) { return a.second > b.second; });
  std::string out;
  for (int i = 0; i < static_cast<int>(places.size()) && i < most; ++i) {
    // A share of all losses, including places cut off by most: 3 of 8 gives 38%.
    const int share = static_cast<int>(std::lround(100.0 * places[i].second / losses()));
    out += (out.empty() ? "" : ", ") + places[i].first + " " + std::to_string(share) + "%";
  }
  return out;
}
