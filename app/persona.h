// Kinds of player for the autoplayer, read from personas.json in a content
// folder: how late it reacts, how steady its thumb is, how far down the road
// it looks, how often it goes for the wrong colour and how fast its thumb can
// drag. A persona's own luck (the wobble of its aim, which troops it misreads)
// comes from a stream of its own derived from the round's seed, never from
// the game's random numbers, so a round with a persona plays the same road
// as without one and replays exactly from its seed.
//
// personas.json:
//   { "personas": [ { "name": "casual", "reactionTicks": 10, "steeringNoise": 0.4,
//                     "lookAhead": 16, "wrongColourRate": 0.05, "dragSpeed": 0.6 }, ... ] }
// A field left out keeps the autoplayer's own value (the defaults below,
// which are how the autoplayer plays with no persona at all). At most
// MAX_PERSONAS personas, each name once, lower-case letters, digits, '-' and
// '_'; the file at most MAX_FILE_BYTES.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/content.h"

struct Persona {
  static constexpr int MAX_REACTION_TICKS = 120;

  std::string name = "autoplayer";
  // Ticks between the bot seeing the road (people, their colours, its own
  // colour after a jump) and its thumb acting on it: 0 to MAX_REACTION_TICKS.
  int reactionTicks = 0;
  // World units: the spread of a slowly wandering error in where the thumb
  // aims across the road (0: none), 0 to 5.
  float steeringNoise = 0;
  // World units down the road the bot plans over, 2 to 100.
  float lookAhead = 22;
  // The share of troops whose colour it gets wrong, going for the other
  // colour or steering clear of its own, 0 to 1.
  float wrongColourRate = 0;
  // The fastest the thumb drags sideways, in screen widths per second of
  // real time, 0.05 to 10 (the autoplayer's own steering stays well under 10).
  float dragSpeed = 10;
};

struct PersonaList {
  static constexpr const char* FILE_NAME = "personas.json";
  static constexpr size_t MAX_FILE_BYTES = 64 * 1024;
  static constexpr int MAX_PERSONAS = 32;

  std::vector<Persona> personas;
  const Persona* Find(const std::string& name) const;
  // "novice, casual, expert"
  std::string Names() const;
};

// Reads personas.json of `contentDir`. A folder without one is no problem
// (`out` stays empty, `present` false); every problem of a file that is
// there lands in `problems`, located like the loader's ("personas.json:
// /personas/1/lookAhead: ..."), and `out` keeps the personas that read well.
bool LoadPersonas(const std::string& contentDir, PersonaList& out, std::vector<eng::ContentProblem>& problems,
                  bool* present = nullptr);

// A persona's own random numbers: a small generator of our own arithmetic,
// seeded from the round's seed, the same on every compiler.
class PersonaRandom {
 public:
  explicit PersonaRandom(uint64_t roundSeed = 1) { Seed(roundSeed); }
  void Seed(uint64_t roundSeed);
  uint64_t Next();
  // Uniform in [0, 1).
  double Uniform();
  // Roughly normal with mean 0 and spread 1 (a sum of four uniforms, scaled),
  // bounded to about +-3.5: no library maths, so every platform agrees.
  double Normal();
  // A value fixed by `key` and this stream's seed, uniform in [0, 1): the
  // same key gets the same draw however often or in which order it is asked.
  double UniformFor(uint64_t key) const;

 private:
  uint64_t _state = 0;
  uint64_t _salt = 0;
};
