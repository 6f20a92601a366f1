// Two crowds in formation behind the rider, against two plain loops of the
// same follower step over flat arrays, in one run:
//
//   ./build/release/bench/bench_crowd [--benchmark_repetitions=5]
//
//   BM_FollowersMoving/N  BM_FollowersAtRest/N   the engine's follower pass:
//       every behaviour's frame step (the formations move their points, every
//       follower walks after its point), nothing else
//   BM_LeanPlainMoving/N  BM_LeanPlainAtRest/N   the same step as a
//       performance-minded programmer writes it by hand: flat arrays, the
//       facing kept as a vector, one normalisation, a hand-written look
//       rotation and slerp; the yardstick the engine is held to
//   BM_PlainMoving/N      BM_PlainAtRest/N       the same step over flat
//       arrays calling the engine's own maths (LookRotation, Slerp, Magnitude)
//   BM_ChainMoving/N      BM_ChainAtRest/N       the two formations' frame
//       step alone (the follow chain: every point eases after the one ahead)
//   BM_LeanChainMoving/N  BM_LeanChainAtRest/N   the lean loop's chain alone
//   BM_CrowdFrameMoving/N BM_CrowdFrameAtRest/N  the whole frame: physics,
//       routines, animations, after-frame steps
//   BM_JoinIntoCrowd/N    a person of the rider's colour touched and taken
//       into a crowd of N (the contact step, pop-up and coin included:
//       us_per_join), and a person of the other colour costing that crowd its
//       front person (us_per_loss); batches of 100, the time of the joins only
//   BM_RosterAddRemove/N  the roster's row bookkeeping alone for the same
//       (us_per_add, us_per_remove)
//
// N followers are split over the red and the blue crowd, as a level splits
// them. "Moving" is the rider riding at 8 m/s with the crowds strung out behind
// it; "at rest" is a rider standing still long enough for every follower to
// stand on its place. Times are wall-clock; ns_per_follower is the time of one
// frame divided by N (for the chain too, so its figures add up with the
// others). The table at the end puts each engine case beside the lean loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/host/prefs.h"
#include "tests/game/crowd/crowd_fixture.h"

namespace {

constexpr float FRAME = 1.f / 60.f;
constexpr float RIDER_SPEED = 8.f;
constexpr int SETTLE_FRAMES = 120;
const int SIZES[] = {200, 1000, 5000, 10000};

// The tuning both cases share (the formation's and the follower's defaults).
constexpr float DISTANCE = 1.f;
constexpr float FOLLOW_SPEED = 10.f;
constexpr float SCALE_DECREASE = 1.f;
constexpr float WALK_SPEED = 20.f;
constexpr float TURN_RATE = 20.f;
constexpr float STOP_DISTANCE = 0.01f;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Where a crowd stands after a long ride at `speed`: each point trails the
// one ahead by the spacing at which it keeps pace, each follower is as far
// behind its own place as it walks in a frame. At speed 0 everything stands
// exactly on its place. Laying the crowd out like this (instead of riding
// until it has strung out) keeps the setup linear in N.
float PointSpacing(float speed) {
  const float share = FRAME * FOLLOW_SPEED;
  return DISTANCE + speed * FRAME * (1.f / share - 1.f);
}
float FollowerLag(float speed) { return speed / WALK_SPEED; }

// ---- The plain loop ---------------------------------------------------------------

// One crowd as flat arrays: the chain of points behind an anchor, and the
// followers, each with the index of the point its row stands on.
struct PlainCrowd {
  eng::Vec3 anchor{0, 0, -1};
  eng::Quat anchorRotation{1, 0, 0, 0};
  std::vector<eng::Vec3> pointPos;
  std::vector<eng::Quat> pointRot;
  std::vector<float> pointScale;
  std::vector<eng::Vec3> pos;
  std::vector<eng::Quat> rot;
  std::vector<float> offsetX;
  std::vector<float> offsetY;
  std::vector<int32_t> point;
  std::vector<eng::Vec3> mDir;
  std::vector<float> disY;

  // Rows as the roster fills them: five in the first, four in every later
  // one, the newest row on point 0; red rows grow towards -x, blue towards +x.
  PlainCrowd(int followers, float rowStep, float speed) {
    const int rows = followers <= 5 ? 1 : 1 + (followers - 5 + 3) / 4;
    const float spacing = PointSpacing(speed);
    for (int i = 0; i < rows; ++i) {
      pointPos.push_back(anchor - eng::Vec3{0, 0, spacing * static_cast<float>(i + 1)});
      pointRot.push_back(eng::IDENTITY);
      pointScale.push_back(1);
    }
    for (int j = 0; j < followers; ++j) {
      const int row = j < 5 ? 0 : 1 + (j - 5) / 4;
      const int inRow = j < 5 ? j : (j - 5) % 4;
      const int p = rows - 1 - row;
      point.push_back(p);
      offsetX.push_back(eng::Random::Range(-0.1f, 0.1f) + rowStep * static_cast<float>(inRow));
      offsetY.push_back(0);
      pos.push_back(pointPos[p] + eng::Vec3{offsetX.back(), 0, -FollowerLag(speed)});
      rot.push_back(eng::IDENTITY);
      mDir.push_back(eng::ZERO);
      disY.push_back(0);
    }
  }

  // The formation's frame step: each point eases towards its place behind
  // the one ahead and turns towards it.
  void MovePoints(float dt) {
    const float share = eng::Clamp01(dt * FOLLOW_SPEED);
    const float count = static_cast<float>(pointPos.size());
    eng::Vec3 leaderPos = anchor;
    eng::Quat leaderRot = anchorRotation;
    for (size_t i = 0; i < pointPos.size(); ++i) {
      const eng::Vec3 goal = leaderPos - (leaderRot * eng::FORWARD) * DISTANCE;
      pointPos[i] = pointPos[i] + (goal - pointPos[i]) * share;
      pointRot[i] = glm::normalize(eng::Slerp(pointRot[i], leaderRot, share));
      pointScale[i] = SCALE_DECREASE + (1 - SCALE_DECREASE) * (1 - static_cast<float>(i) / count);
      leaderPos = pointPos[i];
      leaderRot = pointRot[i];
    }
  }

  // Every follower's frame step: walk after its point at its own offset.
  void MoveFollowers(float dt) {
    for (size_t j = 0; j < pos.size(); ++j) {
      const eng::Vec3 t = pointPos[static_cast<size_t>(point[j])];
      const eng::Vec3 goal = t + eng::Vec3{offsetX[j], 0, 0};
      const eng::Vec3 m = eng::Horizontal(goal - pos[j]);
      mDir[j] = m;
      disY[j] = t.y + offsetY[j] - pos[j].y;
      if (eng::Magnitude(m) < STOP_DISTANCE) continue;
      const eng::Vec3 f = rot[j] * eng::FORWARD;
      const eng::Vec3 turned = f + (m - f) * eng::Clamp01(dt * TURN_RATE);
      if (eng::Magnitude(turned) >= 1e-6f) rot[j] = glm::normalize(eng::LookRotation(turned, eng::UP));
      pos[j] = pos[j] + m * dt * WALK_SPEED;
    }
  }
};

struct PlainCrowds {
  float speed;
  PlainCrowd red, blue;
  PlainCrowds(int followers, float s)
      : speed(s), red(followers / 2, -0.25f, s), blue(followers - followers / 2, 0.25f, s) {}

  void Frame() {
    for (PlainCrowd* c : {&red, &blue}) {
      c->anchor.z += speed * FRAME;
      c->MovePoints(FRAME);
    }
    red.MoveFollowers(FRAME);
    blue.MoveFollowers(FRAME);
  }
};

void Plain(benchmark::State& state, float speed) {
  const int followers = static_cast<int>(state.range(0));
  eng::Random::Seed(7);
  PlainCrowds crowds(followers, speed);
  for (int i = 0; i < SETTLE_FRAMES; ++i) crowds.Frame();
  const auto start = Clock::now();
  for (auto _ : state) {
    crowds.Frame();
    benchmark::DoNotOptimize(crowds.red.pos.data());
    benchmark::DoNotOptimize(crowds.blue.pos.data());
  }
  const double seconds = Seconds(start, Clock::now());
  state.counters["ns_per_follower"] = seconds * 1e9 / static_cast<double>(state.iterations()) / followers;
}

void BM_PlainMoving(benchmark::State& state) { Plain(state, RIDER_SPEED); }
void BM_PlainAtRest(benchmark::State& state) { Plain(state, 0); }

// ---- The lean loop -----------------------------------------------------------------

// The follower step as a performance-minded programmer writes it: flat arrays,
// each follower's facing kept as a vector beside its rotation, one
// normalisation a turn, a look rotation and a slerp written out by hand and
// inlined, nothing called across a library boundary. Positions come out the
// same as the engine's, operation for operation; the rotations agree to
// rounding.
namespace lean {

inline float Dot(const eng::Quat& a, const eng::Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

// The rotation's forward, (0, 0, 1) turned by q.
inline eng::Vec3 ForwardOf(const eng::Quat& q) {
  return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
}

// The rotation whose forward is the unit vector f and whose up leans toward +y.
inline eng::Quat LookRotation(const eng::Vec3& f) {
  // right = up x f, up' = f x right: the columns of the rotation matrix.
  float rx = f.z, rz = -f.x;
  const float rr = rx * rx + rz * rz;
  if (rr < 1e-12f) {
    rx = 1;
    rz = 0;
  } else {
    const float inv = 1 / std::sqrt(rr);
    rx *= inv;
    rz *= inv;
  }
  const float ux = f.y * rz, uy = f.z * rx - f.x * rz, uz = -f.y * rx;
  const float trace = rx + uy + f.z;
  if (trace > 0) {
    const float s = 0.5f / std::sqrt(trace + 1);
    return {0.25f / s, (uz - f.y) * s, (f.x - rz) * s, -ux * s};
  }
  if (rx > uy && rx > f.z) {
    const float s = 2 * std::sqrt(1 + rx - uy - f.z);
    return {(uz - f.y) / s, 0.25f * s, ux / s, (f.x + rz) / s};
  }
  if (uy > f.z) {
    const float s = 2 * std::sqrt(1 + uy - rx - f.z);
    return {(f.x - rz) / s, ux / s, 0.25f * s, (f.y + uz) / s};
  }
  const float s = 2 * std::sqrt(1 + f.z - rx - uy);
  return {-ux / s, (f.x + rz) / s, (f.y + uz) / s, 0.25f * s};
}

// Spherical interpolation along the shorter arc; a straight blend where the
// two are nearly the same.
inline eng::Quat Slerp(const eng::Quat& a, eng::Quat b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = -b;
    d = -d;
  }
  if (d > 0.9995f) {
    const eng::Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    const float inv = 1 / std::sqrt(Dot(q, q));
    return {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
  }
  const float angle = std::acos(d), inv = 1 / std::sin(angle);
  const float ka = std::sin((1 - t) * angle) * inv, kb = std::sin(t * angle) * inv;
  return {a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
}

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// One crowd, laid out as PlainCrowd lays it out.
struct Crowd {
  eng::Vec3 anchor{0, 0, -1};
  eng::Quat anchorRotation{1, 0, 0, 0};
  std::vector<eng::Vec3> pointPos;
  std::vector<eng::Quat> pointRot;
  std::vector<float> pointScale;
  std::vector<eng::Vec3> pos;
  std::vector<eng::Vec3> facing;
  std::vector<eng::Quat> rot;
  std::vector<float> offsetX;
  std::vector<float> offsetY;
  std::vector<int32_t> point;
  std::vector<eng::Vec3> mDir;
  std::vector<float> disY;

  explicit Crowd(const PlainCrowd& plain)
      : anchor(plain.anchor),
        anchorRotation(plain.anchorRotation),
        pointPos(plain.pointPos),
        pointRot(plain.pointRot),
        pointScale(plain.pointScale),
        pos(plain.pos),
        facing(plain.pos.size(), eng::FORWARD),
        rot(plain.rot),
        offsetX(plain.offsetX),
        offsetY(plain.offsetY),
        point(plain.point),
        mDir(plain.mDir),
        disY(plain.disY) {}

  void MovePoints(float dt) {
    const float share = Clamp01(dt * FOLLOW_SPEED);
    const float count = static_cast<float>(pointPos.size());
    eng::Vec3 leaderPos = anchor;
    eng::Quat leaderRot = anchorRotation;
    for (size_t i = 0; i < pointPos.size(); ++i) {
      const eng::Vec3 goal = leaderPos - ForwardOf(leaderRot) * DISTANCE;
      pointPos[i] = pointPos[i] + (goal - pointPos[i]) * share;
      pointRot[i] = Slerp(pointRot[i], leaderRot, share);
      pointScale[i] = SCALE_DECREASE + (1 - SCALE_DECREASE) * (1 - static_cast<float>(i) / count);
      leaderPos = pointPos[i];
      leaderRot = pointRot[i];
    }
  }

  void MoveFollowers(float dt) {
    const float turn = Clamp01(dt * TURN_RATE);
    for (size_t j = 0; j < pos.size(); ++j) {
      const eng::Vec3 t = pointPos[static_cast<size_t>(point[j])];
      const eng::Vec3 p = pos[j];
      const eng::Vec3 m{t.x + offsetX[j] - p.x, 0, t.z - p.z};
      mDir[j] = m;
      disY[j] = t.y + offsetY[j] - p.y;
      if (std::sqrt(m.x * m.x + m.z * m.z) < STOP_DISTANCE) continue;
      const eng::Vec3 f = facing[j];
      const eng::Vec3 turned = f + (m - f) * turn;
      const float length = std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
      if (length >= 1e-6f) {
        const eng::Vec3 n = turned * (1 / length);
        facing[j] = n;
        rot[j] = LookRotation(n);
      }
      pos[j] = p + m * dt * WALK_SPEED;
    }
  }
};

struct Crowds {
  float speed;
  Crowd red, blue;
  explicit Crowds(const PlainCrowds& plain) : speed(plain.speed), red(plain.red), blue(plain.blue) {}

  void MovePoints() {
    for (Crowd* c : {&red, &blue}) {
      c->anchor.z += speed * FRAME;
      c->MovePoints(FRAME);
    }
  }
  void Frame() {
    MovePoints();
    red.MoveFollowers(FRAME);
    blue.MoveFollowers(FRAME);
  }
};

}  // namespace lean

// The lean loop starts from the plain loop's crowd after it has settled, so
// both stand exactly as the engine's crowd stands.
template <class Pass>
void Lean(benchmark::State& state, float speed, Pass pass) {
  const int followers = static_cast<int>(state.range(0));
  eng::Random::Seed(7);
  PlainCrowds plain(followers, speed);
  lean::Crowds crowds(plain);
  for (int i = 0; i < SETTLE_FRAMES; ++i) crowds.Frame();
  const auto start = Clock::now();
  for (auto _ : state) {
    pass(crowds);
    benchmark::DoNotOptimize(crowds.red.pos.data());
    benchmark::DoNotOptimize(crowds.blue.pos.data());
    benchmark::DoNotOptimize(crowds.red.pointPos.data());
    benchmark::DoNotOptimize(crowds.blue.pointPos.data());
  }
  const double seconds = Seconds(start, Clock::now());
  state.counters["ns_per_follower"] = seconds * 1e9 / static_cast<double>(state.iterations()) / followers;
}

void LeanFrame(lean::Crowds& c) { c.Frame(); }
void LeanChain(lean::Crowds& c) { c.MovePoints(); }

void BM_LeanPlainMoving(benchmark::State& state) { Lean(state, RIDER_SPEED, LeanFrame); }
void BM_LeanPlainAtRest(benchmark::State& state) { Lean(state, 0, LeanFrame); }
void BM_LeanChainMoving(benchmark::State& state) { Lean(state, RIDER_SPEED, LeanChain); }
void BM_LeanChainAtRest(benchmark::State& state) { Lean(state, 0, LeanChain); }

// ---- The engine --------------------------------------------------------------------

// The rider rig of the crowd tests under a level object, as a level clone
// holds the rider and its people, with N recruits laid out as a long ride
// leaves them.
struct EngineCrowds {
  eng::Engine engine;
  eng::SceneObject* level = MakeLevel(engine);
  CrowdRig rig{engine.scene(), level};
  int followers;

  static eng::SceneObject* MakeLevel(eng::Engine& e) {
    eng::Log::SetEcho(false);
    eng::Prefs::OpenInMemory();
    eng::Random::Seed(7);
    return e.scene().CreateObject("Level");
  }

  EngineCrowds(int n, float speed) : followers(n) {
    engine.Step(FRAME);  // the formations make their first points
    rig.Recruit(ColorState::Red, n / 2);
    rig.Recruit(ColorState::Blue, n - n / 2);
    LayOut(rig.followRed, rig.player->redListQueue, speed);
    LayOut(rig.followBlue, rig.player->blueListQueue, speed);
    rig.push->velocity = {0, 0, speed};
    for (int i = 0; i < SETTLE_FRAMES; ++i) engine.Step(FRAME);
  }

  void LayOut(FollowMovement* formation, Player::Rows& rows, float speed) {
    const eng::Vec3 anchor = formation->object().position();
    const float spacing = PointSpacing(speed);
    for (size_t i = 0; i < formation->childList.size(); ++i)
      formation->childList[i]->SetPosition(anchor - eng::Vec3{0, 0, spacing * static_cast<float>(i + 1)});
    for (Player::Row& row : rows)
      for (eng::Ref<PeopleItem>& person : row) {
        eng::SceneObject* point = person->target.Get();
        if (!point) continue;
        person->object().SetPosition(point->position() + eng::Vec3{person->offsetX, 0, -FollowerLag(speed)});
      }
  }

  // The share of followers that moved in one more frame: 1 when all walk, 0 at rest.
  double MovingShare() {
    std::vector<eng::Vec3> before;
    ForEachFollower([&](PeopleItem* p) { before.push_back(p->object().position()); });
    engine.Step(FRAME);
    size_t i = 0, moved = 0;
    ForEachFollower([&](PeopleItem* p) { moved += p->object().position() != before[i++]; });
    return static_cast<double>(moved) / followers;
  }

  // From the rearmost follower to the rider, along the road.
  double Length() {
    double rear = rig.rider->position().z;
    ForEachFollower([&](PeopleItem* p) { rear = std::min(rear, static_cast<double>(p->object().position().z)); });
    return rig.rider->position().z - rear;
  }

  template <class Fn>
  void ForEachFollower(Fn fn) {
    for (Player::Rows* rows : {&rig.player->redListQueue, &rig.player->blueListQueue})
      for (Player::Row& row : *rows)
        for (eng::Ref<PeopleItem>& person : row) fn(person.Get());
  }
};

template <class Pass>
void Engine(benchmark::State& state, float speed, Pass pass) {
  const int followers = static_cast<int>(state.range(0));
  EngineCrowds crowds(followers, speed);
  state.counters["moving_share"] = crowds.MovingShare();
  const auto start = Clock::now();
  for (auto _ : state) pass(crowds);
  const double seconds = Seconds(start, Clock::now());
  state.counters["ns_per_follower"] = seconds * 1e9 / static_cast<double>(state.iterations()) / followers;
  state.counters["crowd_length_m"] = crowds.Length();
}

// The follower pass is the behaviours' frame step and nothing else; the clock
// keeps the last frame's time step, so every pass moves things one frame on.
void FollowerPass(EngineCrowds& c) { c.engine.scene().RunUpdate(); }
void WholeFrame(EngineCrowds& c) { c.engine.Step(FRAME); }
// The rider moves on and the two formations move their points; the
// followers stay where they are.
void ChainPass(EngineCrowds& c) {
  c.rig.push->Update();
  c.rig.followRed->Update();
  c.rig.followBlue->Update();
}

void BM_FollowersMoving(benchmark::State& state) { Engine(state, RIDER_SPEED, FollowerPass); }
void BM_FollowersAtRest(benchmark::State& state) { Engine(state, 0, FollowerPass); }
void BM_ChainMoving(benchmark::State& state) { Engine(state, RIDER_SPEED, ChainPass); }
void BM_ChainAtRest(benchmark::State& state) { Engine(state, 0, ChainPass); }
void BM_CrowdFrameMoving(benchmark::State& state) { Engine(state, RIDER_SPEED, WholeFrame); }
void BM_CrowdFrameAtRest(benchmark::State& state) { Engine(state, 0, WholeFrame); }

// ---- Joins -------------------------------------------------------------------------

constexpr int JOINS_PER_BATCH = 100;
constexpr int BATCHES = 30;
// Long enough for a batch's pop-ups to rise, linger and go, so the next batch
// meets the few a level has alive, not thousands.
constexpr int FRAMES_BETWEEN_BATCHES = 60;

void BM_JoinIntoCrowd(benchmark::State& state) {
  const int crowd = static_cast<int>(state.range(0));
  EngineCrowds crowds(0, 0);
  CrowdRig& rig = crowds.rig;
  rig.Recruit(ColorState::Red, crowd);
  rig.SetRiderColour(ColorState::Red);
  std::vector<PeopleItem*> joining, strangers;
  double joinSeconds = 0, lossSeconds = 0;
  int64_t joins = 0;
  for (auto _ : state) {
    // People standing on the road, made outside the timing.
    joining.clear();
    strangers.clear();
    for (int i = 0; i < JOINS_PER_BATCH; ++i) {
      joining.push_back(rig.MakePerson(ColorState::Red, {0, 0, 3}));
      strangers.push_back(rig.MakePerson(ColorState::Blue, {0, 0, 3}));
    }
    crowds.engine.Step(FRAME);  // their first frame, as people on the road have had
    const auto start = Clock::now();
    for (PeopleItem* p : joining) rig.Touch(p);
    const auto joined = Clock::now();
    // As many front people lost again, so the crowd stays at its size.
    for (PeopleItem* p : strangers) rig.Touch(p);
    const auto lost = Clock::now();
    joinSeconds += Seconds(start, joined);
    lossSeconds += Seconds(joined, lost);
    joins += JOINS_PER_BATCH;
    state.SetIterationTime(Seconds(start, joined));
    for (int i = 0; i < FRAMES_BETWEEN_BATCHES; ++i) crowds.engine.Step(FRAME);
  }
  state.counters["us_per_join"] = joinSeconds * 1e6 / static_cast<double>(joins);
  state.counters["us_per_loss"] = lossSeconds * 1e6 / static_cast<double>(joins);
  state.counters["rows_after"] = static_cast<double>(rig.player->redListQueue.size());
}

// The roster's own share of a join and a loss: the row bookkeeping
// (AddRedPeople, RemoveRedPeople) without the contact's sound, vibration,
// pop-up and coin.
void BM_RosterAddRemove(benchmark::State& state) {
  const int crowd = static_cast<int>(state.range(0));
  EngineCrowds crowds(0, 0);
  CrowdRig& rig = crowds.rig;
  rig.Recruit(ColorState::Red, crowd);
  std::vector<PeopleItem*> joining;
  double addSeconds = 0, removeSeconds = 0;
  int64_t joins = 0;
  for (auto _ : state) {
    joining.clear();
    for (int i = 0; i < JOINS_PER_BATCH; ++i) {
      PeopleItem* p = rig.MakePerson(ColorState::Red, {0, 0, 3});
      p->PickUp();
      joining.push_back(p);
    }
    crowds.engine.Step(FRAME);
    const auto start = Clock::now();
    for (PeopleItem* p : joining) rig.player->AddRedPeople(p);
    const auto added = Clock::now();
    for (int i = 0; i < JOINS_PER_BATCH; ++i) rig.player->RemoveRedPeople();
    const auto removed = Clock::now();
    addSeconds += Seconds(start, added);
    removeSeconds += Seconds(added, removed);
    joins += JOINS_PER_BATCH;
    state.SetIterationTime(Seconds(start, added));
    crowds.engine.Step(FRAME);  // the lost people's slots go at the end of the frame
  }
  state.counters["us_per_add"] = addSeconds * 1e6 / static_cast<double>(joins);
  state.counters["us_per_remove"] = removeSeconds * 1e6 / static_cast<double>(joins);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : SIZES) b->Arg(n);
  b->UseRealTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

// Each engine case beside its lean loop, so a loaded machine slows both alike.
BENCHMARK(BM_LeanPlainMoving)->Apply(Sizes);
BENCHMARK(BM_FollowersMoving)->Apply(Sizes);
BENCHMARK(BM_PlainMoving)->Apply(Sizes);
BENCHMARK(BM_LeanPlainAtRest)->Apply(Sizes);
BENCHMARK(BM_FollowersAtRest)->Apply(Sizes);
BENCHMARK(BM_PlainAtRest)->Apply(Sizes);
BENCHMARK(BM_LeanChainMoving)->Apply(Sizes);
BENCHMARK(BM_ChainMoving)->Apply(Sizes);
BENCHMARK(BM_LeanChainAtRest)->Apply(Sizes);
BENCHMARK(BM_ChainAtRest)->Apply(Sizes);
BENCHMARK(BM_CrowdFrameMoving)->Apply(Sizes);
BENCHMARK(BM_CrowdFrameAtRest)->Apply(Sizes);
BENCHMARK(BM_JoinIntoCrowd)->Arg(1000)->Arg(5000)->Iterations(BATCHES)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RosterAddRemove)->Arg(1000)->Arg(5000)->Iterations(BATCHES)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SideBySideReporter reporter("ns_per_follower");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // A case filtered out of the run shows as "-"; small figures keep two decimals.
  auto cell = [](double v) {
    char text[32] = "-";
    if (v >= 0) std::snprintf(text, sizeof text, v < 10 ? "%.2f" : "%.1f", v);
    return std::string(text);
  };
  auto ratio = [](double a, double b) {
    char text[32] = "-";
    if (a >= 0 && b > 0) std::snprintf(text, sizeof text, "%.2fx", a / b);
    return std::string(text);
  };
  // Ratios against the lean loop; the engine-maths plain loop is shown beside it.
  std::printf("\nns per follower per frame (median of the runs); ratios against the lean loop\n");
  std::printf("%-6s | %7s %7s %6s %7s | %7s %7s %6s %7s | %7s %7s %6s | %7s %7s %6s | %8s %8s\n", "N",
              "moving", "lean", "ratio", "plain", "at rest", "lean", "ratio", "plain", "chain", "lean", "ratio",
              "ch rest", "lean", "ratio", "frame", "fr rest");
  for (int n : SIZES) {
    const std::string s = "/" + std::to_string(n);
    auto median = [&](const char* name) { return reporter.Median(name + s); };
    const double em = median("BM_FollowersMoving"), lm = median("BM_LeanPlainMoving"), pm = median("BM_PlainMoving");
    const double er = median("BM_FollowersAtRest"), lr = median("BM_LeanPlainAtRest"), pr = median("BM_PlainAtRest");
    const double cm = median("BM_ChainMoving"), lcm = median("BM_LeanChainMoving");
    const double cr = median("BM_ChainAtRest"), lcr = median("BM_LeanChainAtRest");
    const double fm = median("BM_CrowdFrameMoving"), fr = median("BM_CrowdFrameAtRest");
    if (em < 0 && er < 0 && cm < 0 && cr < 0 && fm < 0 && fr < 0) continue;
    std::printf("%-6d | %7s %7s %6s %7s | %7s %7s %6s %7s | %7s %7s %6s | %7s %7s %6s | %8s %8s\n", n,
                cell(em).c_str(), cell(lm).c_str(), ratio(em, lm).c_str(), cell(pm).c_str(), cell(er).c_str(),
                cell(lr).c_str(), ratio(er, lr).c_str(), cell(pr).c_str(), cell(cm).c_str(), cell(lcm).c_str(),
                ratio(cm, lcm).c_str(), cell(cr).c_str(), cell(lcr).c_str(), ratio(cr, lcr).c_str(),
                cell(fm).c_str(), cell(fr).c_str());
  }
  return 0;
}
