// The rider's per-frame motion: steering, forward motion, ground probe,
// body facing, limits, follow line and slope alignment.
#include "game/rider/rotate_skids.h"

#include <algorithm>
#include <cmath>

#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/state_animator.h"
#include "platform/input/input.h"
#include "platform/core/time.h"

namespace {
// Steering is scaled to this width, so a drag across the same share of the screen steers equally
// on any resolution.
constexpr float REFERENCE_SCREEN_WIDTH = 750;
constexpr float STEER_CAP = 20;
constexpr float STEER_FALLBACK = 10;  // an over-fast flick steers at half the cap
constexpr float GROUND_PROBE_LENGTH = 0.25f;
constexpr float TURN_RATE = 5;
constexpr float STRAY_DEGREES = 37;
constexpr float FOLLOW_LINE_PULL = 0.2f;
constexpr float FOLLOW_LINE_MARGIN = 0.24f;
constexpr float SLOPE_DEAD_ZONE = 1;
const eng::Vec3 STRAY_RIGHT{1, 0, 3};
const eng::Vec3 STRAY_LEFT{-1, 0, 3};
}  // namespace

void RotateSkids::Awake() {
  rotateTarget = object().Find("Rotate");
  _animator = object().GetBehaviourInChildren<StateAnimator>();
  _modifyBodyColor = object().GetBehaviourInChildren<ModifyBodyColor>();
  IsPlayerControl = true;
  _groundMask = eng::Layers::GetMask("Ground");
}

// Seeds the flag for the first Update, which runs before LateUpdate has had a chance to set it.
void RotateSkids::Start() { _startedBeforeFrame = GameState::IsStateStart(); }

void RotateSkids::LateUpdate() { _startedBeforeFrame = GameState::IsStateStart(); }

void RotateSkids::Describe(eng::FieldVisitor& v) {
  v("isGround", isGround);
  v("_curState", _curState);
  v("dir", dir);
  v("leftLimitX", leftLimitX);
  v("rightLimitX", rightLimitX);
  v("moveSpeed", moveSpeed);
  v("isMove", isMove);
  v("followLine", followLine);
  v("mouseSpeed", mouseSpeed);
}

void RotateSkids::Update() {
  if (!GameState::IsStateStart()) return;
  Move();
  if (!isGround) SyncModeRotate();
}

// Steering is read first so this frame's drag already moves the rider, and the limits run before
// the follow line so that it chases the clamped position. With isMove off the drag is still read,
// but nothing after it runs.
void RotateSkids::Move() {
  if (IsPlayerControl) Controller();
  if (!isMove) return;
  float dt = eng::Time::deltaTime();
  object().SetPosition(object().position() + eng::Vec3{dir.x * dt, dir.y * dt, moveSpeed * dt});
  IsGround();
  // Ends a jump begun by RotateColor. A board jump clears isMove, so Move returns before this line
  // and Land ends that jump instead.
  if (_isJump && isGround) aJumpDown();
  AutoCorrectSkateboard();
  LimitMove();
  UpdateFollowLine();
}

void RotateSkids::Controller() {
  if (eng::Input::GetMouseButtonDown(0) && _startedBeforeFrame && !UIManager::Instance()->isRaycastUI()) {
    _isDown = true;
    mouseDownPos = eng::Input::mousePosition();
    VibratorManager::Trigger(1);
  }
  if (_isDown) {
    eng::Vec3 pointer = eng::Input::mousePosition();
    float m = SteeringForTravel(pointer.x - mouseDownPos.x, static_cast<float>(std::max(eng::Screen::width(), 1)));
    // With mouseSpeed 2 on a screen 750 wide, 10 pixels in one frame give 20 and stay, while 11
    // give 22 and drop to 10.
    if (std::fabs(m) > STEER_CAP) m = std::copysign(STEER_FALLBACK, m);
    dir.x = m;
    // Moving the anchor makes the next travel one frame's worth, so a finger held still steers 0.
    mouseDownPos = pointer;
  }
  if (eng::Input::GetMouseButtonUp(0) && _isDown) {
    dir.x = 0;
    _isDown = false;
  }
  // Called even when dir.x is 0. The share can reach 2 at the cap; Steer clamps it to 1.
  if (auto* a = _animator.Get()) a->Steer(dir.x / STEER_FALLBACK);
}

float RotateSkids::SteeringForTravel(float pixels, float screenWidth) const {
  return mouseSpeed * pixels * (REFERENCE_SCREEN_WIDTH / screenWidth);
}

// The inverse of SteeringForTravel, so mouseSpeed must not be 0. Steering 20 at mouseSpeed 2 on a
// screen 1500 wide takes 20 pixels.
float RotateSkids::TravelForSteering(float steering, float screenWidth) const {
  return steering / (mouseSpeed * (REFERENCE_SCREEN_WIDTH / screenWidth));
}

void RotateSkids::AutoCorrectSkateboard() {
  if (_isJump) return;
  ModifyBodyColor* bodyColor = _modifyBodyColor.Get();
  if (!bodyColor) return;
  eng::SceneObject& body = bodyColor->object();
  eng::Vec3 f = body.forward();
  eng::Vec3 d = eng::Normalized(dir);
  float a;
  // Blue rides with the body's front leading and Red with its back, so Red measures from -f and
  // later negates the target as well.
  if (_curState == ColorState::Blue) a = eng::SignedAngle(f, d, eng::UP);
  else if (_curState == ColorState::Red) a = eng::SignedAngle(-f, d, eng::UP);
  else return;

  // Too wide an angle is replaced by a gentle diagonal. With the body straight ahead and dir (4,
  // 0, 4) the angle is 45, so the target becomes STRAY_RIGHT, about 18 degrees off forward.
  if (a > -STRAY_DEGREES && a < STRAY_DEGREES) mDir = d;
  else mDir = a <= -STRAY_DEGREES ? STRAY_LEFT : STRAY_RIGHT;
  if (!_isDown) mDir = eng::FORWARD;

  // A 0.02 second frame closes a tenth of the gap; the clamp keeps a long frame from overshooting.
  float k = eng::Clamp01(eng::Time::deltaTime() * TURN_RATE);
  eng::Vec3 t = eng::Normalized(mDir);
  if (_curState == ColorState::Red) t = -t;
  eng::Vec3 facing = f + (t - f) * k;
  // A drag with no sideways or forward speed has no direction to face: keep the old one.
  if (eng::Magnitude(facing) < 1e-5f) return;
  body.SetRotation(eng::LookRotation(facing, eng::UP));
}

void RotateSkids::LimitMove() {
  eng::Vec3 p = object().position();
  p.x = eng::Clamp(p.x, leftLimitX, rightLimitX);
  p.y = eng::Clamp(p.y, down, top);
  object().SetPosition(p);
}

void RotateSkids::UpdateFollowLine() {
  eng::SceneObject* line = followLine.Get();
  if (!line) return;
  eng::Vec3 p = line->position();
  p = p + (object().position() - p) * FOLLOW_LINE_PULL;
  // With side limits of -5 and 5 the line stays between -4.76 and 4.76.
  p.x = eng::Clamp(p.x, leftLimitX + FOLLOW_LINE_MARGIN, rightLimitX - FOLLOW_LINE_MARGIN);
  line->SetPosition(p);
}

void RotateSkids::IsGround() {
  eng::RaycastHit hit;
  isGround = ProbeGround(object().position(), GROUND_PROBE_LENGTH, hit);
}

bool RotateSkids::ProbeGround(const eng::Vec3& from, float length, eng::RaycastHit& hit) const {
  return eng::Physics::Raycast(from, -eng::UP, hit, length, _groundMask);
}

// Tilts the rider to the ground while the short probe misses. Both longer probes must hit, or the
// tilt stays as it is. With a level rider, offsetRay 0.8 and ground 0.4 higher in front, the slope
// is about 14 degrees, and a 0.02 second frame turns 1.4 of them.
void RotateSkids::SyncModeRotate() {
  eng::Vec3 forward = object().forward();
  eng::Vec3 p = object().position();
  eng::RaycastHit front, back;
  if (!ProbeGround(p + forward * offsetRay, downOffsetDis, front)) return;
  if (!ProbeGround(p - forward * offsetRay, downOffsetDis, back)) return;
  // Positive when the ground rises ahead: a turn about the left axis lifts the nose.
  float a = eng::SignedAngle(forward, front.point - back.point, -eng::RIGHT);
  if (std::fabs(a) <= SLOPE_DEAD_ZONE) return;
  object().Rotate(-eng::RIGHT, a * eng::Clamp01(eng::Time::deltaTime() * TURN_RATE), eng::Space::Self);
}

void RotateSkids::aJump() {
  if (auto* a = _animator.Get()) a->Jump(true);
  _isJump = true;
}

void RotateSkids::aJumpDown() {
  if (auto* a = _animator.Get()) a->Jump(false);
  _isJump = false;
}
