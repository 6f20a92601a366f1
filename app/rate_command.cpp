/*
 * Runs the rate command in either of two roles, chosen by its options. RateCommand checks the
 * command line; with --worker it hands over to PlayAsWorker, which plays one run of seeds and
 * prints a line of JSON per round. Otherwise Rate loads the content, picks levels and personas,
 * and cuts the work into tasks for a WorkerPool, which starts this same program as its workers.
 * The rounds that come back are built into a rating, printed as a table, written out and checked
 * for faults, which decide the exit status.
 */
#include "app/rate_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <thread>
#include <type_traits>

#include "app/command_line.h"
#include "app/rate_chart.h"
#include "app/rate_pool.h"
#include "app/rate_report.h"
#include "app/rated_round.h"
#include "app/rating_content.h"
#include "game/content_types.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

constexpr int DEFAULT_SEEDS = 200;
// Also bounds a worker's count and, in RateCommand, holds the first seed far enough below the top
// of its range.
constexpr uint64_t MAX_SEEDS = 100000;
constexpr uint64_t MAX_JOBS = 256;
// Rounds one worker plays: enough to pay for its start, few enough that the
// last workers of a run finish close together.
constexpr int ROUNDS_PER_WORKER = 25;

// The defaults stand for options not given. Numbers and the persona list reach this struct after
// RateCommand has checked them as text; the other options are written here directly by the parser.
struct RateOptions {
  std::string content;
  std::string levels;  // "1-5,8"; empty: every level
  int seeds = DEFAULT_SEEDS;
  uint64_t firstSeed = 1;
  std::vector<std::string> personas;  // empty: every persona
  int jobs = 0;                       // 0: every core
  std::string out = "rating";
  bool quiet = false;
  // A worker's task: level, persona, first seed, count.
  std::vector<std::string> worker;
};

int DefaultJobs() {
  // The library may answer 0 when it can't tell the number of cores; one worker then does the
  // work.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, MAX_JOBS));
}

// "1-5", "3", "1,4,7-9": level numbers from 1 to `count`, each once, in order.
bool ParseLevels(const std::string& text, int count, std::vector<int>& out, std::string& why) {
  // The set both sorts and drops repeats: "3,1-3" gives 1, 2, 3.
  std::set<int> chosen;
  size_t start = 0;
  // `start` may equal the size after a trailing comma, so the empty part behind it is still parsed
  // instead of being passed over.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = part.find('-');
    // Without a dash, `substr` takes the whole part and the range has equal ends; "7-9" gives 7
    // and 9. The limit `count` bounds the loop below and keeps the casts to int in range.
    auto a = WholeNumber(part.substr(0, dash), static_cast<uint64_t>(count));
    auto b = dash == std::string::npos ? a : WholeNumber(part.substr(dash + 1), static_cast<uint64_t>(count));
    if (!a || !b || *a < 1 || *b < *a) {
      why = "expected levels from 1 to " + std::to_string(count) + " as N, N-M or a list of those (like 1-5,8), got \"" +
            part + "\"";
      return false;
    }
    for (uint64_t l = *a; l <= *b; ++l) chosen.insert(static_cast<int>(l));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Reached when every part was good; on a bad one `out` is left as it was.
  out.assign(chosen.begin(), chosen.end());
  return true;
}

// Loads the content as the game does and reads what the rating needs;
// every problem goes to `err`.
bool LoadForRating(const std::string& dir, RatingContent& content, std::ostream& err) {
  eng::Engine engine;
  // The game's types have to be registered before the loader reads files that use them.
  RegisterGameContent(engine);
  eng::ContentLoader loader(engine.scene());
  loader.Load(dir);
  CheckGameContent(loader);
  ReadRatingContent(loader, dir, content);
  // Looked at after loading, checking and reading have all run, so one call lists what each of
  // them found.
  for (auto& p : loader.Problems()) err << p.Text() << "\n";
  return loader.Problems().empty();
}

// The four strings come in the order WorkerArguments writes them: level, persona, first seed,
// count. The first round that fails ends the worker with status 1, which the pool takes as the
// failure of the whole run.
int PlayAsWorker(const RateOptions& o, std::ostream& out, std::ostream& err) {
  // The limit is the largest 32-bit int, so the cast further down can't change the number.
  auto level = WholeNumber(o.worker[0], static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
  auto first = WholeNumber(o.worker[2], std::numeric_limits<uint64_t>::max());
  auto count = WholeNumber(o.worker[3], MAX_SEEDS);
  if (!level || !first || !count || *level == 0) {
    err << "twotone rate: --worker takes LEVEL PERSONA FIRST-SEED COUNT\n";
    return 2;
  }
  eng::Log::SetEcho(false);
  for (uint64_t i = 0; i < *count; ++i) {
    RatedRound r;
    std::string problem;
    // Seeds run on from the first: 26 with a count of 25 plays 26 to 50.
    if (!PlayRatedRound(o.content, static_cast<int>(*level), o.worker[1], *first + i, r, problem)) {
      err << "twotone rate: " << problem << "\n";
      return 1;
    }
    // `std::endl` flushes each round. Into a pipe the lines would otherwise wait for a full
    // buffer, and the parent's progress would move in jumps.
    out << r.ToJson() << std::endl;
  }
  return 0;
}

std::string Duration(double seconds) {
  // Rounded before it is split, so 59.7 becomes "1 min 0 s" and not "60 s".
  const int s = static_cast<int>(std::lround(seconds));
  return s >= 60 ? std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s" : std::to_string(s) + " s";
}

// "rating: 2 of 5 levels, 812 of 3000 rounds, 61.2 rounds/s, about 36 s left"
void ShowProgress(const PoolProgress& p, const std::vector<RatedRound>& rounds, const std::vector<int>& levels,
                  int perLevel, std::ostream& err) {
  int levelsDone = 0;
  for (int level : levels) {
    // Workers finish in no fixed order, so a level counts as done by its number of rounds:
    // `perLevel` is seeds times personas, 600 for 200 seeds and 3 personas.
    const auto n = std::count_if(rounds.begin(), rounds.end(), [&](const RatedRound& r) { return r.level == level; });
    levelsDone += n == perLevel;
  }
  const double rate = p.seconds > 0 ? static_cast<double>(p.roundsDone) / p.seconds : 0;
  char speed[32];
  std::snprintf(speed, sizeof speed, "%.1f", rate);
  // The time left assumes the average speed so far: 800 of 3000 rounds in 10 s is 80 a second, and
  // 2200 more take 27.5 s, shown as 28. Before the first round there is no speed to divide by, so
  // the estimate is left out.
  std::string left = rate > 0 ? ", about " + Duration(static_cast<double>(p.roundsTotal - p.roundsDone) / rate) + " left"
                              : "";
  // The return goes back to the start of the line and the escape sequence clears what is left of a
  // longer earlier one.
  err << "\rrating: " << levelsDone << " of " << levels.size() << " levels, " << p.roundsDone << " of "
      << p.roundsTotal << " rounds, " << speed << " rounds/s" << left << "\x1b[K" << std::flush;
}

bool ChoosePersonas(const RateOptions& o, const RatingContent& content, std::vector<std::string>& out,
                    std::ostream& err) {
  if (content.personas.personas.empty()) {
    err << "twotone rate: " << o.content << " has no " << PersonaList::FILE_NAME << ": nobody to play its levels\n";
    return false;
  }
  // All the names asked for are checked before any is taken. Since the loop after this walks the
  // file's list, a name asked for twice is still played once.
  for (const std::string& name : o.personas)
    if (!content.personas.Find(name)) {
      err << "twotone rate: --personas: no persona \"" << name << "\" in " << PersonaList::FILE_NAME << " (there are "
          << content.personas.Names() << ")\n";
      return false;
    }
  // The file's order, weakest first, whatever the order asked in.
  for (const Persona& p : content.personas.personas)
    if (o.personas.empty() || std::find(o.personas.begin(), o.personas.end(), p.name) != o.personas.end())
      out.push_back(p.name);
  return true;
}

// Cuts the seeds of each level and persona into runs for one worker: 60 seeds from 1 become 25
// from 1, 25 from 26 and 10 from 51. Every pair gets the same seeds. Tasks of one level stay
// together, so levels tend to finish one after another.
std::vector<RateTask> Tasks(const std::vector<int>& levels, const std::vector<std::string>& personas,
                            const RateOptions& o) {
  std::vector<RateTask> tasks;
  for (int level : levels)
    for (const std::string& persona : personas)
      for (int done = 0; done < o.seeds; done += ROUNDS_PER_WORKER)
        tasks.push_back({level, persona, o.firstSeed + static_cast<uint64_t>(done),
                         std::min(ROUNDS_PER_WORKER, o.seeds - done)});
  return tasks;
}

bool WriteOutputs(const Rating& rating, const std::vector<RatedRound>& rounds, const std::string& dir,
                  std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // The error code keeps this from throwing. If the folder can't be made, opening the file in it
  // fails and is reported below.
  std::filesystem::create_directories(dir, ec);
  const std::string jsonPath = (std::filesystem::path(dir) / "rating.json").string();
  std::ofstream json(jsonPath);
  json << RatingJson(rating, rounds).dump(1) << "\n";
  if (!json.good()) {
    err << "twotone rate: cannot write " << jsonPath << "\n";
    return false;
  }
  out << "wrote " << jsonPath << "\n";
  const std::string chartPath = (std::filesystem::path(dir) / "difficulty.png").string();
  std::string why;
  // A missing chart is reported but doesn't fail the command, so a build without the renderer can
  // still rate.
  if (DrawDifficultyChart(rating, chartPath, why)) out << "wrote " << chartPath << "\n";
  else err << "twotone rate: no chart: " << why << "\n";
  return true;
}

int Rate(const RateOptions& o, const RateCommandSetup& setup, std::ostream& out, std::ostream& err) {
  RatingContent content;
  if (!LoadForRating(o.content, content, err)) return 1;
  std::vector<std::string> personas;
  if (!ChoosePersonas(o, content, personas, err)) return 1;
  std::vector<int> chosen;
  std::string why;
  const int count = static_cast<int>(content.levels.size());
  if (o.levels.empty()) {
    for (int l = 1; l <= count; ++l) chosen.push_back(l);
  } else if (!ParseLevels(o.levels, count, chosen, why)) {
    err << "twotone rate: --levels: " << why << "\n";
    return 2;
  }
  // Tested before the pool is made, because each task needs this program's path to start a worker.
  if (setup.program.empty()) {
    err << "twotone rate: cannot tell where this program is, to start its workers\n";
    return 1;
  }
  const int jobs = o.jobs > 0 ? o.jobs : DefaultJobs();
  // These are the arguments shared by all workers; the pool adds --worker and the task to them.
  // The seeds and the persona travel in the task, so the other options needn't be passed on.
  WorkerPool pool(setup.program, {"twotone", "rate", "--content", o.content}, jobs);
  const int perLevel = o.seeds * static_cast<int>(personas.size());
  if (setup.progress && !o.quiet)
    pool.OnProgress([&](const PoolProgress& p, const std::vector<RatedRound>& rounds) {
      // The callback holds references to locals of this function, which is fine because the pool
      // calls it from within Run, before they go.
      ShowProgress(p, rounds, chosen, perLevel, err);
    });
  std::vector<RatedRound> rounds;
  const auto start = std::chrono::steady_clock::now();
  const bool played = pool.Run(Tasks(chosen, personas, o), rounds, why);
  // Wipes the progress line first, so that neither an error nor the table starts behind its
  // remains.
  if (setup.progress && !o.quiet) err << "\r\x1b[K" << std::flush;
  if (!played) {
    err << "twotone rate: " << why << "\n";
    return 1;
  }
  std::vector<PlayedLevel> levels;
  // Level numbers start at 1 and the vector at 0. `chosen` holds numbers from 1 to `count`, so the
  // index is in range.
  for (int l : chosen) levels.push_back(content.levels[static_cast<size_t>(l - 1)]);
  Rating rating = BuildRating(levels, personas, rounds);
  // BuildRating is given just levels, personas and rounds. The facts about the run are filled in
  // here, before the table, the JSON and the chart read the rating; the chart's heading shows
  // `seeds`.
  rating.contentDir = o.content;
  rating.firstSeed = o.firstSeed;
  rating.seeds = o.seeds;
  rating.jobs = jobs;
  rating.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintTable(rating, out);
  char speed[64];
  std::snprintf(speed, sizeof speed, "%.1f s on %d jobs (%.1f rounds/s)", rating.seconds, jobs,
                static_cast<double>(rounds.size()) / std::max(rating.seconds, 1e-9));
  out << "rated " << rounds.size() << " rounds (seeds " << o.firstSeed << "-" << o.firstSeed + o.seeds - 1 << ") in "
      << speed << "\n";
  if (!WriteOutputs(rating, rounds, o.out, out, err)) return 1;
  // Faults are looked for after the files are written, so a rating that ends with status 1 still
  // leaves its results to look at.
  int faults = 0;
  // Goes through two functions by pointer, the bands first and then the order of the personas, and
  // prints what both return in the same way.
  for (auto* list : {&BandFaults, &OrderFaults})
    for (const RatingFault& f : (*list)(rating)) {
      err << "twotone rate: " << f.text << "\n";
      ++faults;
    }
  return faults == 0 ? 0 : 1;
}

}  // namespace

int RateCommand(int argc, const char* const argv[], const RateCommandSetup& setup, std::ostream& out,
                std::ostream& err) {
  CLI::App app{"Rates levels: plays each many times per persona and tells how often each persona wins."};
  app.name("twotone rate");
  app.footer(
      "Writes rating.json and difficulty.png into --out. A round of the table plays again with\n"
      "  twotone --headless --bot --persona P --level L --seed S\n"
      "Exit status: 0 every level in its bands and the personas in order; 1 a level outside its band\n"
      "(\"difficulty\" in its file), a weaker persona winning more than a stronger one can, or a setup\n"
      "problem; 2 a bad command line.");
  RateOptions o;
  o.content = setup.defaultContent;
  // Taken as text so that `whole` and the list code below can word the errors and check the ranges
  // themselves.
  std::string seeds, firstSeed, jobs, personas;
  app.add_option("--content", o.content, "Content folder")->type_name("DIR");
  app.add_option("--levels", o.levels, "Levels to rate, like 1-5 or 2,7-9 (default: every level)")->type_name("LIST");
  app.add_option("--seeds", seeds, "Rounds per level and persona, one seed each (default 200)")->type_name("N");
  app.add_option("--first-seed", firstSeed, "The first of the seeds (default 1)")->type_name("N");
  app.add_option("--personas", personas, "Personas to rate, like novice,casual (default: all)")->type_name("LIST");
  app.add_option("--jobs", jobs, "Worker processes at a time (default: every core)")->type_name("N");
  app.add_option("--out", o.out, "Folder for rating.json and difficulty.png (default: rating)")->type_name("DIR");
  app.add_flag("--quiet", o.quiet, "No progress line");
  // The empty group name keeps this option out of the help text. It takes exactly four values, so
  // PlayAsWorker may index them without checking.
  app.add_option("--worker", o.worker, "Plays one run of rounds, a line of JSON each (rate starts these itself)")
      ->expected(4)
      ->group("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help arrives as an exception too, with code 0. The parser's various other codes
    // all become 2, the status for a bad command line.
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }
  std::vector<std::string> problems;
  // An option not given leaves `value` at its default. A bad one is added to `problems`, so that
  // one run reports all of them together.
  auto whole = [&](const char* name, const std::string& text, uint64_t lo, uint64_t max, auto& value) {
    if (!app.count(name)) return;
    auto v = WholeNumber(text, max);
    if (v && *v >= lo) value = static_cast<std::remove_reference_t<decltype(value)>>(*v);
    else problems.push_back(std::string(name) + ": expected a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(max) + ", got \"" + text + "\"");
  };
  whole("--seeds", seeds, 1, MAX_SEEDS, o.seeds);
  // The upper limit leaves room for MAX_SEEDS more, so the first seed plus the number of seeds
  // can't wrap around.
  whole("--first-seed", firstSeed, 0, std::numeric_limits<uint64_t>::max() - MAX_SEEDS, o.firstSeed);
  whole("--jobs", jobs, 1, MAX_JOBS, o.jobs);
  if (app.count("--personas")) {
    std::stringstream list(personas);
    // Empty names are skipped: "novice,,casual" gives two personas, while "," gives none and is a
    // problem.
    for (std::string name; std::getline(list, name, ',');)
      if (!name.empty()) o.personas.push_back(name);
    if (o.personas.empty()) problems.push_back("--personas: expected names like novice,casual, got \"" + personas + "\"");
  }
  if (o.content.empty()) problems.push_back("--content: expected a path, got an empty one");
  if (o.out.empty()) problems.push_back("--out: expected a path, got an empty one");
  if (!problems.empty()) {
    for (auto& p : problems) err << "twotone rate: " << p << "\n";
    return 2;
  }
  if (!o.worker.empty()) return PlayAsWorker(o, out, err);
  return Rate(o, setup, out, err);
}
