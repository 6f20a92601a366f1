// The autoplayer: plays as a finger would, only through the input layer. It
// taps the guide page, drags toward people of the rider's colour and away
// from the others, and presses the win or lose page's button. Like a person
// it looks at a page for a moment before pressing, so pictures and
// recordings of a run show every page. A persona (persona.h) makes it play
// like a less skilled player: later, shakier, shorter-sighted, with a
// slower thumb and now and then the wrong colour; with none it plays its best.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/persona.h"
#include "platform/core/engine_module.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

class Bot : public eng::EngineModule {
 public:
  // How long a page is up before the bot presses it: a person's reaction,
  // in seconds of real (unscaled) time.
  static constexpr double REACTION_SECONDS = 1.0;
  explicit Bot(const eng::Engine& engine) : _engine(engine) {}
  // Off: the win and lose pages stay up for someone else to press (the
  // browser game's test presses them like a person).
  void SetPressesPages(bool on) { _pressesPages = on; }
  // Steers into the other colour instead, so the round is lost (for tests
  // of the lose page).
  void SetPlaysToLose(bool on) { _playsToLose = on; }
  // Plays as `persona` does, its own luck drawn from `roundSeed` (the game's
  // seed for the run), so the same seed and persona play the same round.
  void SetPersona(const Persona& persona, uint64_t roundSeed);
  const Persona& persona() const { return _persona; }

  void BeginFrame() override;

 private:
  enum class Finger { Up, Tapping, Dragging };
  void TapAt(const eng::Vec2& screen);
  // Taps what `target` shows once it has been up for the reaction time.
  void TapWhenSeen(eng::SceneObject* target);
  bool TapPageButton();
  void Steer();
  float ChooseLane(float riderX, float riderZ, bool riderBlue) const;
  // Whether the persona reads the colour of the troop `person` stands in wrong.
  bool Misreads(const eng::SceneObject& person) const;
  // The lane chosen `reactionTicks` ago (the oldest one while the line fills).
  float Delayed(float lane);
  // The aim error's wander over one frame of `seconds`.
  float WanderAim(double seconds);
  void ForgetSteering();

  const eng::Engine& _engine;
  Finger _finger = Finger::Up;
  eng::Vec2 _pointer{0, 0};
  int _cooldown = 0;  // frames to wait before the next tap
  eng::ObjectRef _seen;  // what the bot is looking at
  double _seenFor = 0;   // and for how long, in real seconds
  bool _pressesPages = true;
  bool _playsToLose = false;
  mutable std::vector<std::pair<eng::Vec3, bool>> _ahead;  // reused: people ahead and whether they match
  Persona _persona;
  PersonaRandom _luck;
  std::array<float, Persona::MAX_REACTION_TICKS + 1> _lanes{};  // lanes chosen, a ring
  int _laneHead = 0, _laneCount = 0;
  float _aimError = 0;  // world units across the road
};

// Centre of an object's UI rectangle on the screen; false when it has none.
bool ScreenCentreOf(eng::SceneObject* o, eng::Vec2& centre);
