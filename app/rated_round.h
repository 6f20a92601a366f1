// One round of a level played for its rating: the autoplayer as a persona,
// on a save kept in memory, from the guide page's tap until the round is
// decided. It is the round that
//   twotone --headless --bot --persona P --level L --seed S
// plays, so any rated round can be watched again from its line. Besides the
// outcome it notes where a lost round was lost: on the road, when the beaten
// crowd lost at least as many people to the other colour as it fell short by
// (had it kept them, it would have won), at the road piece where it lost the
// most; otherwise at its fight ("blue fight", "red fight", "both fights"):
// the crowd was too small for its boss even without those losses.
#pragma once

#include <cstdint>
#include <string>

struct RatedRound {
  int level = 0;  // as the HUD counts them, from 1
  std::string persona;
  uint64_t seed = 0;
  bool won = false;
  int blue = 0, red = 0;  // the crowds handed to the bosses
  int64_t frames = 0;     // from the start tap to the outcome
  double seconds = 0;     // game seconds, the same stretch
  // For a lost round: "blue fight", "red fight", "both fights", or the
  // template name of a road piece.
  std::string lostAt;
  // For a lost round: the crowd that ran out, "blue", "red" or "both".
  std::string beaten;

  int Crowd() const { return blue + red; }
  // One line of JSON, as a rating worker reports a round.
  std::string ToJson() const;
  // Reads such a line; false with `why` set when it is not one.
  static bool FromJson(const std::string& line, RatedRound& out, std::string& why);
};

// Plays the round; false with `problem` set when the content does not load
// or the round is not decided within the session's stuck guard.
bool PlayRatedRound(const std::string& contentDir, int level, const std::string& persona, uint64_t seed,
                    RatedRound& out, std::string& problem);
