// Where the HUD lands on screens of every shape, in the shipped content: the
// guide page's hand never covers the line it illustrates, and the crowds'
// count badges stand by their own crowd at the fight, off the bosses, and
// stay whole on the screen on the win page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/crowd_count_label.h"
#include "game/crowd/people.h"
#include "game/presentation/drag_hint.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/app/run_helpers.h"

#if TWOTONE_HAS_GLES
#include "platform/render/gles/ui_batches.h"
#endif

namespace {

struct Shape {
  const char* name;
  int width, height;
};
const Shape SHAPES[] = {
    {"portrait 450 x 800", 450, 800},    {"phone 390 x 844", 390, 844},
    {"default 750 x 1334", 750, 1334},   {"tall phone 1080 x 2340", 1080, 2340},
    {"landscape 1280 x 720", 1280, 720}, {"wide landscape 2340 x 1080", 2340, 1080},
};

std::string ScreenScript(const Shape& s) {
  return "0 screen " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
}

struct Box {
  eng::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  void Add(eng::Vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

Box RectOf(const eng::UIRect& r) {
  Box b;
  r.ScreenRect(b.min, b.max);
  return b;
}

// The hand swings from side to side above the hint: wherever it is in its
// swing, it must stay clear of the hint's box (and so of its text).
TEST(HudLayout, TheGuidesHandNeverCoversTheHintAtAnyScreenShape) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    RunOptions o = ScriptRun(content, ScreenScript(shape));
    o.frames = 2;
    HeadlessRunner runner;
    Play(runner, o);
    ASSERT_TRUE(runner.WaitingAtGuide());
    const UIManager* hud = UIManager::Instance();
    eng::SceneObject* guide = hud ? hud->guideUI.Get() : nullptr;
    ASSERT_NE(guide, nullptr);
    eng::SceneObject* hint = guide->Find("Hint");
    eng::SceneObject* hand = guide->Find("Hand");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(hand, nullptr);
    Box text = RectOf(*hint->GetBehaviour<eng::UIRect>());
    ASSERT_EQ(hint->GetBehaviourInChildren<eng::Text>()->text, "DRAG TO STEER - TAP TO START");
    EXPECT_LT(text.max.y, shape.height * 0.5f) << "the hint stays in the lower half";
    float reach = hand->GetBehaviour<DragHint>()->reach;
    for (float x : {-reach, -reach / 2, 0.f, reach / 2, reach}) {
      eng::Vec3 p = hand->localPosition();
      hand->SetLocalPosition({x, p.y, p.z});
      Box h = RectOf(*hand->GetBehaviour<eng::UIRect>());
      EXPECT_FALSE(h.Overlaps(text)) << "the hand at " << x << " is at " << h << ", the hint at " << text;
      EXPECT_GE(h.min.x, 0) << "the hand swings off the screen at " << x;
      EXPECT_LE(h.max.x, shape.width) << "the hand swings off the screen at " << x;
    }
  }
}

#if TWOTONE_HAS_GLES

// The boss model is about 2 units wide, 4.2 tall and 1.05 deep before its
// body's scale; its box as the camera sees it.
Box BossOnScreen(const Boss& boss, const eng::Camera& camera) {
  const eng::SceneObject* body = boss.object().Find("Body");
  const eng::SceneObject& o = body ? *body : boss.object();
  eng::Vec3 s = o.lossyScale();
  Box b;
  for (float x : {-1.f, 1.f})
    for (float y : {0.f, 4.2f})
      for (float z : {-0.53f, 0.53f}) {
        eng::Vec3 at = camera.WorldToScreenPoint(o.position() + o.rotation() * eng::Vec3{x * s.x, y * s.y, z * s.z});
        b.Add({at.x, at.y});
      }
  return b;
}

// The feet of the people of one colour still standing at the fight.
Box CrowdOnScreen(const PeopleManager::PeopleStack& stack, const eng::Camera& camera, int& standing) {
  Box b;
  standing = 0;
  for (const eng::Ref<People>& p : stack) {
    const People* person = p.Get();
    if (!person || !person->object().activeInHierarchy()) continue;
    eng::Vec3 at = camera.WorldToScreenPoint(person->object().position());
    b.Add({at.x, at.y});
    ++standing;
  }
  return b;
}

struct Badge {
  const CrowdCountLabel* label = nullptr;
  const eng::Canvas* canvas = nullptr;
};

std::vector<Badge> Badges(HeadlessRunner& runner) {
  std::vector<CrowdCountLabel*> labels;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(labels, true);
  std::vector<Badge> badges;
  for (const CrowdCountLabel* l : labels)
    if (l->object().childCount() > 0 && l->object().activeInHierarchy())
      badges.push_back({l, l->object().GetChild(0)->GetBehaviour<eng::Canvas>()});
  return badges;
}

bool Shown(const Badge& b) { return b.canvas && b.canvas->object().activeInHierarchy(); }

Box BadgeOnScreen(const Badge& b, const eng::Camera& camera) {
  Box box;
  float depth = 0;
  EXPECT_TRUE(eng::gles::UiBatches::WorldCanvasRect(*b.canvas, camera, box.min, box.max, depth));
  return box;
}

// The shapes the level-1 round is watched on: the portrait screens of the
// page and of a phone, and two landscape windows.
const Shape ROUND_SHAPES[] = {SHAPES[0], SHAPES[1], SHAPES[4], SHAPES[5]};

// A look at one frame: counts the badges it has checked, false once one is
// wrong (the run stops there, one message a fault).
using FrameCheck = bool (*)(HeadlessRunner& runner, const Shape& shape, const eng::Camera& camera,
                            const std::vector<Badge>& badges, int& checked);

// Plays level 1 with the autoplayer, which wins it with these seeds and
// leaves the win page up, and checks every frame until `frames`; gives the
// number of badges checked.
int WatchRound(const ContentCopy& content, const Shape& shape, uint64_t seed, int64_t frames, FrameCheck check) {
  RunOptions o = ScriptRun(content, ScreenScript(shape));
  o.bot = true;
  o.botPressesPages = false;
  o.seed = seed;
  o.frames = frames;
  HeadlessRunner runner;
  std::vector<std::string> problems;
  EXPECT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  std::vector<Badge> badges;
  int checked = 0;
  while (!runner.Finished()) {
    runner.StepFrame(o.frameTime, out);
    if (badges.empty()) badges = Badges(runner);  // on the level's rider, which stays all round
    const eng::Camera* camera = eng::Camera::main();
    if (camera && !check(runner, shape, *camera, badges, checked)) return checked;
  }
  EXPECT_TRUE(!runner.Rounds().empty() && runner.Rounds()[0].won) << "the autoplayer wins level 1 with this seed";
  return checked;
}

// Each badge stands over its own crowd (within its people's span across the
// screen, nearer them than the other crowd) and off the bosses still
// standing, so it never reads as a boss's label nor hides behind one.
bool CheckTheFight(HeadlessRunner& runner, const Shape&, const eng::Camera& camera, const std::vector<Badge>& badges,
                   int& checked) {
  PeopleManager* battle = PeopleManager::Instance();
  const Boss* redBoss = battle->redBoss.Get();
  const Boss* blueBoss = battle->blueBoss.Get();
  bool fighting = redBoss && blueBoss && (redBoss->_isAttack || blueBoss->_isAttack) && runner.Rounds().empty();
  if (!fighting) return true;
  bool ok = true;
  for (const Badge& b : badges) {
    bool red = b.label->colorType == ColorType::Red;
    if (!Shown(b) || (red ? redBoss : blueBoss)->IsDie()) continue;  // its fight is won: it rises
    int standing = 0, othersStanding = 0;
    Box crowd = CrowdOnScreen(red ? battle->redPeoples : battle->bluePeoples, camera, standing);
    Box others = CrowdOnScreen(red ? battle->bluePeoples : battle->redPeoples, camera, othersStanding);
    if (standing == 0) continue;
    Box badge = BadgeOnScreen(b, camera);
    const char* side = red ? "red" : "blue";
    for (const Boss* boss : {redBoss, blueBoss}) {
      if (boss->IsDie()) continue;
      Box body = BossOnScreen(*boss, camera);
      if (!badge.Overlaps(body)) continue;
      ADD_FAILURE() << "frame " << runner.FramesRun() << ": the " << side << " badge at " << badge
                    << " covers a boss at " << body;
      ok = false;
    }
    float middle = (badge.min.x + badge.max.x) * 0.5f;
    float own = std::fabs(middle - (crowd.min.x + crowd.max.x) * 0.5f);
    float theirs = std::fabs(middle - (others.min.x + others.max.x) * 0.5f);
    if (!(badge.min.x < crowd.max.x && crowd.min.x < badge.max.x && (othersStanding == 0 || own < theirs))) {
      ADD_FAILURE() << "frame " << runner.FramesRun() << ": the " << side << " badge at " << badge
                    << " is not over its crowd at " << crowd << " (the other at " << others << ")";
      ok = false;
    }
    ++checked;
  }
  return ok;
}

// Every badge shown on the win page lies whole inside the screen.
bool CheckTheWinPage(HeadlessRunner& runner, const Shape& shape, const eng::Camera& camera,
                     const std::vector<Badge>& badges, int& checked) {
  const UIManager* hud = UIManager::Instance();
  const eng::SceneObject* page = hud ? hud->passUI.Get() : nullptr;
  if (!page || !page->activeInHierarchy()) return true;
  bool ok = true;
  for (const Badge& b : badges) {
    if (!Shown(b)) continue;
    Box badge = BadgeOnScreen(b, camera);
    ++checked;
    if (badge.min.x >= 0 && badge.min.y >= 0 && badge.max.x <= shape.width && badge.max.y <= shape.height) continue;
    ADD_FAILURE() << "frame " << runner.FramesRun() << ": the "
                  << (b.label->colorType == ColorType::Red ? "red" : "blue") << " badge at " << badge
                  << " leaves the screen";
    ok = false;
  }
  return ok;
}

// From the first blow to the outcome, frame by frame, while the camera glides
// to the fight's view. Seed 7: both crowds fight long, a dozen people each.
TEST(HudLayout, AtTheFightEachCountBadgeStandsByItsCrowdAndOffTheBosses) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (const Shape& shape : ROUND_SHAPES) {
    SCOPED_TRACE(shape.name);
    int checked = WatchRound(content, shape, 7, 2600, CheckTheFight);
    if (!HasFailure()) {
      EXPECT_GT(checked, 60) << "the fight was watched";
    }
  }
}

// The win page stays up (nobody presses NEXT) while the camera has closed in
// on the arena. Seed 1: the red crowd's last two stand at the far left.
TEST(HudLayout, OnTheWinPageTheCountBadgesStayWholeOnTheScreen) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (const Shape& shape : ROUND_SHAPES) {
    SCOPED_TRACE(shape.name);
    int checked = WatchRound(content, shape, 1, 2800, CheckTheWinPage);
    if (!HasFailure()) {
      EXPECT_GT(checked, 60) << "the win page was watched";
    }
  }
}

#endif  // TWOTONE_HAS_GLES

}  // namespace
