/*
 * Turns rated rounds into a Rating and reports it as a text table and as JSON. BuildRating comes
 * first and condenses the rounds into one cell per level and persona; the fault lists and the
 * table work from the Rating alone, while RatingJson also takes the raw rounds to list each
 * outcome. The order of the cells carries meaning: OrderFaults takes an earlier cell for a weaker
 * persona.
 */
#include "app/rate_report.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Percent(double share, int decimals = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, 100 * share);
  return text;
}

std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Text already as wide as the column comes back whole, so a long name pushes its row out instead
// of being cut.
std::string Pad(const std::string& text, size_t width, bool right = false) {
  if (text.size() >= width) return text;
  const std::string gap(width - text.size(), ' ');
  return right ? gap + text : text + gap;
}

// Rounds rather than truncates, because a share such as 0.29 times 100 comes out just below 29 in
// floating point; 0.6 and 0.8 give "60-80%".
std::string BandText(const PassBand& b) {
  return std::to_string(static_cast<int>(std::lround(100 * b.low))) + "-" +
         std::to_string(static_cast<int>(std::lround(100 * b.high))) + "%";
}

// Both ends belong to the band. The pass rate itself is compared, not its interval.
bool InBand(const RatingCell& c, const PassBand& b) { return c.passRate >= b.low && c.passRate <= b.high; }

}  // namespace

Rating BuildRating(const std::vector<PlayedLevel>& levels, const std::vector<std::string>& personas,
                   const std::vector<RatedRound>& rounds) {
  // Only the levels are filled in here. The folder, seeds, jobs and seconds keep their defaults
  // until the caller sets them, which has to happen before RatingJson writes them out.
  Rating rating;
  for (const PlayedLevel& level : levels) {
    LevelRating lr;
    lr.level = level;
    for (const std::string& persona : personas) lr.cells.push_back(Summarise(level.number, persona, rounds));
    rating.levels.push_back(std::move(lr));
  }
  return rating;
}

std::vector<RatingFault> BandFaults(const Rating& rating) {
  std::vector<RatingFault> faults;
  for (const LevelRating& lr : rating.levels)
    for (const RatingCell& c : lr.cells) {
      const PassBand* band = lr.level.BandFor(c.persona);
      // A cell without rounds has a pass rate of 0 that means nothing, so it is passed over like a
      // persona without a band.
      if (!band || c.rounds == 0 || InBand(c, *band)) continue;
      faults.push_back({lr.level.number, "level " + std::to_string(lr.level.number) + " (" + lr.level.file + "): " +
                                             c.persona + " wins " + Percent(c.passRate) + ", outside its band " +
                                             BandText(*band)});
    }
  return faults;
}

std::vector<RatingFault> OrderFaults(const Rating& rating) {
  std::vector<RatingFault> faults;
  for (const LevelRating& lr : rating.levels)
    for (size_t weak = 0; weak < lr.cells.size(); ++weak)
      for (size_t strong = weak + 1; strong < lr.cells.size(); ++strong) {
        const RatingCell& w = lr.cells[weak];
        const RatingCell& s = lr.cells[strong];
        // Compared with the top of the stronger persona's interval, so chance in its rounds is
        // allowed for: at 50 wins of 100 that top is about 59.6%, and a weaker persona at 55%
        // passes while one at 65% is a fault. Each pair is compared, not just neighbours.
        if (w.rounds == 0 || s.rounds == 0 || w.passRate <= s.interval.high) continue;
        faults.push_back({lr.level.number, "level " + std::to_string(lr.level.number) + ": " + w.persona + " wins " +
                                               Percent(w.passRate) + ", more than " + s.persona + " can (" +
                                               Percent(s.passRate) + ", at most " + Percent(s.interval.high) + ")"});
      }
  return faults;
}

void PrintTable(const Rating& rating, std::ostream& out) {
  out << "level  persona   pass    95% interval  crowd  time    closest call       band         lost at\n";
  for (const LevelRating& lr : rating.levels) {
    bool first = true;
    for (const RatingCell& c : lr.cells) {
      // -1 marks a cell without a won round, which has no closest call to show.
      std::string closest = c.closestCrowd < 0 ? "-"
                                               : std::to_string(c.closestCrowd) + " (seed " +
                                                     std::to_string(c.closestSeed) + ")";
      const PassBand* band = lr.level.BandFor(c.persona);
      std::string bandText = band ? BandText(*band) + (InBand(c, *band) ? " ok" : " OUT") : "-";
      out << Pad(first ? std::to_string(lr.level.number) : "", 5, true) << "  " << Pad(c.persona, 8) << "  "
          << Pad(Percent(c.passRate), 6, true) << "  "
          << Pad(Fixed(100 * c.interval.low, 1) + "-" + Percent(c.interval.high), 12) << "  "
          << Pad(Fixed(c.meanCrowd, 1), 5, true) << "  " << Pad(Fixed(c.meanSeconds, 1) + " s", 6, true) << "  "
          << Pad(closest, 17) << "  " << Pad(bandText, 11) << "  " << c.LossText() << "\n";
      first = false;
    }
  }
}

nlohmann::json RatingJson(const Rating& rating, const std::vector<RatedRound>& rounds) {
  using nlohmann::json;
  json levels = json::array();
  for (const LevelRating& lr : rating.levels) {
    json difficulty = json::object();
    for (const PassBand& b : lr.level.bands) difficulty[b.persona] = {b.low, b.high};
    json personas = json::object();
    for (const RatingCell& c : lr.cells) {
      const PassBand* band = lr.level.BandFor(c.persona);
      json rows = json::array();
      // Rows keep the order of rounds, which from the pool is the order they came back in, so the
      // seeds need not ascend.
      for (const RatedRound& r : rounds)
        if (r.level == lr.level.number && r.persona == c.persona) rows.push_back({r.seed, r.won ? 1 : 0, r.blue, r.red});
      personas[c.persona] = {
          {"rounds", c.rounds},
          {"wins", c.wins},
          {"passRate", c.passRate},
          {"interval", {c.interval.low, c.interval.high}},
          {"meanCrowd", c.meanCrowd},
          {"meanSeconds", c.meanSeconds},
          {"closestCall", c.closestCrowd < 0 ? json(nullptr) : json{{"crowd", c.closestCrowd}, {"seed", c.closestSeed}}},
          {"lostAt", c.lostAt},
          {"beaten", c.beaten},
          {"band", band ? json{band->low, band->high} : json(nullptr)},
          {"inBand", band ? json(InBand(c, *band)) : json(nullptr)},
          // Each round as [seed, won, blue, red]: the crowds do not depend
          // on the bosses, so a tool can tell what other hit points would do.
          {"outcomes", rows},
      };
    }
    levels.push_back({{"level", lr.level.number},
                      {"name", lr.level.name},
                      {"file", lr.level.file},
                      {"difficulty", difficulty},
                      {"personas", personas}});
  }
  json faults = json::array();
  // Both fault functions share one signature, so the loop calls them in turn: band faults come
  // first, then order faults.
  for (auto* list : {&BandFaults, &OrderFaults})
    for (const RatingFault& f : (*list)(rating)) faults.push_back({{"level", f.level}, {"fault", f.text}});
  return {{"content", rating.contentDir},
          {"firstSeed", rating.firstSeed},
          {"seeds", rating.seeds},
          {"jobs", rating.jobs},
          {"seconds", rating.seconds},
          {"levels", levels},
          {"faults", faults}};
}
