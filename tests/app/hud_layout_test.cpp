// Where the HUD lands on screens of every shape, in the shipped content: the
// guide page's hand never covers the line it illustrates; the crowds' count
// badges stand by their own crowd at the fight, off the bosses, and stay
// whole on the screen on the win page; the bosses' health bars and hit
// numbers keep out of the HUD's top row, the numbers never pile up, and a
// fallen boss's bar and numbers go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/crowd_count_label.h"
#include "game/crowd/people.h"
#include "game/crowd/player.h"
#include "game/presentation/drag_hint.h"
#include "game/presentation/text_effect.h"
#include "game/presentation/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_world.h"
#include "tests/app/run_helpers.h"
#include "tests/app/screen_box.h"

#if TWOTONE_HAS_GLES
#include "platform/render/ui_batches.h"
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
    GameSession runner;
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

// The win page's column, top to bottom: the title on its banner, the coins
// won, the next level's line and the button. On a landscape screen the
// column is short, so parts placed by shares of the height alone would
// run into each other; none may touch the next at any shape.
TEST(HudLayout, TheWinPagesPartsKeepClearOfEachOtherAtAnyScreenShape) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(shape.name);
    RunOptions o = ScriptRun(content, ScreenScript(shape));
    o.frames = 2;
    GameSession runner;
    Play(runner, o);
    const UIManager* hud = UIManager::Instance();
    eng::SceneObject* page = hud ? hud->passUI.Get() : nullptr;
    ASSERT_NE(page, nullptr);
    page->SetActive(true);
    const char* const column[] = {"Banner", "Coins", "NextLevel", "Button"};
    std::vector<Box> boxes;
    for (const char* name : column) {
      const eng::SceneObject* part = page->Find(name);
      ASSERT_NE(part, nullptr) << name;
      boxes.push_back(RectOf(*part->GetBehaviour<eng::UIRect>()));
    }
    const eng::SceneObject* title = page->Find("Title");
    ASSERT_NE(title, nullptr);
    boxes[0].Add(RectOf(*title->GetBehaviour<eng::UIRect>()).min);
    boxes[0].Add(RectOf(*title->GetBehaviour<eng::UIRect>()).max);
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
      EXPECT_GT(boxes[i].min.y, boxes[i + 1].max.y)
          << column[i] << " at " << boxes[i] << " runs into " << column[i + 1] << " at " << boxes[i + 1];
      EXPECT_GE(boxes[i + 1].min.y, 0) << column[i + 1] << " leaves the screen at " << boxes[i + 1];
    }
    EXPECT_LE(boxes[0].max.y, shape.height) << "the title leaves the screen at " << boxes[0];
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
        eng::Vec3 at = camera.WorldToScreenPoint(o.position() + o.rotation() * eng::Vec3{x * s.x, y * s.y, z * s.z}, eng::Screen::size());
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
    eng::Vec3 at = camera.WorldToScreenPoint(person->object().position(), eng::Screen::size());
    b.Add({at.x, at.y});
    ++standing;
  }
  return b;
}

struct Badge {
  const CrowdCountLabel* label = nullptr;
  const eng::Canvas* canvas = nullptr;
};

std::vector<Badge> Badges(GameSession& runner) {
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
  EXPECT_TRUE(eng::UiWorld::WorldCanvasRect(*b.canvas, camera, eng::Screen::size(), box.min, box.max, depth));
  return box;
}

// The shapes the level-1 round is watched on: the portrait screens of the
// page and of a phone, and two landscape windows.
const Shape ROUND_SHAPES[] = {SHAPES[0], SHAPES[1], SHAPES[4], SHAPES[5]};

// A look at one frame: counts the badges it has checked, false once one is
// wrong (the run stops there, one message a fault).
using FrameCheck = bool (*)(GameSession& runner, const Shape& shape, const eng::Camera& camera,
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
  GameSession runner;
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
bool CheckTheFight(GameSession& runner, const Shape&, const eng::Camera& camera, const std::vector<Badge>& badges,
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
bool CheckTheWinPage(GameSession& runner, const Shape& shape, const eng::Camera& camera,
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

// ---- The bosses' bars and hit numbers

// A number is readable from this much of its colour on; one fainter than
// the other threshold no longer shows at all.
constexpr float READABLE = 0.5f;
constexpr float SHOWING = 0.05f;
// A fallen boss's bar and numbers are gone this long after its fall.
constexpr float GONE_AFTER_FALL = 0.5f;

struct HitNumber {
  ScreenBox box;
  float alpha = 0;
  const Boss* boss = nullptr;  // the boss it stands over
};

// The hit numbers up now, each with the box its text covers on the screen
// (as wide as 0.6 of its size a character, as the font's figures are) and
// the boss nearest it. The rider's own "+1"s ride with the rider and are
// not the bosses'.
std::vector<HitNumber> HitNumbers(GameSession& runner, const eng::Camera& camera, const Shape& shape) {
  std::vector<TextEffect*> effects;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(effects);
  PeopleManager* battle = PeopleManager::Instance();
  const Player* rider = battle->player.Get();
  const ScreenProjection project(camera, static_cast<float>(shape.width), static_cast<float>(shape.height));
  std::vector<HitNumber> out;
  for (const TextEffect* fx : effects) {
    const eng::Text* text = fx->text.Get();
    if (!text || (rider && fx->object().IsChildOf(&rider->object()))) continue;
    const eng::Vec3 at = text->object().position();
    const eng::Vec3 centre = project(at);
    if (centre.z <= camera.nearClip) continue;
    const float size = static_cast<float>(text->fontSize) * eng::UiWorld::WORLD_UNITS_PER_FONT_UNIT *
                       text->object().lossyScale().y;
    const float pixels = glm::length(eng::Vec2(project(at + camera.object().rotation() * eng::UP * size)) - eng::Vec2(centre));
    const float half = 0.3f * pixels * static_cast<float>(text->text.size());
    HitNumber n;
    n.box.Add({centre.x - half, centre.y - pixels / 2});
    n.box.Add({centre.x + half, centre.y + pixels / 2});
    n.alpha = text->color.a;
    float nearest = 1e9f;
    for (const Boss* b : {battle->redBoss.Get(), battle->blueBoss.Get()}) {
      float d = b ? std::fabs(b->object().position().x - at.x) : 1e9f;
      if (d < nearest) {
        nearest = d;
        n.boss = b;
      }
    }
    out.push_back(n);
  }
  return out;
}

bool OnScreen(const ScreenBox& b, const Shape& s) {
  return b.max.x > 0 && b.max.y > 0 && b.min.x < s.width && b.min.y < s.height;
}

// From the start tap to the win or lose page, every frame: each boss's bar
// and each hit number on the screen lie below the HUD's top row (and the
// page's title once it is up); at most two numbers
// are readable at once, and none that is overlaps another or a bar; half a
// second after a boss falls its bar and its numbers are gone.
// The autoplayer wins; a finger that only starts the round loses it.
void WatchTheBarsAndNumbers(const ContentCopy& content, const Shape& shape, uint64_t seed, bool win, int& bars,
                            int& numbers) {
  std::string tap = std::to_string(shape.width / 2) + " " + std::to_string(shape.height / 2);
  RunOptions o = ScriptRun(content, ScreenScript(shape) + (win ? "" : "0.5 down " + tap + "\n0.55 up " + tap + "\n"));
  o.bot = win;
  o.botPressesPages = false;
  o.seed = seed;
  o.frames = 2800;
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  std::map<const Boss*, double> fellAt;
  while (!runner.Finished()) {
    runner.StepFrame(o.frameTime, out);
    const eng::Camera* camera = eng::Camera::main();
    PeopleManager* battle = PeopleManager::Instance();
    if (!camera || !battle->redBoss || !battle->blueBoss) continue;
    const std::string frame = "frame " + std::to_string(runner.FramesRun()) + ": ";
    float hud = HudTopRowBottom(static_cast<float>(shape.height));
    // A page that is up keeps its title clear too.
    const UIManager* ui = UIManager::Instance();
    for (const eng::SceneObject* page : {ui->passUI.Get(), ui->failUI.Get()}) {
      const eng::SceneObject* title = page && page->activeInHierarchy() ? page->Find("Title") : nullptr;
      if (title) hud = std::min(hud, RectOf(*title->GetBehaviour<eng::UIRect>()).min.y);
    }
    const double now = eng::Time::timePrecise();
    std::vector<ScreenBox> barBoxes;
    for (const Boss* boss : {battle->redBoss.Get(), battle->blueBoss.Get()}) {
      if (boss->IsDie()) fellAt.try_emplace(boss, now);
      const bool gone = fellAt.count(boss) && now - fellAt[boss] >= GONE_AFTER_FALL;
      const HpUI* bar = boss->hpUi.Get();
      const eng::Canvas* canvas = bar ? bar->object().GetBehaviour<eng::Canvas>() : nullptr;
      ScreenBox box;
      float depth = 0;
      if (!canvas || !canvas->object().activeInHierarchy() ||
          !eng::UiWorld::WorldCanvasRect(*canvas, *camera, eng::Screen::size(), box.min, box.max, depth) || !OnScreen(box, shape))
        continue;
      ++bars;
      barBoxes.push_back(box);
      ASSERT_FALSE(gone) << frame << "a fallen boss's bar still shows at " << box;
      ASSERT_LE(box.max.y, hud + 0.5f) << frame << "a boss's bar at " << box << " reaches into the HUD's top row, down to " << hud;
    }
    std::vector<HitNumber> shown = HitNumbers(runner, *camera, shape);
    int readable = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      const HitNumber& n = shown[i];
      if (n.alpha < SHOWING || !OnScreen(n.box, shape)) continue;
      ++numbers;
      ASSERT_FALSE(fellAt.count(n.boss) && now - fellAt[n.boss] >= GONE_AFTER_FALL)
          << frame << "a fallen boss's hit number still shows at " << n.box;
      ASSERT_LE(n.box.max.y, hud + 0.5f) << frame << "a hit number at " << n.box << " reaches into the HUD's top row, down to "
                                  << hud;
      if (n.alpha < READABLE) continue;
      ++readable;
      for (const ScreenBox& bar : barBoxes)
        ASSERT_FALSE(bar.Overlaps(n.box)) << frame << "a hit number at " << n.box << " covers a bar at " << bar;
      for (size_t j = 0; j < i; ++j)
        ASSERT_FALSE(shown[j].alpha >= READABLE && shown[j].box.Overlaps(n.box))
            << frame << "hit numbers at " << shown[j].box << " and " << n.box << " pile up";
    }
    ASSERT_LE(readable, 2) << frame << readable << " hit numbers readable at once";
  }
}

// Seed 7: both crowds fight long, a dozen people each, and win. Seed 1 lost:
// the red crowd is empty at the fight, the blue one fights on while the
// camera closes in on the red boss, and the lose page comes up.
TEST(HudLayout, TheBossesBarsAndHitNumbersKeepOutOfTheHudAndGoWithTheirBoss) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  struct Round {
    const char* name;
    uint64_t seed;
    bool win;
    int numbers;  // at least this many frames with a number shown
  };
  for (const Round& r : {Round{"won", 7, true, 100}, Round{"lost", 1, false, 40}}) {
    for (const Shape& shape : ROUND_SHAPES) {
      SCOPED_TRACE(testing::Message() << shape.name << ", " << r.name);
      int bars = 0, numbers = 0;
      WatchTheBarsAndNumbers(content, shape, r.seed, r.win, bars, numbers);
      if (HasFatalFailure()) return;
      EXPECT_GT(bars, 300) << "the bars were watched";
      EXPECT_GT(numbers, r.numbers) << "the numbers were watched";
    }
  }
}

#endif  // TWOTONE_HAS_GLES

}  // namespace
