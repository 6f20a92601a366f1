// The autoplayer: plays as a finger would, only through the input layer. It
// taps the guide page, drags toward people of the rider's colour and away
// from the others, and presses the win or lose page's button. Like a person
// it looks at a page for a moment before pressing, so pictures and
// recordings of a run show every page.
#pragma once

#include <utility>
#include <vector>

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

  void BeginFrame() override;

 private:
  enum class Finger { Up, Tapping, Dragging };
  void TapAt(const eng::Vec2& screen);
  // Taps what `target` shows once it has been up for the reaction time.
  void TapWhenSeen(eng::SceneObject* target);
  bool TapPageButton();
  void Steer();
  float ChooseLane(float riderX, float riderZ, bool riderBlue) const;

  const eng::Engine& _engine;
  Finger _finger = Finger::Up;
  eng::Vec2 _pointer{0, 0};
  int _cooldown = 0;  // frames to wait before the next tap
  eng::ObjectRef _seen;  // what the bot is looking at
  double _seenFor = 0;   // and for how long, in real seconds
  bool _pressesPages = true;
  bool _playsToLose = false;
  mutable std::vector<std::pair<eng::Vec3, bool>> _ahead;  // reused: people ahead and whether they match
};

// Centre of an object's UI rectangle on the screen; false when it has none.
bool ScreenCentreOf(eng::SceneObject* o, eng::Vec2& centre);
