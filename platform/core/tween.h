// Value animations on game time ("tweens"). Each engine keeps its own
// (Engine::tweens()); the static Tweens shorthands start them in the engine
// of the object they animate.
//
// Each animation holds its target by handle and looks it up every tick; a
// target that has gone ends the animation quietly (no completion). The
// default ease is OutQuad (fast start, gentle stop); Linear is the other one
// the game asks for. Completion callbacks run in the frame loop after the
// last value is applied.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class ObjectRef;
class SceneObject;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutSine };
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
float Evaluate(Ease e, float t);

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint32_t id) : _id(id) {}
  TweenHandle& SetEase(Ease e);
  TweenHandle& OnComplete(std::function<void()> fn);
  // Real time instead of game time.
  TweenHandle& SetUnscaled(bool on = true);
  void Kill();
  bool IsActive() const;
  uint32_t id() const { return _id; }

 private:
  uint32_t _id = 0;
};

class TweenStore;

class Tweens {
 public:
  // ---- Generic: apply(eased 0..1) each tick while `target` lives.
  static TweenHandle To(ObjectRef target, float duration, std::function<void(float)> apply);

  // ---- Transform animations
  static TweenHandle Move(SceneObject* o, const Vec3& to, float duration);
  static TweenHandle MoveX(SceneObject* o, float toX, float duration);
  static TweenHandle LocalMoveY(SceneObject* o, float toY, float duration);
  // One arc of `height` above the straight line, landing on `to`; the ease
  // shapes the ground track, the arc itself is a parabola in time.
  static TweenHandle Jump(SceneObject* o, const Vec3& to, float height, float duration);
  // Shortest-path turn to a world rotation.
  static TweenHandle Rotate(SceneObject* o, const Quat& to, float duration);
  // Shakes the local position around where it is: `strength` per axis,
  // `vibrato` oscillations per second, `randomness` in degrees 0..180,
  // shrinking toward the end when fadeOut. Ends where it started.
  static TweenHandle ShakePosition(SceneObject* o, float duration, const Vec3& strength, int vibrato,
                                   float randomness, bool fadeOut = true);

  // The current engine's animations.
  static size_t ActiveCount();
  static void KillAll();
};

// One engine's running animations. Ids are unique across every engine of
// the process, so a handle never reaches another engine's animation.
class TweenStore {
 public:
  TweenStore();
  ~TweenStore();
  TweenStore(const TweenStore&) = delete;
  TweenStore& operator=(const TweenStore&) = delete;

  TweenHandle Add(ObjectRef target, float duration, std::function<void(float)> apply);
  // Frame loop: advances every animation, applies it, runs completions.
  void Tick(float scaledDt, float unscaledDt);
  size_t ActiveCount() const;
  void KillAll();

  struct Tween;
  // The running animation with this id, or null.
  Tween* Find(uint32_t id);

 private:
  std::vector<Tween> _tweens;
};

}  // namespace eng
