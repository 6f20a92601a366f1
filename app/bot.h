// The autoplayer: plays as a finger would, only through the input layer. It
// taps the guide page, drags toward people of the rider's colour and away
// from the others, and presses the win or lose page's button.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

class Bot : public eng::EngineModule {
 public:
  // Asked before pressing a win or lose page's button; false leaves the page
  // up (a run that stops there).
  void SetMayPressPage(std::function<bool()> fn) { _mayPressPage = std::move(fn); }
  // Steers into the other colour instead, so the round is lost (for tests
  // of the lose page).
  void SetPlaysToLose(bool on) { _playsToLose = on; }
  void BeginFrame() override;

 private:
  enum class Finger { Up, Tapping, Dragging };
  void TapAt(const eng::Vec2& screen);
  bool TapPageButton();
  void Steer();
  float ChooseLane(float riderX, float riderZ, bool riderBlue) const;

  Finger _finger = Finger::Up;
  eng::Vec2 _pointer{0, 0};
  int _cooldown = 0;  // frames to wait before the next tap
  std::function<bool()> _mayPressPage;
  bool _playsToLose = false;
  mutable std::vector<std::pair<eng::Vec3, bool>> _ahead;  // reused: people ahead and whether they match
};

// Centre of an object's UI rectangle on the screen; false when it has none.
bool ScreenCentreOf(eng::SceneObject* o, eng::Vec2& centre);
