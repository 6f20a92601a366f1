#include "game/battle/fight_camera.h"

void FightCamera::Describe(eng::FieldVisitor& v) {
  v("closeIn", closeIn);
  v("turn", turn);
  v("closeInSeconds", closeInSeconds);
  v("joltStrength", joltStrength);
  v("joltSeconds", joltSeconds);
}

void FightCamera::CloseIn(const eng::Vec3& on) {
  _focusSum += on;
  ++_focusCount;
  const eng::Vec3 focus = _focusSum / static_cast<float>(_focusCount);
  eng::SceneObject& self = object();
  // Two bosses side by side need room: half as far in.
  const eng::Vec3 to = self.position() + (focus - self.position()) * (closeIn / static_cast<float>(_focusCount));
  // From where it is now: a second boss joining turns the push, it does not restart it.
  _move.Kill();
  _turn.Kill();
  _move = eng::Tweens::Move(&self, to, closeInSeconds).SetEase(eng::Ease::InOutQuad);
  const eng::Quat facing = eng::LookRotation(focus - to, eng::UP);
  _turn = eng::Tweens::Rotate(&self, eng::Slerp(self.rotation(), facing, turn), closeInSeconds).SetEase(eng::Ease::InOutQuad);
}

void FightCamera::Jolt() {
  eng::Tweens::ShakePosition(&object(), joltSeconds, eng::Vec3{joltStrength, joltStrength * 1.5f, 0}, 14, 60);
}
