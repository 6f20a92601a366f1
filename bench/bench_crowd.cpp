// Two crowds in formation behind the rider, against a plain loop of the same
// follower maths over flat arrays, in one run:
//
//   ./build/release/bench/bench_crowd [--benchmark_repetitions=3]
//
//   BM_FollowersMoving/N  BM_FollowersAtRest/N   the engine's follower pass:
//       every behaviour's frame step (the formations move their points, every
//       follower walks after its point), nothing else
//   BM_PlainMoving/N      BM_PlainAtRest/N       the same maths, flat arrays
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
// frame divided by N. The table at the end puts each engine case beside its
// plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
  for (auto _ : state) pass(crowds.engine);
  const double seconds = Seconds(start, Clock::now());
  state.counters["ns_per_follower"] = seconds * 1e9 / static_cast<double>(state.iterations()) / followers;
  state.counters["crowd_length_m"] = crowds.Length();
}

// The follower pass is the behaviours' frame step and nothing else; the clock
// keeps the last frame's time step, so every pass moves things one frame on.
void FollowerPass(eng::Engine& e) { e.scene().RunUpdate(); }
void WholeFrame(eng::Engine& e) { e.Step(FRAME); }

void BM_FollowersMoving(benchmark::State& state) { Engine(state, RIDER_SPEED, FollowerPass); }
void BM_FollowersAtRest(benchmark::State& state) { Engine(state, 0, FollowerPass); }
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

BENCHMARK(BM_PlainMoving)->Apply(Sizes);
BENCHMARK(BM_FollowersMoving)->Apply(Sizes);
BENCHMARK(BM_PlainAtRest)->Apply(Sizes);
BENCHMARK(BM_FollowersAtRest)->Apply(Sizes);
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

  // A case filtered out of the run shows as "-".
  auto cell = [](double v) {
    char text[32] = "-";
    if (v >= 0) std::snprintf(text, sizeof text, "%.1f", v);
    return std::string(text);
  };
  auto ratio = [](double a, double b) {
    char text[32] = "-";
    if (a >= 0 && b > 0) std::snprintf(text, sizeof text, "%.2fx", a / b);
    return std::string(text);
  };
  std::printf("\nns per follower per frame (median of the runs)\n");
  std::printf("%-7s | %8s %8s %6s | %8s %8s %6s | %12s %12s\n", "N", "moving", "plain", "ratio", "at rest", "plain",
              "ratio", "frame moving", "frame rest");
  for (int n : SIZES) {
    const std::string s = "/" + std::to_string(n);
    const double em = reporter.Median("BM_FollowersMoving" + s), pm = reporter.Median("BM_PlainMoving" + s);
    const double er = reporter.Median("BM_FollowersAtRest" + s), pr = reporter.Median("BM_PlainAtRest" + s);
    const double fm = reporter.Median("BM_CrowdFrameMoving" + s), fr = reporter.Median("BM_CrowdFrameAtRest" + s);
    if (em < 0 && er < 0 && fm < 0 && fr < 0) continue;
    std::printf("%-7d | %8s %8s %6s | %8s %8s %6s | %12s %12s\n", n, cell(em).c_str(), cell(pm).c_str(),
                ratio(em, pm).c_str(), cell(er).c_str(), cell(pr).c_str(), ratio(er, pr).c_str(), cell(fm).c_str(),
                cell(fr).c_str());
  }
  return 0;
}
