// Every board jump of the shipped levels as the player sees it: the rider,
// board included, stays whole on the screen and below the HUD's top row in
// every frame in the air; after the landing the view eases back to the ride
// instead of snapping; the jump board's dust stays small and never comes
// between the camera and the rider; the rider's streak is short and thins
// out toward its tail instead of hanging to the bottom of the screen like a
// pole; and the crowds' count badges do not swell with the close-up. The levels are played once, by
// the autoplayer, and each test reads what was seen in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/people_manager.h"
#include "game/crowd/player.h"
#include "game/rider/camera_follow.h"
#include "game/rider/rotate_skids.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "tests/app/run_helpers.h"
#include "tests/app/screen_box.h"

#if TWOTONE_HAS_GLES
#include "game/crowd/crowd_count_label.h"
#include "platform/core/time.h"
#include "platform/render/burst.h"
#include "platform/ui/ui_world.h"
#include "platform/render/world_batches.h"
#include "platform/render/render_world.h"
#endif

namespace {

struct Shape {
  const char* name;
  int width, height;
};
// The page's portrait window, a narrow phone, and a landscape window.
const Shape SHAPES[] = {{"portrait 450 x 800", 450, 800}, {"phone 390 x 844", 390, 844}, {"landscape 1280 x 720", 1280, 720}};
constexpr int LEVELS = 5;
// Clear of each edge, as a share of the screen's shorter side.
constexpr float MARGIN = 0.04f;
// A return a player can follow: at least this long from the landing until
// the view is back at its normal width, and never more than this change of
// the rider's size on screen from one frame to the next.
constexpr float MIN_RETURN_SECONDS = 0.5f;
constexpr float MAX_SCALE_STEP = 0.05f;
// No puff of dust wider than this share of the screen's height.
constexpr float MAX_DUST_SIZE = 0.1f;
// A puff counts as coming between the camera and the rider when it is this
// much nearer the camera than the rider's nearest point (puffs around the
// wheels at the take-off are at the board, not in front of the rider).
constexpr float IN_FRONT = 0.5f;
// The crowds' count badges may grow by this much on the screen in the air
// over their largest in the ride (the close-up's zoom alone makes things
// four times as large, and the crowds fall back toward the camera while the
// rider flies on).
constexpr float MAX_BADGE_GROWTH = 1.25f;
// What shows of the streak (pieces with at least STREAK_SHOWS of the colour
// it has at the rider) reaches no farther below the rider's lowest point
// than MAX_STREAK_DROP of the screen's height, and its tail piece is at most
// MAX_STREAK_TAIL as wide and as strong as the piece at the rider.
constexpr float STREAK_SHOWS = 0.25f;
constexpr float MAX_STREAK_DROP = 0.15f;
constexpr float MAX_STREAK_TAIL = 0.5f;
// The dust is watched from each take-off until this long after the landing.
constexpr float DUST_WATCH_AFTER_LANDING = 1.5f;

RotateSkids* Rider() {
  Player* p = PeopleManager::Instance()->player.Get();
  return p ? p->object().GetBehaviour<RotateSkids>() : nullptr;
}

// Pixels a metre upright at the rider's feet: how large the camera shows it.
float RiderScale(const RotateSkids& rider, const ScreenProjection& project) {
  eng::Vec3 feet = rider.object().position();
  return glm::length(eng::Vec2(project(feet + eng::UP)) - eng::Vec2(project(feet)));
}

// What the levels showed: a count of what was watched and the first fault
// of each kind ("" when none).
struct Seen {
  int jumps = 0;
  int airFrames = 0;
  int returns = 0;  // landings followed until the view was back
  int dustFrames = 0;  // frames with some of a jump board's dust showing
  int badgeFrames = 0;  // frames in the air with a count badge showing
  int streakFrames = 0;  // frames in the air with the rider's streak drawn
  std::string riderFault, returnFault, dustFault, badgeFault, streakFault;
};

class JumpCamera : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::Log::SetEcho(false);
    ContentCopy content;
    for (int level = 0; level < LEVELS; ++level) _seen.push_back(Watch(content, level));
  }
  static void TearDownTestSuite() { _seen.clear(); }

  static const std::vector<Seen>& seen() { return _seen; }

 private:
  static Seen Watch(const ContentCopy& content, int level);
  static inline std::vector<Seen> _seen;
};

void SetScreen(GameSession& runner, const Shape& shape) {
  runner.engine().GetModule<eng::InputModule>()->SetScreenSize(shape.width, shape.height);
}

std::string Where(const Shape& shape, int jump, const GameSession& runner) {
  std::ostringstream s;
  s << shape.name << ", jump " << jump << ", frame " << const_cast<GameSession&>(runner).FramesRun();
  return s.str();
}

// The rider in the air, as each screen shape shows it.
std::string CheckInTheAir(GameSession& runner, int jump, const std::vector<eng::Vec3>& rider,
                          const eng::Camera& camera) {
  for (const Shape& shape : SHAPES) {
    SetScreen(runner, shape);
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    const ScreenBox box = BoxOf(rider, ScreenProjection(camera, w, h));
    const float hud = HudTopRowBottom(h);
    if (box.Inside(w, h, MARGIN * std::min(w, h)) && box.max.y <= hud) continue;
    std::ostringstream s;
    s << Where(shape, jump, runner) << ": the rider at " << box << " leaves the screen, or goes under the HUD's top row at "
      << hud;
    return s.str();
  }
  return "";
}

#if TWOTONE_HAS_GLES
// Every puff of the jump boards' dust as each screen shape shows it: none
// larger than MAX_DUST_SIZE, none nearer the camera than the rider where it
// overlaps the rider. Counts whether any showed.
std::string CheckTheDust(GameSession& runner, int jump, const std::vector<eng::Vec3>& rider,
                         const eng::Camera& camera, bool& anyShown) {
  const eng::SceneObject* upEffect = PeopleManager::Instance()->UpEffect.Get();
  if (!upEffect) return "";
  std::vector<eng::ParticleSystem*> systems;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(systems);
  for (const Shape& shape : SHAPES) {
    SetScreen(runner, shape);
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    const ScreenProjection project(camera, w, h);
    const ScreenBox body = BoxOf(rider, project);
    float nearest = 1e9f;
    for (const eng::Vec3& p : rider) nearest = std::min(nearest, project(p).z);
    const eng::Vec3 up = camera.object().rotation() * eng::UP;
    for (const eng::ParticleSystem* p : systems) {
      const eng::SceneObject* effect = &p->object();
      while (effect->parent() && effect->name() != upEffect->name()) effect = effect->parent();
      if (effect->name() != upEffect->name() || !p->isPlaying() || p->underCanvas()) continue;
      eng::BurstParticle b;
      for (int i = 0; i < p->burstCount; ++i) {
        if (!eng::BurstParticleAt(*p, i, false, b)) continue;
        anyShown = true;
        const eng::Vec3 at = p->object().position() + b.offset;
        const eng::Vec3 centre = project(at);
        const float size = glm::length(eng::Vec2(project(at + up * b.size)) - eng::Vec2(centre));
        ScreenBox puff;
        puff.Add({centre.x - size / 2, centre.y - size / 2});
        puff.Add({centre.x + size / 2, centre.y + size / 2});
        std::ostringstream s;
        if (centre.z > 0 && size > MAX_DUST_SIZE * h) {
          s << Where(shape, jump, runner) << ": a puff of dust " << size << " pixels wide";
        } else if (centre.z > 0 && centre.z < nearest - IN_FRONT && puff.Overlaps(body)) {
          s << Where(shape, jump, runner) << ": a puff of dust at " << puff << ", " << centre.z
            << " from the camera, covers the rider at " << body << ", " << nearest << " from it";
        }
        if (!s.str().empty()) return s.str();
      }
    }
  }
  return "";
}

// The rider's streak as the 3D pass draws it this frame: the blended flat
// quads that go when the streak has no width, each with its middle on
// the screen (played shape), its width and how much of its colour shows.
struct StreakPiece {
  eng::Vec3 at;
  float width, alpha;
};

void DrawnStreak(GameSession& runner, const eng::Camera& camera, std::vector<StreakPiece>& out) {
  out.clear();
  eng::TrailRenderer* trail = Rider()->object().GetBehaviourInChildren<eng::TrailRenderer>();
  if (!trail) return;
  const eng::RenderWorld& world = eng::RenderWorld::Of(runner.engine().scene());
  static eng::WorldBatches with, without;
  const double now = eng::Time::timePrecise();
  with.Collect(world, camera, now, eng::Screen::size().x / eng::Screen::size().y);
  // Without width it draws nothing (switched off, it would forget its points).
  const float width = trail->width, endWidth = trail->endWidth;
  trail->width = trail->endWidth = 0;
  without.Collect(world, camera, now, eng::Screen::size().x / eng::Screen::size().y);
  trail->width = width;
  trail->endWidth = endWidth;
  const int quad = world.meshes().FirstPart(world.meshes().quad());
  auto blended = [quad](const eng::WorldBatches& b) -> const std::vector<eng::Instance>* {
    for (const eng::Batch& batch : b.batches())
      if (batch.part == quad && batch.transparent && batch.sprite < 0) return &batch.instances;
    return nullptr;
  };
  const std::vector<eng::Instance>* all = blended(with);
  const std::vector<eng::Instance>* rest = blended(without);
  if (!all) return;
  const size_t others = rest ? rest->size() : 0;
  // The streak's pieces are added in one run: the list without it differs in one block.
  size_t start = 0;
  while (start < others && std::memcmp(&(*rest)[start], &(*all)[start], sizeof(eng::Instance)) == 0) ++start;
  const ScreenProjection project(camera, 450, 800);
  for (size_t i = start; i < start + (all->size() - others); ++i) {
    const eng::Instance& in = (*all)[i];
    out.push_back({project({in.rows[3], in.rows[7], in.rows[11]}),
                   glm::length(eng::Vec3(in.rows[0], in.rows[4], in.rows[8])), in.color[3]});
  }
}

// The streak drawn in the air: short below the rider, thinning out toward its tail.
std::string CheckTheStreak(GameSession& runner, int jump, const std::vector<eng::Vec3>& rider,
                           const eng::Camera& camera, std::vector<StreakPiece>& pieces) {
  DrawnStreak(runner, camera, pieces);
  if (pieces.size() < 2) return "";
  const ScreenBox body = BoxOf(rider, ScreenProjection(camera, 450, 800));
  std::ostringstream s;
  const StreakPiece &head = pieces.front(), &tail = pieces.back();  // walked back from the rider
  for (const StreakPiece& p : pieces)
    if (p.at.z > 0 && p.alpha >= STREAK_SHOWS * head.alpha && p.at.y < body.min.y - MAX_STREAK_DROP * 800) {
      s << Where(SHAPES[0], jump, runner) << ": the streak reaches " << p.at.y << " on the screen, the rider's lowest point is at "
        << body.min.y;
      return s.str();
    }
  if (tail.width > MAX_STREAK_TAIL * head.width || tail.alpha > MAX_STREAK_TAIL * head.alpha)
    s << Where(SHAPES[0], jump, runner) << ": the streak's tail is " << tail.width << " wide and " << tail.alpha
      << " strong, at the rider " << head.width << " and " << head.alpha;
  return s.str();
}

// The count badges shown, each with its height on the screen in pixels.
std::vector<std::pair<const eng::Canvas*, float>> BadgeHeights(GameSession& runner, const eng::Camera& camera) {
  std::vector<CrowdCountLabel*> labels;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(labels);
  std::vector<std::pair<const eng::Canvas*, float>> out;
  for (const CrowdCountLabel* l : labels) {
    const eng::SceneObject* badge = l->object().childCount() > 0 ? l->object().GetChild(0) : nullptr;
    const eng::Canvas* canvas = badge && badge->activeInHierarchy() ? badge->GetBehaviour<eng::Canvas>() : nullptr;
    eng::Vec2 lo, hi;
    float depth = 0;
    if (canvas && eng::UiWorld::WorldCanvasRect(*canvas, camera, eng::Screen::size(), lo, hi, depth))
      out.emplace_back(canvas, hi.y - lo.y);
  }
  return out;
}
#endif

// Plays one level with the autoplayer until the camera leaves the rider for
// the fight, looking at every frame of every jump and of every way back.
// The camera does not depend on the screen's shape, so one run serves every
// shape: each look sets the shape it looks with, then the played one again.
Seen JumpCamera::Watch(const ContentCopy& content, int level) {
  content.WriteText("prefs.json", "{\"CUR_LEVEL\": " + std::to_string(level) + "}");
  const Shape& played = SHAPES[0];
  RunOptions o = ScriptRun(content, "0 screen " + std::to_string(played.width) + " " + std::to_string(played.height) + "\n");
  o.bot = true;
  o.frames = 60 * 120;
  GameSession runner;
  std::vector<std::string> problems;
  Seen seen;
  if (!runner.Setup(o, problems)) {
    seen.riderFault = "the level does not start: " + (problems.empty() ? "" : problems[0]);
    return seen;
  }
  std::ostringstream out;
  MeshVertices vertices;
  std::vector<eng::Vec3> rider;
  bool wasInAir = false;
  int sinceLanding = -1;  // frames since the last landing; -1 before the first
  bool returning = false;
  float lastScale = 0;
  float rideBadge = 0;  // a badge's height in the ride, before the first jump
#if TWOTONE_HAS_GLES
  std::vector<StreakPiece> streak;
#endif
  while (!runner.Finished()) {
    runner.StepFrame(o.frameTime, out);
    RotateSkids* skids = Rider();
    const eng::Camera* camera = eng::Camera::main();
    const CameraFollow* chase = camera ? camera->object().GetBehaviour<CameraFollow>() : nullptr;
    if (!skids || !chase) continue;
    if (!chase->isOpen) break;  // gliding to the fight: the jumps are over
    const bool inAir = skids->isJump;
    if (inAir && !wasInAir) ++seen.jumps;
    if (!inAir && wasInAir) {
      sinceLanding = 0;
      returning = true;
    }
    if (sinceLanding >= 0) ++sinceLanding;
    const bool watchDust = inAir || (sinceLanding >= 0 && sinceLanding * o.frameTime < DUST_WATCH_AFTER_LANDING);
    if (inAir || watchDust) PosedPoints(skids->object(), vertices, rider);
    if (inAir) {
      ++seen.airFrames;
      if (seen.riderFault.empty()) seen.riderFault = CheckInTheAir(runner, seen.jumps, rider, *camera);
    }
#if TWOTONE_HAS_GLES
    for (const auto& [canvas, height] : BadgeHeights(runner, *camera)) {
      if (seen.jumps == 0) rideBadge = std::max(rideBadge, height);
      if (!inAir || rideBadge <= 0) continue;
      ++seen.badgeFrames;
      if (seen.badgeFault.empty() && height > MAX_BADGE_GROWTH * rideBadge)
        seen.badgeFault = Where(played, seen.jumps, runner) + ": a count badge " + std::to_string(height) +
                          " pixels high, " + std::to_string(rideBadge) + " in the ride";
    }
    if (inAir && seen.streakFault.empty()) {
      seen.streakFault = CheckTheStreak(runner, seen.jumps, rider, *camera, streak);
      seen.streakFrames += streak.size() >= 2;
    }
    if (watchDust) {
      bool shown = false;
      if (seen.dustFault.empty()) seen.dustFault = CheckTheDust(runner, seen.jumps, rider, *camera, shown);
      seen.dustFrames += shown;
    }
#endif
    SetScreen(runner, played);
    const float scale = RiderScale(*skids, ScreenProjection(*camera, 450, 800));
    if (returning && seen.returnFault.empty()) {
      const float step = std::fabs(scale / lastScale - 1);
      std::ostringstream s;
      if (step > MAX_SCALE_STEP) {
        s << "jump " << seen.jumps << ": " << sinceLanding << " frames after the landing the rider's size on screen changes by "
          << step * 100 << " % in one frame";
      } else if (camera->fieldOfView >= chase->_fieldOfView - 1e-3f && sinceLanding * o.frameTime < MIN_RETURN_SECONDS) {
        s << "jump " << seen.jumps << ": the view is back " << sinceLanding << " frames after the landing";
      }
      seen.returnFault = s.str();
    }
    if (returning && camera->fieldOfView >= chase->_fieldOfView - 1e-3f) {
      returning = false;
      ++seen.returns;
    }
    lastScale = scale;
    wasInAir = inAir;
  }
  return seen;
}

TEST_F(JumpCamera, TheWholeRiderStaysInViewThroughEveryJump) {
  for (int level = 0; level < LEVELS; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level + 1);
    const Seen& s = seen()[static_cast<size_t>(level)];
    EXPECT_EQ(s.riderFault, "");
    EXPECT_GT(s.jumps, 0) << "the level has board jumps";
    EXPECT_GT(s.airFrames, 100 * s.jumps) << "each jump was watched in the air";
  }
}

TEST_F(JumpCamera, AfterEachLandingTheViewEasesBackToTheRide) {
  for (int level = 0; level < LEVELS; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level + 1);
    const Seen& s = seen()[static_cast<size_t>(level)];
    EXPECT_EQ(s.returnFault, "");
    EXPECT_EQ(s.returns, s.jumps) << "each landing was followed back to the ride";
  }
}

#if TWOTONE_HAS_GLES
TEST_F(JumpCamera, TheBoardsDustStaysSmallAndNeverComesBetweenTheCameraAndTheRider) {
  for (int level = 0; level < LEVELS; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level + 1);
    const Seen& s = seen()[static_cast<size_t>(level)];
    EXPECT_EQ(s.dustFault, "");
    EXPECT_GT(s.dustFrames, 10 * s.jumps) << "the dust was seen";
  }
}

TEST_F(JumpCamera, TheRidersStreakIsShortAndThinsOutTowardItsTail) {
  for (int level = 0; level < LEVELS; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level + 1);
    const Seen& s = seen()[static_cast<size_t>(level)];
    EXPECT_EQ(s.streakFault, "");
    EXPECT_GT(s.streakFrames, 50 * s.jumps) << "the streak was seen in the air";
  }
}

TEST_F(JumpCamera, TheCountBadgesKeepTheirSizeOnTheScreenThroughTheJump) {
  for (int level = 0; level < LEVELS; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level + 1);
    const Seen& s = seen()[static_cast<size_t>(level)];
    EXPECT_EQ(s.badgeFault, "");
    EXPECT_GT(s.badgeFrames, 50 * s.jumps) << "the badges were seen in the air";
  }
}
#endif

}  // namespace
