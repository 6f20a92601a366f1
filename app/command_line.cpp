/*
 * Turns the program's arguments into a CommandLine, or into messages and an exit code. CLI11
 * places the options first, storing flags directly and most values as text; a Checker then
 * converts each text, collecting problems instead of stopping at the first. Checks across options
 * follow, and only a command line with no problems reaches the last steps, which settle what
 * follows from the options together. The seed for a windowed run is chosen separately, from the
 * parsed result.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "app/version.h"

namespace {

// The messages and the help text spell these two limits out as 0.001 and 0.5, so a change here has
// to be made there too.
constexpr float MIN_FRAME_TIME = 0.001f;
constexpr float MAX_FRAME_TIME = 0.5f;
// Also keeps both sides well inside an int, which Size casts them to.
constexpr int MAX_WINDOW_SIDE = 16384;

// Cuts long text to its first 40 bytes so that a huge argument cannot swamp the message it is
// quoted in.
std::string Quoted(const std::string& text) {
  constexpr size_t SHOWN = 40;
  return "\"" + (text.size() > SHOWN ? text.substr(0, SHOWN) + "..." : text) + "\"";
}

// The whole text must be the number, so "0.5s" fails because parsing stops before the end.
// from_chars also reads "inf" and "nan", hence the isfinite test.
std::optional<float> FiniteNumber(const std::string& text) {
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Options read as text and turned into values once CLI11 has placed them.
struct Texts {
  std::string frames, rounds, seed, frameTime, size, speed, level;
  std::string content, checkContent, input, prefs, log, screenshot, record, replay;
};

// Repeated as words in the --speed message and its help line; keep them in step.
constexpr double MIN_REPLAY_SPEED = 0.25, MAX_REPLAY_SPEED = 16;

// Converts option texts and gathers what is wrong with them. An option that was not given, or
// whose value is refused, adds nothing to the result, so defaults already in the output survive.
class Checker {
 public:
  explicit Checker(CLI::App& app) : _app(app) {}
  const std::vector<std::string>& problems() const { return _problems; }
  // Tells an option given with an empty value from one left out, which the text alone cannot.
  // CLI11 throws for a name it does not know, so `name` must be one that AddOptions registers.
  bool Given(const char* name) const { return _app.count(name) > 0; }

  // `max` must fit in T, because the cast below does not check; it is also the upper bound the
  // message shows.
  template <typename T>
  void Whole(const char* name, const std::string& text, uint64_t max, T& out) {
    if (!Given(name)) return;
    if (auto v = WholeNumber(text, max)) {
      out = static_cast<T>(*v);
      return;
    }
    Problem(name, "expected a whole number from 0 to " + std::to_string(max) + ", got " + Quoted(text));
  }

  void FrameTime(const std::string& text, float& out) {
    if (!Given("--frame-time")) return;
    auto v = FiniteNumber(text);
    // Both ends are allowed. The text is parsed as a float, so "0.001" becomes the very value of
    // MIN_FRAME_TIME and passes.
    if (v && *v >= MIN_FRAME_TIME && *v <= MAX_FRAME_TIME) {
      out = *v;
      return;
    }
    Problem("--frame-time", "expected seconds from 0.001 to 0.5, got " + Quoted(text));
  }

  void Size(const std::string& text, int& width, int& height) {
    if (!Given("--size")) return;
    // Splits at the first x: "450x800" gives 450 and 800, while "450x800x2" leaves "800x2" for the
    // height, which is not all digits and fails.
    size_t x = text.find_first_of("xX");
    // Without an x there is nothing to split, and both sides stay empty so the one message below
    // covers it.
    auto w = x == std::string::npos ? std::nullopt : WholeNumber(text.substr(0, x), MAX_WINDOW_SIDE);
    auto h = x == std::string::npos ? std::nullopt : WholeNumber(text.substr(x + 1), MAX_WINDOW_SIDE);
    // WholeNumber lets 0 through, so it is ruled out here. Width and height are set together or
    // not at all.
    if (w && h && *w > 0 && *h > 0) {
      width = static_cast<int>(*w);
      height = static_cast<int>(*h);
      return;
    }
    Problem("--size", "expected WIDTHxHEIGHT in pixels (each 1 to " + std::to_string(MAX_WINDOW_SIDE) +
                          "), like 450x800, got " + Quoted(text));
  }

  // A path that must name something: never an empty one.
  void Path(const char* name, const std::string& text, std::string& out) {
    if (!Given(name)) return;
    if (text.empty()) {
      Problem(name, "expected a path, got an empty one");
      return;
    }
    out = text;
  }

  // An input script or a replay must be a file we can read, not a folder or a device.
  void InputFile(const char* name, const std::string& text, const char* kind, std::string& out) {
    // Path leaves `out` alone when the option is absent or empty, so `out` has to start empty for
    // the next line to stop there.
    Path(name, text, out);
    if (out.empty()) return;
    std::error_code ec;
    // With the error code, a path that cannot be examined is reported as a problem instead of
    // throwing. Links are followed, so a link to a regular file passes.
    auto status = std::filesystem::status(out, ec);
    if (!std::filesystem::exists(status)) {
      Problem(name, "no such file: " + out);
      out.clear();
    } else if (!std::filesystem::is_regular_file(status)) {
      Problem(name, out + " is not a regular file (" + kind + ")");
      out.clear();
    }
  }

  void Speed(const std::string& text, double& out) {
    if (!Given("--speed")) return;
    auto v = FiniteNumber(text);
    // 0.25 and 16 are exact in binary, so comparing the float with these double limits accepts
    // both ends.
    if (v && *v >= MIN_REPLAY_SPEED && *v <= MAX_REPLAY_SPEED) {
      out = *v;
      return;
    }
    Problem("--speed", "expected a speed from 0.25 to 16, got " + Quoted(text));
  }

  void Problem(const std::string& name, const std::string& what) { _problems.push_back(name + ": " + what); }

 private:
  CLI::App& _app;
  std::vector<std::string> _problems;
};

// CLI11 keeps references to the fields of `cl` and `t` and fills them during parse, so both must
// outlive that call.
void AddOptions(CLI::App& app, CommandLine& cl, Texts& t) {
  // --version, like --help, ends parsing by throwing; ParseCommandLine catches it and turns it
  // into exit code 0.
  app.set_version_flag("--version", std::string("twotone ") + TwotoneVersion());
  app.add_flag("--headless", cl.headless, "Play without a window");
  app.add_option("--size", t.size, "Window size in pixels (default 450x800)")->type_name("WxH");
  app.add_flag("--stats", cl.stats, "Print frame-time figures when the run ends");
  app.add_flag("--sound", cl.sound, "Play sound even when headless (on by default with a window)");
  app.add_option("--content", t.content, "Content folder")->type_name("DIR");
  app.add_option("--check-content", t.checkContent, "Check a content folder, print every problem, and exit")
      ->type_name("DIR");
  app.add_option("--seed", t.seed, "Random seed (headless default 1; a window draws a fresh one)")->type_name("N");
  app.add_option("--frame-time", t.frameTime,
                 "Seconds of real time a headless frame stands for, 0.001 to 0.5 (default 1/60); "
                 "it runs every tick they hold")
      ->type_name("SECONDS");
  app.add_option("--frames", t.frames, "Stop after this many frames")->type_name("N");
  app.add_option("--rounds", t.rounds,
                 "Stop at the guide page after this many decided rounds (headless --bot without --frames: 1)")
      ->type_name("N");
  app.add_option("--input", t.input, "Scripted input file (timed pointer and key events)")->type_name("FILE");
  app.add_flag("--bot", cl.run.bot, "Let the autoplayer play");
  // Stored directly rather than through Texts; CheckCombinations refuses an empty name.
  app.add_option("--persona", cl.run.persona,
                 "The autoplayer plays as this persona of the content's personas.json (novice, casual, expert)")
      ->type_name("NAME");
  app.add_option("--level", t.level, "Play this level (from 1) on a save kept in memory; no save file is touched")
      ->type_name("N");
  app.add_option("--prefs", t.prefs, "Save file (default: the per-user save)")->type_name("FILE");
  app.add_option("--log", t.log, "Write every engine log line, with frame and game time, to this file")
      ->type_name("FILE");
  app.add_flag("--quiet", cl.quiet, "Print only round lines and warnings");
  app.add_flag("--verbose", cl.verbose, "Echo the engine's own log lines to standard error");
  app.add_option("--screenshot", t.screenshot, "Write a PNG of the last frame (offscreen when headless)")
      ->type_name("FILE");
  app.add_option("--record", t.record, "Write the run as a replay to this file when it ends")->type_name("FILE");
  app.add_option("--replay", t.replay,
                 "Play a replay: in a window at its own pace (space pauses, the right arrow steps a tick), "
                 "headless as fast as it goes, printing its rounds and its final state checksum")
      ->type_name("FILE");
  app.add_flag("--verify", cl.run.verify,
               "With --replay, headless: check the replay's state checksums; exits 1 at the first tick that differs");
  app.add_option("--speed", t.speed, "With --replay in a window: play this many times as fast, 0.25 to 16")
      ->type_name("N");
}

// Options that contradict each other.
void CheckCombinations(Checker& check, const CommandLine& cl) {
  // The tests are independent, so one command line can earn several messages in a single run.
  if (cl.headless && check.Given("--size")) check.Problem("--size", "sets the window's size; --headless has no window");
  if (cl.quiet && cl.verbose) check.Problem("--verbose", "asks for more lines and --quiet for fewer: pick one");
  if (check.Given("--persona") && cl.run.persona.empty()) check.Problem("--persona", "expected a persona's name, got an empty one");
  // Looks at the name rather than at Given, so an empty --persona gets the message above and not
  // this one as well.
  if (!cl.run.persona.empty() && !cl.run.bot) check.Problem("--persona", "tells the autoplayer how to play: add --bot");
  if (check.Given("--level") && check.Given("--prefs"))
    check.Problem("--level", "plays on a save kept in memory; --prefs names a save file: pick one");
  const bool replay = check.Given("--replay");
  // --frames and --rounds are not in this list, so they may still accompany a replay.
  for (const char* other : {"--bot", "--input", "--seed", "--prefs", "--record", "--level"})
    if (replay && check.Given(other))
      check.Problem(other, "a replay brings its own input, seed and save: leave it out with --replay");
  if (!replay && cl.run.verify) check.Problem("--verify", "checks a replay: give it one with --replay FILE");
  if (!replay && check.Given("--speed"))
    check.Problem("--speed", "sets a replay's pace: give it one with --replay FILE");
  if (cl.run.verify && check.Given("--speed")) check.Problem("--speed", "--verify plays headless, as fast as it goes");
}

// Headless with nobody to press: refused unless --frames bounds the run.
bool CheckSomeonePresses(const CommandLine& cl, bool framesGiven, std::ostream& err) {
  // A window has a person in front of it, and a bot, a script or a replay supplies its own
  // presses.
  if (!cl.headless || cl.run.bot || !cl.run.inputFile.empty() || !cl.replayFile.empty()) return true;
  if (!framesGiven) {
    err << "twotone: nothing would press in this run: --headless without --bot or --input leaves the guide page "
           "waiting for a tap forever.\n"
           "  Let the autoplayer play: --bot\n"
           "  Script the taps:         --input FILE (see the README for its events)\n"
           "  Watch a replay:          --replay FILE\n"
           "  Play it yourself:        leave out --headless (a window opens)\n"
           "  Just run some frames:    --frames N\n";
    return false;
  }
  // --frames ends the run by itself, so this is only a notice and --quiet drops it.
  if (!cl.quiet) err << "twotone: nothing presses in this run (no --bot, no --input): the guide page waits\n";
  return true;
}

}  // namespace

// Digits only: signs, spaces and "1e3" fail, while "007" is 7. A number too big for 64 bits, such
// as 18446744073709551616, is refused through `ec` rather than wrapping round.
std::optional<uint64_t> WholeNumber(const std::string& text, uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// True means go on and run. False means stop with `exitCode`, which is set only in that case and
// is 0 after --help or --version.
bool ParseCommandLine(int argc, const char* const argv[], CommandLine& cl, int& exitCode, std::ostream& out,
                      std::ostream& err) {
  CLI::App app{"Twotone: steer the rider, grow the crowd, beat the bosses."};
  app.name("twotone");
  app.footer(
      "The game runs in ticks of 1/60 s; a headless frame stands for --frame-time seconds and runs every tick\n"
      "they hold. A run stops at --frames, after --rounds (at the next guide page), when a script has ended and\n"
      "the game has waited 10 s for a tap, at the end of a replay, or when the window closes. Headless, with no\n"
      "--frames, a run in which no round is decided for 30 minutes of ticks stops as stuck.\n"
      "Exit status: 0 the run did what was asked; 1 a setup problem, or a run that stopped short (stuck, a\n"
      "script that ended before its rounds, a replay that went another way); 2 a bad command line; 3 a replay\n"
      "of another game version or other content.\n"
      "twotone rate --help: rating levels, many rounds per persona, in parallel.");
  Texts t;
  AddOptions(app, cl, t);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints help and version text to `out` and errors to `err`. CLI11 has a code of its own for
    // each kind of error; they all become 2, the status the footer promises for a bad command
    // line.
    int code = app.exit(e, out, err);
    exitCode = code == 0 ? 0 : 2;
    return false;
  }
  Checker check(app);
  RunOptions& o = cl.run;
  // The limits passed here are the largest values of the signed types, so a count that is accepted
  // cannot turn negative.
  check.Whole("--frames", t.frames, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), o.frames);
  check.Whole("--rounds", t.rounds, static_cast<uint64_t>(std::numeric_limits<int>::max()), o.rounds);
  check.Whole("--seed", t.seed, std::numeric_limits<uint64_t>::max(), o.seed);
  check.FrameTime(t.frameTime, o.frameTime);
  check.Whole("--level", t.level, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()), o.level);
  // Whole accepts 0, but levels count from 1.
  if (check.Given("--level") && o.level == 0) check.Problem("--level", "expected a level from 1, got 0");
  check.Size(t.size, cl.windowWidth, cl.windowHeight);
  check.Path("--content", t.content, o.contentDir);
  check.Path("--check-content", t.checkContent, cl.checkContentDir);
  check.InputFile("--input", t.input, "a script is a text file of timed events", o.inputFile);
  check.InputFile("--replay", t.replay, "a replay is a file the game wrote", cl.replayFile);
  check.Path("--record", t.record, cl.recordFile);
  check.Speed(t.speed, cl.replaySpeed);
  check.Path("--prefs", t.prefs, o.prefsFile);
  check.Path("--log", t.log, o.logFile);
  check.Path("--screenshot", t.screenshot, o.screenshotFile);
  CheckCombinations(check, cl);
  // Reports everything found so far at once, so the user can mend the whole command line in one
  // go.
  if (!check.problems().empty()) {
    for (auto& p : check.problems()) err << "twotone: " << p << "\n";
    err << "Run with --help for more information.\n";
    exitCode = 2;
    return false;
  }
  // Remembered because the seed's value cannot show whether it was typed or is the default;
  // WindowSeed needs to know.
  cl.seedGiven = check.Given("--seed");
  // --verify without --replay has been refused by now, so this cannot leave a headless run with
  // nobody to press.
  if (cl.run.verify) cl.headless = true;  // a check, not a show
  cl.checkContent = check.Given("--check-content");
  bool framesGiven = check.Given("--frames");
  // A content check plays nothing, so it leaves before the question of who presses; otherwise
  // --headless with --check-content would be refused.
  if (cl.checkContent) return true;
  if (!CheckSomeonePresses(cl, framesGiven, err)) {
    exitCode = 2;
    return false;
  }
  // The autoplayer alone, unbounded, plays one round: the saved level, its
  // page pressed, up to the next level's guide page.
  if (cl.headless && o.bot && !framesGiven && !check.Given("--rounds")) o.rounds = 1;
  return true;
}

// A typed seed is used as it is, even 0; otherwise two 32-bit draws from the system fill the high
// and low halves, so windowed runs differ from one another.
uint64_t WindowSeed(const CommandLine& cl) {
  if (cl.seedGiven) return cl.run.seed;
  std::random_device system;
  return (static_cast<uint64_t>(system()) << 32) ^ system();
}
