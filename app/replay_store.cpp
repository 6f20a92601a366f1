/*
 * Keeps a bounded history of replay files in one folder. StoreLastReplay moves the existing last
 * replay to the next number, writes the new one in its place and then deletes the lowest numbers
 * beyond the limit. The history lives only in the file names, which Rounds reads again on each
 * call.
 */
#include "app/replay_store.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* ROUND_PREFIX = "round-";

// N of "round-N.twotone-replay"; -1 for any other name.
long long RoundNumber(const std::string& name) {
  const std::string prefix = ROUND_PREFIX, extension = REPLAY_EXTENSION;
  if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return -1;
  long long n = -1;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - extension.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // The whole middle part must be digits: "7x" stops before last, and a number too large for long
  // long sets ec, so both give -1.
  return ec == std::errc() && end == last && n >= 0 ? n : -1;
}

std::vector<std::pair<long long, fs::path>> Rounds(const fs::path& dir) {
  std::vector<std::pair<long long, fs::path>> rounds;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const long long n = RoundNumber(it->path().filename().string());
    if (n >= 0) rounds.emplace_back(n, it->path());
  }
  // Directory order is unspecified. Sorting by number puts 9 before 10 and leaves the highest at
  // the back, which StoreLastReplay relies on.
  std::sort(rounds.begin(), rounds.end());
  return rounds;
}

}  // namespace

std::string ReplayFolderBeside(const std::string& savePath) {
  return (fs::path(savePath).parent_path() / "replays").string();
}

bool StoreLastReplay(const std::string& dir, const Replay& replay, std::string& problem) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    problem = "cannot make " + dir + " (" + ec.message() + ")";
    return false;
  }
  const fs::path last = fs::path(dir) / LAST_REPLAY_NAME;
  auto rounds = Rounds(dir);
  if (fs::is_regular_file(last, ec)) {
    const long long next = rounds.empty() ? 1 : rounds.back().first + 1;
    const fs::path kept = fs::path(dir) / (ROUND_PREFIX + std::to_string(next) + REPLAY_EXTENSION);
    fs::rename(last, kept, ec);
    if (!ec) rounds.emplace_back(next, kept);
  }
  if (!WriteReplayFile(last.string(), replay, problem)) return false;
  // The last one and KEPT_REPLAYS - 1 rounds before it.
  const size_t keep = KEPT_REPLAYS - 1;
  // With KEPT_REPLAYS at 20, keep is 19, so 21 rounds lose the first two. Adding keep to i avoids
  // an unsigned wrap when there are fewer rounds.
  for (size_t i = 0; i + keep < rounds.size(); ++i) fs::remove(rounds[i].second, ec);
  return true;
}
