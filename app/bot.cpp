#include "app/bot.h"

#include <algorithm>
#include <cmath>

#include "game/battle/people_manager.h"
#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/crowd/road_people.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace {
constexpr float LANE_STEP = 0.5f;
constexpr float MAX_SIDE_SPEED = 9.f;    // stays under the steering clamp
constexpr float STEER_GAIN = 6.f;
constexpr float REACH_SAME = 0.8f;      // a lane this close collects a person
constexpr float REACH_OTHER = 1.1f;     // and this close risks a loss
// How long a wandering aim error takes to drift back (seconds): a thumb's
// error is slow, not a jitter that averages out from frame to frame.
constexpr double AIM_WANDER_SECONDS = 0.6;

// A troop's place on the road names it for the persona's misreadings: the
// same troop on the same road gets the same draw, whatever else is in the scene.
uint64_t PlaceKey(const eng::Vec3& p) {
  // Sixteenths of a unit, as 32-bit patterns.
  auto q = [](float v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 16.f))));
  };
  return (q(p.x) << 32) ^ q(p.z) ^ (q(p.y) << 48);
}
}  // namespace

bool ScreenCentreOf(eng::SceneObject* o, eng::Vec2& centre) {
  if (!o) return false;
  auto* rect = o->GetBehaviour<eng::UIRect>();
  if (!rect) return false;
  eng::Vec2 lo, hi;
  rect->ScreenRect(lo, hi);
  centre = (lo + hi) * 0.5f;
  return true;
}

// Sends only the press; the release comes from the next BeginFrame, so the tap spans a frame. A
// drag still held is lifted first, at its last position.
void Bot::TapAt(const eng::Vec2& screen) {
  auto& in = eng::InputModule::Get();
  if (_finger == Finger::Dragging) in.PointerUp(0, _pointer.x, _pointer.y);
  _pointer = screen;
  in.PointerDown(0, screen.x, screen.y);
  _finger = Finger::Tapping;
}

// Must be called frame after frame with the same target, since each call adds one frame's time and
// a new target starts again from 0. At 0.25 s a frame the fourth call reaches 1.0 s and taps.
void Bot::TapWhenSeen(eng::SceneObject* target) {
  eng::ObjectRef now(target);
  if (!(now.id == _seen.id)) {
    _seen = now;
    _seenFor = 0;
  }
  _seenFor += eng::Time::unscaledDeltaTime();
  eng::Vec2 c;
  if (_seenFor >= REACTION_SECONDS && ScreenCentreOf(target, c)) {
    TapAt(c);
    // Forgetting the target makes a page that stays up wait the full time again before a second
    // tap.
    _seen = {};
  }
}

bool Bot::TapPageButton() {
  UIManager* ui = UIManager::Instance();
  for (eng::SceneObject* page : {ui->passUI.Get(), ui->failUI.Get()}) {
    // A visible page takes the frame even when the bot may not press it, which keeps BeginFrame
    // from steering behind it.
    if (!page || !page->activeInHierarchy()) continue;
    if (_pressesPages) TapWhenSeen(page->Find("Button"));
    return true;
  }
  return false;
}

void Bot::SetPersona(const Persona& persona, uint64_t roundSeed) {
  _persona = persona;
  _luck.Seed(roundSeed);
  ForgetSteering();
}

bool Bot::Misreads(const eng::SceneObject& person) const {
  if (_persona.wrongColourRate <= 0) return false;
  const eng::SceneObject* troop = person.parent() ? person.parent() : &person;
  return _luck.UniformFor(PlaceKey(troop->position())) < _persona.wrongColourRate;
}

float Bot::Delayed(float lane) {
  const int size = static_cast<int>(_lanes.size());
  _laneHead = (_laneHead + 1) % size;
  _lanes[_laneHead] = lane;
  _laneCount = std::min(_laneCount + 1, size);
  const int back = std::min(_persona.reactionTicks, _laneCount - 1);
  return _lanes[(_laneHead - back + size) % size];
}

float Bot::WanderAim(double seconds) {
  if (_persona.steeringNoise <= 0) return 0;
  // Drifts back toward the lane at a steady rate and is pushed about at
  // random, so its spread stays about steeringNoise.
  const double k = std::min(1.0, seconds / AIM_WANDER_SECONDS);
  const double push = _persona.steeringNoise * std::sqrt(2 * k) * _luck.Normal();
  _aimError = static_cast<float>(_aimError * (1 - k) + push);
  return _aimError;
}

void Bot::ForgetSteering() {
  _laneCount = 0;
  _aimError = 0;
}

float Bot::ChooseLane(float riderX, float riderZ, bool riderBlue) const {
  float best = riderX, bestScore = -1e9f;
  auto& ahead = _ahead;
  ahead.clear();
  // The road's people in scene order, as a scan of the scene would list them.
  if (const RoadPeople* road = RoadPeople::Find(_engine)) {
    for (PeopleItem* p : road->People()) {
      if (p->IsPick()) continue;
      eng::Vec3 pos = p->object().position();
      if (pos.z < riderZ + 0.5f || pos.z > riderZ + _persona.lookAhead) continue;
      bool blue = p->GetCurColorState() == ColorState::Blue;
      ahead.emplace_back(pos, (blue == riderBlue) != Misreads(p->object()));
    }
  }
  for (float x = -4.5f; x <= 4.51f; x += LANE_STEP) {
    float score = -0.05f * std::fabs(x - riderX);  // prefer lanes close by
    for (auto& [pos, same] : ahead) {
      float near = 1.f / (1.f + 0.15f * (pos.z - riderZ));
      float dx = std::fabs(x - pos.x);
      if (same && dx < REACH_SAME) score += near;
      if (!same && dx < REACH_OTHER) score -= 2.5f * near;
    }
    if (score > bestScore) {
      bestScore = score;
      best = x;
    }
  }
  return best;
}

void Bot::Steer() {
  PeopleManager* pm = PeopleManager::Instance();
  Player* player = pm->player.Get();
  RotateSkids* rider = player ? player->object().GetBehaviour<RotateSkids>() : nullptr;
  auto& in = eng::InputModule::Get();
  if (!rider || !rider->IsPlayerControl || !rider->isMove) {
    if (_finger == Finger::Dragging) {
      in.PointerUp(0, _pointer.x, _pointer.y);
      _finger = Finger::Up;
    }
    ForgetSteering();
    return;
  }
  eng::Vec3 pos = rider->object().position();
  bool blue = rider->GetCurState() == ColorState::Blue;
  // What the bot sees now, it acts on reactionTicks later; its thumb aims a
  // little off, by its own wandering error.
  const double seconds = eng::Time::unscaledDeltaTime();
  float lane = Delayed(ChooseLane(pos.x, pos.z, _playsToLose ? !blue : blue));
  if (_persona.steeringNoise > 0) lane += WanderAim(seconds);
  float speed = std::clamp(STEER_GAIN * (lane - pos.x), -MAX_SIDE_SPEED, MAX_SIDE_SPEED);
  float w = static_cast<float>(eng::Screen::width());
  float pixelsPerFrame = speed / (rider->mouseSpeed * (750.f / w));
  // A thumb drags only so fast.
  if (seconds > 0) {
    const float thumb = static_cast<float>(_persona.dragSpeed * w * seconds);
    pixelsPerFrame = std::clamp(pixelsPerFrame, -thumb, thumb);
  }
  if (_finger != Finger::Dragging) {
    _pointer = {w * 0.5f, eng::Screen::height() * 0.3f};
    in.PointerDown(0, _pointer.x, _pointer.y);  // the first frame of a drag steers 0
    _finger = Finger::Dragging;
    return;
  }
  float next = _pointer.x + pixelsPerFrame;
  if (next < 0 || next > w) {  // out of screen: lift the finger and start again
    in.PointerUp(0, _pointer.x, _pointer.y);
    _finger = Finger::Up;
    return;
  }
  _pointer.x = next;
  in.PointerMove(_pointer.x, _pointer.y);
}

void Bot::BeginFrame() {
  auto& in = eng::InputModule::Get();
  if (_finger == Finger::Tapping) {
    in.PointerUp(0, _pointer.x, _pointer.y);
    _finger = Finger::Up;
    _cooldown = 10;
    return;
  }
  if (_cooldown > 0) {
    --_cooldown;
    return;
  }
  if (TapPageButton()) return;
  UIManager* ui = UIManager::Instance();
  eng::SceneObject* guide = ui->guideUI.Get();
  if (GameState::IsStateNone() && guide && guide->activeInHierarchy()) {
    TapWhenSeen(guide);
    return;
  }
  // No page is being watched here, so the next one starts its wait from zero.
  _seen = {};
  if (GameState::IsStateStart()) Steer();
}
