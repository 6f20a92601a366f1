/*
 * Plays one round with the autoplayer in a GameSession, works out where a lost one was lost, and
 * carries the result as a line of JSON. PlayRatedRound steps the session and has RoundWatch
 * compare the crowds after each step, which gathers the road losses per piece. Once the round is
 * decided, Judge weighs those losses against the hit points the bosses have left. ToJson and
 * FromJson are a pair: the keys one writes are those the other demands.
 */
#include "app/rated_round.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/game_session.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "game/track/road_manager.h"

namespace {

int CrowdOf(const Player::Rows& rows) {
  int n = 0;
  for (const Player::Row& row : rows) n += static_cast<int>(row.size());
  return n;
}

// Watches a round from the outside, frame by frame, touching nothing: how
// many people each crowd loses on which road piece until the finish.
class RoundWatch {
 public:
  // Counts only from the start of play until the player arrives. The first frame watched just sets
  // the counts to compare with, as there is nothing earlier to subtract from.
  void AfterFrame() {
    Player* player = PeopleManager::Instance()->player.Get();
    if (!GameState::IsStateStart() || !player || player->_isArrive) return;
    const int blue = CrowdOf(player->blueListQueue), red = CrowdOf(player->redListQueue);
    if (_watching && (blue < _blue || red < _red)) {
      Piece& piece = PieceUnder(player->object().position().z);
      // One crowd may grow while the other shrinks, so a gain is held at 0: blue 12 to 9 and red 5
      // to 8 adds 3 to blueLost and nothing to redLost.
      piece.blueLost += std::max(0, _blue - blue);
      piece.redLost += std::max(0, _red - red);
    }
    _watching = true;
    _blue = blue;
    _red = red;
  }

  // Where the round was lost, once it has been.
  void Judge(RatedRound& r) const {
    PeopleManager* pm = PeopleManager::Instance();
    const Boss* blueBoss = pm->blueBoss.Get();
    const Boss* redBoss = pm->redBoss.Get();
    // A crowd is beaten when its people are gone and its boss still stands; a boss that is not
    // there beats nobody.
    const bool blueBeaten = blueBoss && !blueBoss->IsDie() && pm->bluePeoples.empty();
    const bool redBeaten = redBoss && !redBoss->IsDie() && pm->redPeoples.empty();
    r.beaten = blueBeaten && redBeaten ? "both" : blueBeaten ? "blue" : redBeaten ? "red" : "";
    int blueLost = 0, redLost = 0;
    for (const Piece& p : _pieces) {
      blueLost += p.blueLost;
      redLost += p.redLost;
    }
    // The road decided it when every beaten crowd lost at least as many
    // people there as its boss had hit points left.
    const bool blueOnRoad = !blueBeaten || blueLost >= blueBoss->hp;
    // The boss pointer is read only for a beaten crowd, which implies that the boss exists. With 7
    // hit points left, 9 people lost on the road put the loss there, and 5 leave it at the fight.
    const bool redOnRoad = !redBeaten || redLost >= redBoss->hp;
    r.lostAt = blueBeaten && redBeaten ? "both fights" : blueBeaten ? "blue fight" : redBeaten ? "red fight" : "fight";
    if (!(blueBeaten || redBeaten) || !blueOnRoad || !redOnRoad) return;
    int most = 0;
    for (const Piece& p : _pieces) {
      // Losses of a crowd that was not beaten are left out, as they did not decide the round. On a
      // tie the piece recorded first keeps the name.
      const int lost = (blueBeaten ? p.blueLost : 0) + (redBeaten ? p.redLost : 0);
      if (lost > most) {
        most = lost;
        r.lostAt = p.name;
      }
    }
  }

 private:
  struct Piece {
    int index = -1;
    std::string name;
    int blueLost = 0, redLost = 0;
  };

  // The reference points into _pieces and holds until the next piece is added, so use it at once.
  // Without a matching piece the loss goes to an entry named "road" with index -1.
  Piece& PieceUnder(float z) {
    int index = -1;
    std::string name = "road";
    if (RoadManager* roads = FindRoads()) {
      for (const eng::ObjectRef& ref : roads->roads) {
        const eng::SceneObject* piece = ref.Get();
        if (!piece) continue;
        const float start = piece->position().z;
        // The far end is excluded, so a position on a seam belongs to the piece that starts there.
        if (z >= start && z < start + roads->step) {
          const Road* road = piece->GetBehaviour<Road>();
          index = road ? road->index : -1;
          name = piece->name();
        }
      }
    }
    for (Piece& p : _pieces)
      if (p.index == index && p.name == name) return p;
    _pieces.push_back({index, name});
    return _pieces.back();
  }

  // The playing level's own road manager (never Instance(), which would add
  // one to the scene when there is none).
  RoadManager* FindRoads() {
    if (RoadManager* cached = _roads.Get()) return cached;
    eng::SceneObject* level = LevelManager::Instance()->PlayingLevel();
    _roads = level ? level->GetBehaviourInChildren<RoadManager>() : nullptr;
    return _roads.Get();
  }

  bool _watching = false;
  int _blue = 0, _red = 0;
  std::vector<Piece> _pieces;
  eng::Ref<RoadManager> _roads;
};

}  // namespace

std::string RatedRound::ToJson() const {
  nlohmann::json j{{"level", level},   {"persona", persona}, {"seed", seed},     {"won", won},
                   {"blue", blue},     {"red", red},         {"frames", frames}, {"seconds", seconds}};
  if (!won) {
    j["lostAt"] = lostAt;
    j["beaten"] = beaten;
  }
  return j.dump();
}

bool RatedRound::FromJson(const std::string& line, RatedRound& out, std::string& why) {
  try {
    const nlohmann::json j = nlohmann::json::parse(line);
    // Filled apart from out, so a line that fails halfway leaves out untouched. A missing key or a
    // wrong type throws and ends up in why.
    RatedRound r;
    r.level = j.at("level").get<int>();
    r.persona = j.at("persona").get<std::string>();
    r.seed = j.at("seed").get<uint64_t>();
    r.won = j.at("won").get<bool>();
    r.blue = j.at("blue").get<int>();
    r.red = j.at("red").get<int>();
    r.frames = j.at("frames").get<int64_t>();
    r.seconds = j.at("seconds").get<double>();
    if (!r.won) {
      r.lostAt = j.at("lostAt").get<std::string>();
      r.beaten = j.at("beaten").get<std::string>();
    }
    out = std::move(r);
    return true;
  } catch (const std::exception& e) {
    why = std::string("not a rated round (") + e.what() + ")";
    return false;
  }
}

bool PlayRatedRound(const std::string& contentDir, int level, const std::string& persona, uint64_t seed,
                    RatedRound& out, std::string& problem) {
  RunOptions o;
  o.contentDir = contentDir;
  o.bot = true;
  o.persona = persona;
  o.level = level;
  o.seed = seed;
  o.rounds = 1;
  GameSession runner;
  std::vector<std::string> problems;
  if (!runner.Setup(o, problems)) {
    problem = problems.empty() ? "the content did not load" : problems[0];
    return false;
  }
  RoundWatch watch;
  std::ostringstream lines;  // the round line, which the rating does not print
  while (!runner.Finished() && runner.Rounds().empty()) {
    runner.StepFrame(o.frameTime, lines);
    watch.AfterFrame();
  }
  if (runner.Rounds().empty()) {
    problem = "level " + std::to_string(level) + " seed " + std::to_string(seed) + ": no round decided";
    return false;
  }
  const RoundResult& result = runner.Rounds()[0];
  out = RatedRound{};
  out.level = level;
  out.persona = persona;
  out.seed = seed;
  out.won = result.won;
  out.blue = result.blueAtFinish;
  out.red = result.redAtFinish;
  out.frames = result.frames;
  out.seconds = result.gameSeconds;
  // Reads the bosses and crowds as the deciding frame left them, so no further step may come
  // before it.
  if (!out.won) watch.Judge(out);
  return true;
}
