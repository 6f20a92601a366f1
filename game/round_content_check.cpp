/*
 * Walks the scene from its managers down to the HUD pages, level templates, road pieces and
 * bosses, and adds a problem to the loader for each part that is absent, doubled or badly set. A
 * level's rider is examined first, because its placed box and steering limits are handed on to the
 * road, boss and people checks. When that shape cannot be built, an empty optional travels down
 * instead and the comparisons that need it are left out. Boxes from templates are moved to where
 * the game would place them before they are compared. Findings do not stop the walk, so one run
 * can report many problems.
 */
#include "game/round_content_check.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/battle/attack_area.h"
#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "game/battle/people_manager.h"
#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/presentation/text_effect.h"
#include "game/presentation/ui_manager.h"
#include "game/rider/camera_follow.h"
#include "game/rider/collider_event.h"
#include "game/rider/guard_bar.h"
#include "game/rider/jump_board.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/state_animator.h"
#include "game/rider/torus.h"
#include "game/track/road.h"
#include "game/template_placement.h"
#include "game/track/road_manager.h"
#include "platform/core/excerpt.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace {

using eng::SceneObject;

constexpr const char* TAG_FINISH = "Finish";
constexpr const char* TAG_JUMP = "Jump";
// Lengths closer than this count as equal (a piece whose exit ends exactly
// where the next piece starts).
constexpr float LENGTH_SLACK = 1e-3f;

// Four significant digits: enough to find the spot, and no 0.100000024.
std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", static_cast<double>(v));
  return buffer;
}

std::string Quoted(const std::string& name) {
  std::string q(1, '"');
  q += eng::Excerpt(name);
  q += '"';
  return q;
}

// The rider as the road's triggers meet it: its collider's box where it
// starts, swept sideways between its limits.
struct RiderShape {
  // Position and box are in placed coordinates. The two limits bound the position, not the edges
  // of the box, so Meets has to add the rider's reach on each side.
  eng::Vec3 position{0, 0, 0};
  eng::Bounds box;
  float leftLimitX = 0;
  float rightLimitX = 0;
  bool trigger = false;

  // True when the rider cannot pass `b` by, wherever it steers.
  bool Meets(const eng::Bounds& b) const {
    // The trigger must touch the rider at both ends of its sideways range; being one box, it then
    // covers the range between. For a rider at x 0 with a box from -0.5 to 0.5 and limits -3 and
    // 3, it must start at or left of -2.5 and end at or right of 2.5. A trigger from -2 to 4
    // fails, as the rider at its left limit ends at -2.5. Touching edges count as meeting, and z
    // is not compared because the rider travels along it.
    const float reachLeft = position.x - box.min.x;
    const float reachRight = box.max.x - position.x;
    return b.min.x <= leftLimitX + reachRight && b.max.x >= rightLimitX - reachLeft && b.min.y <= box.max.y &&
           b.max.y >= box.min.y;
  }
  // The text quotes the steering limits themselves, which is slightly more than Meets demands:
  // with limits -3 and 3 and a reach of 0.5 a trigger from -2.5 to 2.5 already passes.
  std::string MeetsText(const eng::Bounds& b) const {
    return "a trigger the rider cannot pass beside: across x " + Num(leftLimitX) + " to " + Num(rightLimitX) +
           " and the rider's height, y " + Num(box.min.y) + " to " + Num(box.max.y) + " (this one covers x " +
           Num(b.min.x) + " to " + Num(b.max.x) + ", y " + Num(b.min.y) + " to " + Num(b.max.y) + ")";
  }
};

// Switched on as far up as `top`, which the game switches on itself (a
// level's root) or null for a tree that must be on all the way up.
bool OnUpTo(const SceneObject& o, const SceneObject* top) {
  // The walk stops before reading the switch of `top`, so an object that is `top` itself counts as
  // on. With null it climbs to the outermost parent and reads that one too.
  for (const SceneObject* p = &o; p && p != top; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

// The behaviours of type T on `root` or below it, split into those that will
// run and those on switched-off objects.
template <class T>
struct Found {
  // The switched-off ones are only counted, so that a report can tell a part that exists but is
  // off from one that was not put in. None() is worded for the case where `on` is empty.
  std::vector<T*> on;
  size_t off = 0;
  std::string None() const { return off ? "(found only switched-off ones)" : "(found none)"; }
};

// Results are added to `found` without clearing it, which callers use to gather from several roots
// into one list. The order is kept, so what the first root holds comes before what the second one
// does.
template <class T>
void Collect(const SceneObject& root, const SceneObject* top, Found<T>& found) {
  std::vector<T*> all;
  root.GetBehavioursInChildren(all, true);
  for (T* b : all) {
    if (OnUpTo(b->object(), top)) found.on.push_back(b);
    else ++found.off;
  }
}

// The first trigger relay on or below a road piece, as the piece finds it.
ColliderEvent* FindRelay(const SceneObject& o) {
  // The test comes before the search, so a switched-off object hides everything beneath it, and a
  // switched-off piece has no relay at all. An object is tried before its children and the
  // children in order, which decides the winner when there are several relays.
  if (!o.activeSelf()) return nullptr;
  if (auto* relay = o.GetBehaviour<ColliderEvent>()) return relay;
  for (int i = 0; i < o.childCount(); ++i)
    if (auto* relay = FindRelay(*o.GetChild(i))) return relay;
  return nullptr;
}

// Looks through the object's whole list of behaviours, because a solid collider may come before a
// trigger on the same object. Null means that no collider here is a trigger, not that there is no
// collider.
const eng::Collider* TriggerOf(const SceneObject& o) {
  for (auto& b : o.behaviours())
    if (auto* c = dynamic_cast<const eng::Collider*>(b.get()); c && c->isTrigger) return c;
  return nullptr;
}

// An element the pointer test of a canvas can hit, on `o` or below it.
bool HasPointerTarget(const SceneObject& o, bool top) {
  // For the starting object neither the switch nor a Canvas of its own matters, so a page that
  // begins switched off can still be judged. Below it, a switched-off object ends the search of
  // its branch, and so does a nested Canvas.
  if (!top && (!o.activeSelf() || o.GetBehaviour<eng::Canvas>())) return false;
  // The graphic has to sit beside a UIRect on the same object; one without a UIRect is passed
  // over, though its children are still searched.
  if (o.GetBehaviour<eng::UIRect>())
    for (auto& b : o.behaviours())
      if (auto* g = dynamic_cast<const eng::Graphic*>(b.get()); g && g->raycastTarget) return true;
  for (int i = 0; i < o.childCount(); ++i)
    if (HasPointerTarget(*o.GetChild(i), false)) return true;
  return false;
}

class RoundPieces {
 public:
  explicit RoundPieces(eng::ContentLoader& loader) : _loader(loader) {}

  // The nested checks get the first object found even when there are duplicates, so a doubled
  // manager does not hide faults in its fields. When there is none, OnlyOne has already reported
  // it and the nested checks are skipped.
  void CheckScene() {
    OnlyOne<GameManager>("GameManager", "which loads the saved level and answers each round's end");
    OnlyOne<SkyManager>("SkyManager", "which holds the skies");
    if (auto* ui = OnlyOne<UIManager>("UIManager", "the HUD whose pages start and end each round")) CheckHud(*ui);
    if (auto* pm = OnlyOne<PeopleManager>("PeopleManager", "the battle's registry")) CheckBattleRegistry(*pm);
    if (auto* lm = OnlyOne<LevelManager>("LevelManager", "which places each level")) CheckLevels(*lm);
  }

 private:
  // ---- Reporting

  void Add(const eng::ContentPlace& place, const std::string& sub, const std::string& expected) {
    // The sub-path is appended to the pointer of the place: "/objects/3" with "/children" gives
    // "/objects/3/children". A place without a file is put down to the scene file.
    _loader.AddProblem({place.file.empty() ? "scene.json" : place.file, place.pointer + sub, expected});
  }
  void At(const SceneObject& o, const std::string& sub, const std::string& expected) {
    Add(_loader.PlaceOf(o), sub, expected);
  }
  void At(const eng::Behaviour& b, const std::string& sub, const std::string& expected) {
    Add(_loader.PlaceOf(b), sub, expected);
  }
  // At the entry that lists the object (an instance's own entry), for "one
  // of these too many".
  void AtEntry(const SceneObject& o, const std::string& expected) { Add(_loader.EntryOf(o), "", expected); }
  // A field that `bad` finds wrong: named where its value was written, the
  // template's entry when an instance only carries it along.
  template <class B>
  void Field(const B& b, const char* field, const std::string& expected, const std::function<bool(const B&)>& bad) {
    // Follows the chain of origins for as long as each one is bad too, and reports at the last bad
    // one. If an instance and its template both have a speed of 0 but the template's own origin
    // has 5, the problem lands on the template. A predicate that is false for every origin keeps
    // the report on `b` itself. The cast needs each origin to be of the same type as the instance.
    const eng::Behaviour* at = &b;
    while (const eng::Behaviour* origin = _loader.OriginOf(*at)) {
      if (!bad(static_cast<const B&>(*origin))) break;
      at = origin;
    }
    Add(_loader.PlaceOf(*at), std::string("/") + field, expected);
  }
  template <class B>
  void CheckSet(const B& b, const char* field, bool set, const std::string& what,
                const std::function<bool(const B&)>& bad) {
    // `set` speaks for the instance and `bad` for its origins, so the two must be opposites of the
    // same test. If they disagreed, the problem could be placed on the wrong entry.
    if (!set) Field(b, field, what + " (none given)", bad);
  }

  // ---- The running scene

  template <class T>
  T* OnlyOne(const char* type, const char* role) {
    // Switched-off objects count neither as the one that is needed nor as a second one. Here a
    // null top means the whole chain of parents must be on. With several found, each one after the
    // first gets its own problem and the first is returned; with none, the result is null and the
    // caller must test it.
    Found<T> found;
    for (SceneObject* root : _loader.SceneObjects()) Collect(*root, nullptr, found);
    if (found.on.empty()) {
      Add({"scene.json", ""}, "/objects", std::string("a ") + type + ", " + role + " " + found.None());
      return nullptr;
    }
    for (size_t i = 1; i < found.on.size(); ++i)
      AtEntry(found.on[i]->object(), std::string("one ") + type + " in the scene (this is a second one)");
    return found.on.front();
  }

  void CheckHud(const UIManager& ui) {
    using F = std::function<bool(const UIManager&)>;
    const SceneObject& canvas = ui.object();
    if (!canvas.GetBehaviour<eng::Canvas>())
      At(canvas, "/components", "a Canvas beside UIManager, for the pointer test of its pages (found none)");
    if (!canvas.Find(UIManager::EVENT_SYSTEM_NAME))
      At(canvas, "/children", std::string("a child named \"") + UIManager::EVENT_SYSTEM_NAME + "\" (found none)");
    CheckSet(ui, "VIB_Btn", bool(ui.VIB_Btn), "the vibration button", F([](const UIManager& m) { return !m.VIB_Btn; }));
    CheckSet(ui, "levelTxt", bool(ui.levelTxt), "the level label", F([](const UIManager& m) { return !m.levelTxt; }));
    CheckSet(ui, "coinTxt", bool(ui.coinTxt), "the coin counter", F([](const UIManager& m) { return !m.coinTxt; }));
    CheckSet(ui, "failEffect", bool(ui.failEffect), "the lose effect", F([](const UIManager& m) { return !m.failEffect; }));
    CheckSet(ui, "successEffect", bool(ui.successEffect), "the win effect",
             F([](const UIManager& m) { return !m.successEffect; }));
    // From here on a field is followed only if it is set; an unset one was reported above, so it
    // is passed over without a second problem.
    if (const eng::Button* vib = ui.VIB_Btn.Get())
      for (const char* child : {"VIB_on", "VIB_off"}) {
        const SceneObject* c = vib->object().Find(child);
        if (!c || !c->GetBehaviour<eng::Image>())
          At(vib->object(), "/children", std::string("a child named \"") + child + "\" with an Image (found none)");
      }
    // Having a parent at all is what is tested; which object it is does not matter here.
    if (const eng::Text* coin = ui.coinTxt.Get(); coin && !coin->object().parent())
      At(coin->object(), "", "a coin counter under an object that shakes (it has no parent)");
    // A null button role tells CheckPage that the whole page is the tap target and needs no child
    // "Button".
    CheckPage(ui, "guideUI", ui.guideUI.Get(), "the guide page", nullptr);
    CheckPage(ui, "passUI", ui.passUI.Get(), "the win page", "NEXT");
    CheckPage(ui, "failUI", ui.failUI.Get(), "the lose page", "RETRY");
  }

  // A page under the HUD's canvas that the pointer can use: the guide page
  // itself is the start tap's target; the others hold a child "Button".
  void CheckPage(const UIManager& ui, const char* field, const SceneObject* page, const std::string& what,
                 const char* buttonRole) {
    // One predicate serves three fields and picks the member by the field's name, with anything
    // but the first two names falling to failUI. A further page therefore needs its own branch
    // here, or its problem would be placed by the wrong member.
    if (!page) {
      const auto unset = [field](const UIManager& m) {
        const std::string f = field;
        return f == "guideUI" ? !m.guideUI : f == "passUI" ? !m.passUI : !m.failUI;
      };
      return Field(ui, field, what + " (none given)", std::function<bool(const UIManager&)>(unset));
    }
    // A page outside the canvas is reported once and not examined further, as the pointer test
    // starts from that canvas.
    if (!page->IsChildOf(&ui.object()))
      return At(*page, "", what + " under the HUD's canvas (\"" + eng::Excerpt(page->name()) + "\" is elsewhere)");
    if (!buttonRole) {
      if (!HasPointerTarget(*page, true))
        At(*page, "", what + " with an element the tap hits: a UIRect with an Image or Text whose raycastTarget is on "
                             "(found none)");
      return;
    }
    // The button is looked up by its name and must carry the Button itself. The target test then
    // starts at that button, so a graphic elsewhere on the page does not satisfy it.
    const SceneObject* button = page->Find("Button");
    if (!button || !button->GetBehaviour<eng::Button>())
      return At(*page, "/children",
                std::string("a child named \"Button\" with a Button, the page's ") + buttonRole + " (found none)");
    if (!HasPointerTarget(*button, true))
      At(*button, "", std::string("a ") + buttonRole +
                          " button the pointer can press: a UIRect with an Image or Text whose raycastTarget is on "
                          "(found none)");
  }

  void CheckBattleRegistry(const PeopleManager& pm) {
    using F = std::function<bool(const PeopleManager&)>;
    CheckSet(pm, "dieEffect", bool(pm.dieEffect), "the template cloned where a follower dies",
             F([](const PeopleManager& m) { return !m.dieEffect; }));
    CheckSet(pm, "UpEffect", bool(pm.UpEffect), "the template cloned by a jump board",
             F([](const PeopleManager& m) { return !m.UpEffect; }));
  }

  void CheckLevels(const LevelManager& lm) {
    CheckSet(lm, "readLevel", bool(lm.readLevel), "the object each level is placed under",
             std::function<bool(const LevelManager&)>([](const LevelManager& m) { return !m.readLevel; }));
    // A template may be listed several times but is examined once, which keeps its problems from
    // being repeated. Empty entries are reported each time, by index: for a list of A, null, A
    // there is one problem at "/levels/1" and one check of A.
    std::set<const SceneObject*> seen;
    for (size_t i = 0; i < lm.levels.size(); ++i) {
      const eng::ObjectRef& level = lm.levels[i];
      if (!level) {
        Add(_loader.PlaceOf(lm), "/levels/" + std::to_string(i), "a level template (found null)");
        continue;
      }
      if (seen.insert(level.Get()).second) CheckLevel(*level);
    }
  }

  // ---- A level

  void CheckLevel(const SceneObject& level) {
    // The level is treated as placed at the origin. Passing the level as `top` below means its own
    // switch is ignored, while the switches of everything under it count.
    const TemplatePlacement placed = TemplatePlacement::Of(level, eng::ZERO);
    Found<Player> players;
    Collect(level, &level, players);
    Found<RotateSkids> skids;
    Collect(level, &level, skids);
    // Player decides which object is the rider; RotateSkids is the fallback, so that a rider
    // lacking Player is still examined and reported as incomplete instead of absent.
    const SceneObject* rider = !players.on.empty() ? &players.on[0]->object()
                               : !skids.on.empty() ? &skids.on[0]->object()
                                                   : nullptr;
    std::optional<RiderShape> shape;
    if (!rider) {
      At(level, "", "a rider: an object with RotateSkids and Player " + players.None());
    } else {
      for (size_t i = 1; i < players.on.size(); ++i) AtEntry(players.on[i]->object(), "one rider (this is a second one)");
      shape = CheckRider(*rider, placed);
    }

    Found<CameraFollow> cameras;
    Collect(level, &level, cameras);
    if (cameras.on.empty()) {
      At(level, "", "a main camera: an object with Camera and CameraFollow " + cameras.None());
    } else {
      for (size_t i = 1; i < cameras.on.size(); ++i)
        AtEntry(cameras.on[i]->object(), "one CameraFollow (this is a second one)");
      // The rider may be null here, in which case the camera's target is only tested for being
      // set.
      CheckCamera(*cameras.on[0], rider);
    }

    Found<RoadManager> roads;
    Collect(level, &level, roads);
    if (roads.on.empty()) {
      At(level, "", "a RoadManager, which builds the road " + roads.None());
    } else {
      for (size_t i = 1; i < roads.on.size(); ++i) AtEntry(roads.on[i]->object(), "one RoadManager (this is a second one)");
      CheckRoad(*roads.on[0], level, placed, shape);
    }
    // Runs with or without a rider shape: people need a collider in both cases, and only the test
    // for two solid colliders depends on the rider.
    CheckPeople(level, shape);
  }

  // Reports whatever the rider lacks before deciding whether a shape can be built. The box comes
  // from the collider and the limits from RotateSkids, so without either of them the result is
  // empty and later comparisons are skipped. A missing Player does not prevent a shape.
  std::optional<RiderShape> CheckRider(const SceneObject& o, const TemplatePlacement& placed) {
    const RotateSkids* skids = o.GetBehaviour<RotateSkids>();
    const Player* player = o.GetBehaviour<Player>();
    if (!skids) At(o, "/components", "a RotateSkids beside Player, which moves the rider (found none)");
    if (!player) At(o, "/components", "a Player beside RotateSkids, the rider's crowds (found none)");
    const eng::Collider* collider = o.GetBehaviour<eng::Collider>();
    if (!collider)
      At(o, "/components", "a collider on the rider's root, which meets the people, the finish and the road's exits "
                           "(found none)");
    // The body may sit on a parent of the rider, unlike the collider, which is looked for on the
    // rider's own object.
    if (!o.GetBehaviourInParent<eng::Rigidbody>())
      At(o, "/components", "a Rigidbody on the rider, without which nothing it meets is reported (found none)");
    if (!o.Find("Rotate")) At(o, "/children", "a child named \"Rotate\", which turns the board (found none)");
    if (!o.GetBehaviourInChildren<StateAnimator>(true))
      At(o, "/children", "a StateAnimator on the rider or below it (found none)");
    if (const ModifyBodyColor* body = o.GetBehaviourInChildren<ModifyBodyColor>(true)) CheckBodyColour(*body);
    else At(o, "/children", "a ModifyBodyColor on the rider's body (found none)");
    if (player) CheckCrowds(*player, o);
    if (!skids || !collider) return std::nullopt;
    CheckMotion(*skids);
    RiderShape shape;
    // The position and the box must go through the same placement, as Meets subtracts one from the
    // other to get the reach on each side.
    shape.position = placed.Place(o.position());
    shape.box = placed.Place(collider->WorldBounds());
    shape.leftLimitX = skids->leftLimitX;
    shape.rightLimitX = skids->rightLimitX;
    shape.trigger = collider->isTrigger;
    return shape;
  }

  void CheckMotion(const RotateSkids& s) {
    using F = std::function<bool(const RotateSkids&)>;
    // Written as a negated comparison so that a value that is not a number fails as well; the
    // limits below are tested in the same way. Equal limits pass, which leaves the rider a single
    // lane.
    if (!(s.moveSpeed > 0))
      Field(s, "moveSpeed", "a forward speed above 0 (found " + Num(s.moveSpeed) + ")",
            F([](const RotateSkids& r) { return !(r.moveSpeed > 0); }));
    if (!s.isMove)
      Field(s, "isMove", "true, as nothing else starts the rider (found false)",
            F([](const RotateSkids& r) { return !r.isMove; }));
    CheckSet(s, "followLine", bool(s.followLine), "the follow-line object",
             F([](const RotateSkids& r) { return !r.followLine; }));
    if (!(s.leftLimitX <= s.rightLimitX))
      Field(s, "rightLimitX", "a right limit at or right of leftLimitX (found " + Num(s.rightLimitX) + " and " +
                                  Num(s.leftLimitX) + ")",
            F([](const RotateSkids& r) { return !(r.leftLimitX <= r.rightLimitX); }));
  }

  void CheckBodyColour(const ModifyBodyColor& m) {
    using F = std::function<bool(const ModifyBodyColor&)>;
    // Both tests are kept as lambdas so that the instance and its origins are judged by the same
    // rule. The message gives the length of the list, so "found 2" means that one of the first two
    // entries is empty.
    const auto looks = [](const ModifyBodyColor& b) {
      return b.materials.size() >= 2 && b.materials[0] && b.materials[1];
    };
    const auto bodies = [](const ModifyBodyColor& b) {
      return b.bodySkinnedMeshRenderers.size() >= 2 && b.bodySkinnedMeshRenderers[0] && b.bodySkinnedMeshRenderers[1];
    };
    if (!looks(m))
      Field(m, "materials", "two looks, blue then red (found " + std::to_string(m.materials.size()) + ")",
            F([looks](const ModifyBodyColor& b) { return !looks(b); }));
    if (!bodies(m))
      Field(m, "bodySkinnedMeshRenderers",
            "two body renderers (found " + std::to_string(m.bodySkinnedMeshRenderers.size()) + ")",
            F([bodies](const ModifyBodyColor& b) { return !bodies(b); }));
  }

  void CheckCrowds(const Player& p, const SceneObject& rider) {
    using F = std::function<bool(const Player&)>;
    // An unset formation is traced back to the origin that left it unset. One that lies outside
    // the rider is reported on this Player, since the constant false ends the walk at once:
    // whether it is elsewhere depends on this rider, not on the template.
    const auto formation = [&](const char* field, const eng::Ref<FollowMovement>& f, const char* colour,
                               bool (*unset)(const Player&)) {
      if (!f) return Field(p, field, std::string("the ") + colour + " crowd's FollowMovement (none given)", F(unset));
      if (!f->object().IsChildOf(&rider))
        Field(p, field, std::string("the ") + colour + " crowd's formation under the rider (" +
                            Quoted(f->object().name()) + " is elsewhere)",
              F([](const Player&) { return false; }));
    };
    formation("followBlue", p.followBlue, "blue", [](const Player& x) { return !x.followBlue; });
    formation("followRed", p.followRed, "red", [](const Player& x) { return !x.followRed; });
    // Both fields must be set before they are compared, or two empty ones would be reported as a
    // shared formation on top of being missing.
    if (p.followBlue && p.followBlue == p.followRed)
      Field(p, "followRed", "a formation of its own for each crowd (followRed is followBlue)",
            F([](const Player&) { return false; }));
    // Two different faults with two different places: an unset field belongs to the Player, while
    // a template lacking TextEffect is reported on the template.
    const SceneObject* pop = p.textEffect.Get();
    if (!pop) CheckSet(p, "textEffect", false, "the pop-up template", F([](const Player& x) { return !x.textEffect; }));
    else if (!pop->GetBehaviour<TextEffect>())
      At(*pop, "/components", "a TextEffect on the pop-up template (found none)");
  }

  void CheckCamera(const CameraFollow& c, const SceneObject* rider) {
    using F = std::function<bool(const CameraFollow&)>;
    if (!c.object().GetBehaviour<eng::Camera>())
      At(c.object(), "/components", "a Camera beside CameraFollow (found none)");
    // An unset target is traced to its origin, but a wrong one stays with this camera, because
    // only this level knows which object its rider is. Without a rider there is nothing to compare
    // with.
    if (!c.target) {
      CheckSet(c, "target", false, "the rider", F([](const CameraFollow& x) { return !x.target; }));
    } else if (rider && c.target.Get() != rider) {
      Field(c, "target", "the rider (found " + Quoted(c.target->name()) + ")", F([](const CameraFollow&) { return false; }));
    }
    if (!c.isOpen)
      Field(c, "isOpen", "true at the start of a level (found false)", F([](const CameraFollow& x) { return !x.isOpen; }));
  }

  // ---- The road

  void CheckRoad(const RoadManager& m, const SceneObject& level, const TemplatePlacement& placed,
                 const std::optional<RiderShape>& rider) {
    const SceneObject& base = m.startTran ? *m.startTran : m.object();
    const eng::Vec3 start = placed.Place(base.position());
    // Starts at 0 so that a piece whose exit could not be measured, for which CheckRoadPiece
    // returns 0, does not take part. `longest` stays null when no exit lies beyond a piece's
    // origin, and the step is then not judged.
    float reach = 0;
    const SceneObject* longest = nullptr;
    for (const eng::ObjectRef& ref : m.roadPerfabs) {
      if (!ref) continue;
      float r = CheckRoadPiece(*ref, rider);
      // The comparison is strict, so of two pieces with equal reach the earlier one is named in
      // the problem.
      if (r > reach) reach = r, longest = ref.Get();
      CheckTrackFeatures(*ref);
      CheckPeople(*ref, rider);
    }
    // Pieces stand `step` apart; one whose exit reaches into the next leaves
    // the road's bookkeeping behind the rider (the boss piece is built after
    // the rider has passed where its finish stands).
    if (longest && m.step + LENGTH_SLACK < reach)
      Field(m, "step",
            "a piece length of at least " + Num(reach) + ", as far as the exit of " + Quoted(longest->name()) +
                " reaches (found " + Num(m.step) + ")",
            std::function<bool(const RoadManager&)>([reach](const RoadManager& r) { return r.step + LENGTH_SLACK < reach; }));
    // The boss piece follows maxCount ordinary ones: with 10 pieces and a step of 20 it stands 200
    // beyond the start. The finish and the attack point inside it are measured from there.
    const eng::Vec3 bossAt = start + eng::FORWARD * (static_cast<float>(m.maxCount) * m.step);
    for (const eng::ObjectRef& ref : m.bossRoadPerfabs)
      if (ref) CheckBossPiece(*ref, level, placed, TemplatePlacement::Of(*ref, bossAt), rider);
  }

  // Returns how far along the road the piece's exit reaches from the piece's origin.
  float CheckRoadPiece(const SceneObject& piece, const std::optional<RiderShape>& rider) {
    if (!piece.GetBehaviour<Road>())
      At(piece, "/components", "a Road on the piece's root, which tells the road that the rider has left it (found none)");
    const ColliderEvent* relay = FindRelay(piece);
    if (!relay) {
      At(piece, "", "an exit: a ColliderEvent on a switched-on object below the piece's root (found none)");
      return 0;
    }
    // The trigger has to be on the same object as the relay; one on a parent or child is not
    // accepted.
    const eng::Collider* trigger = TriggerOf(relay->object());
    if (!trigger) {
      At(relay->object(), "/components", "a collider with isTrigger beside the exit's ColliderEvent (found none)");
      return 0;
    }
    // Placing the piece at the origin turns the far edge of the box into a plain distance, which
    // the caller can compare with the step.
    const eng::Bounds box = TemplatePlacement::Of(piece, eng::ZERO).Place(trigger->WorldBounds());
    if (rider && !rider->Meets(box)) At(*trigger, "", rider->MeetsText(box));
    return box.max.z;
  }

  // The boss piece closes the road; its level may hold some of its parts.
  void CheckBossPiece(const SceneObject& piece, const SceneObject& level, const TemplatePlacement& levelPlaced,
                      const TemplatePlacement& piecePlaced, const std::optional<RiderShape>& rider) {
    // The finish goes first because its box is what the attack point is measured against. The box
    // is empty when there is no finish or it has no collider, and that comparison is then left
    // out.
    std::optional<eng::Bounds> finish = CheckFinish(piece, level, levelPlaced, piecePlaced, rider);
    CheckAttackPoint(piece, level, levelPlaced, piecePlaced, rider, finish);
    CheckBosses(piece, level);
  }

  // Returns the finish's box, once the finish is found with a collider.
  std::optional<eng::Bounds> CheckFinish(const SceneObject& piece, const SceneObject& level,
                                         const TemplatePlacement& levelPlaced, const TemplatePlacement& piecePlaced,
                                         const std::optional<RiderShape>& rider) {
    // `placed` must follow the object: a finish found in the level is moved by the level's
    // placement, not the boss piece's, or its box would end up in the wrong spot. The level is
    // searched only when the piece has none.
    const TemplatePlacement* placed = &piecePlaced;
    const SceneObject* finish = FindTagged(piece, TAG_FINISH, true);
    if (!finish) {
      finish = FindTagged(level, TAG_FINISH, false);
      placed = &levelPlaced;
    }
    if (!finish) {
      At(piece, "", std::string("a finish: an object tagged \"") + TAG_FINISH +
                        "\" with a collider, in the boss piece or its level (found none)");
      return std::nullopt;
    }
    const eng::Collider* c = finish->GetBehaviour<eng::Collider>();
    if (!c) {
      At(*finish, "/components", "a collider on the finish (found none)");
      return std::nullopt;
    }
    const eng::Bounds box = placed->Place(c->WorldBounds());
    // One trigger of the two is enough. This uses the single collider that the rider's shape was
    // built from.
    if (rider && !c->isTrigger && !rider->trigger)
      At(*c, "", "isTrigger on the finish's collider or the rider's (both are solid, so they never meet)");
    if (rider && !rider->Meets(box)) At(*c, "", rider->MeetsText(box));
    return box;
  }

  // The first switched-on object tagged `tag` on `root` or below it; the
  // root's own switch counts unless the game switches it on itself.
  static const SceneObject* FindTagged(const SceneObject& root, const char* tag, bool rootSwitchCounts) {
    // The recursion passes true, so only the outermost root can be excused from the switch test.
    // An object is tested before its children, which makes the nearest tag on the first matching
    // branch win.
    if (rootSwitchCounts && !root.activeSelf()) return nullptr;
    if (root.CompareTag(tag)) return &root;
    for (int i = 0; i < root.childCount(); ++i)
      if (const SceneObject* found = FindTagged(*root.GetChild(i), tag, true)) return found;
    return nullptr;
  }

  void CheckAttackPoint(const SceneObject& piece, const SceneObject& level, const TemplatePlacement& levelPlaced,
                        const TemplatePlacement& piecePlaced, const std::optional<RiderShape>& rider,
                        const std::optional<eng::Bounds>& finish) {
    Found<AttackPoint> points;
    // A null top makes the piece's own switch count, whereas the level's root is excused below.
    // The count of switched-off points from the piece is kept when the level is searched, so the
    // message covers both.
    Collect(piece, nullptr, points);
    const TemplatePlacement* placed = &piecePlaced;
    if (points.on.empty()) {
      Collect(level, &level, points);
      placed = &levelPlaced;
    }
    if (points.on.empty())
      return At(piece, "", "an AttackPoint, where the rider stops and the fights start, in the boss piece or its level " +
                               points.None());
    const AttackPoint& point = *points.on[0];
    CheckSet(point, "_camera", bool(point._camera), "the aim camera",
             std::function<bool(const AttackPoint&)>([](const AttackPoint& a) { return !a._camera; }));
    const eng::Collider* c = point.object().GetBehaviour<eng::Collider>();
    if (!c) return At(point.object(), "/components", "a collider beside the AttackPoint (found none)");
    const eng::Bounds box = placed->Place(c->WorldBounds());
    if (rider && !rider->Meets(box)) At(*c, "", rider->MeetsText(box));
    // Short of the finish, the rider would stop before its crowds are handed to the bosses.
    if (finish && box.min.z < finish->min.z)
      At(point.object(), "", "an attack point beyond the finish (it starts at z " + Num(box.min.z) +
                                 ", the finish at z " + Num(finish->min.z) + ")");
  }

  void CheckBosses(const SceneObject& piece, const SceneObject& level) {
    Found<Boss> bosses;
    // Unlike the finish and the attack point, bosses from the piece and the level are pooled, as a
    // level may hold one colour and the piece the other. The piece comes first, so when both hold
    // a boss of the same colour the level's is reported as the second.
    Collect(piece, nullptr, bosses);
    Collect(level, &level, bosses);
    for (ColorState colour : {ColorState::Red, ColorState::Blue}) {
      const char* name = colour == ColorState::Red ? "red" : "blue";
      std::vector<const Boss*> ofColour;
      for (const Boss* b : bosses.on)
        if (b->curColorState == colour) ofColour.push_back(b);
      if (ofColour.empty())
        At(piece, "", std::string("a ") + name + " boss in the boss piece or its level (found none)");
      for (size_t i = 1; i < ofColour.size(); ++i)
        AtEntry(ofColour[i]->object(), std::string("one ") + name + " boss (this is a second one)");
    }
    // Goes over the bosses of both colours, extra ones included, so a duplicate's missing ring is
    // reported too.
    for (const Boss* b : bosses.on) {
      const AttackArea* ring = b->object().GetBehaviour<AttackArea>();
      if (!ring) {
        At(b->object(), "/components", "an AttackArea beside Boss, the ring its crowd stands on (found none)");
        continue;
      }
      CheckSet(*ring, "StartPos", bool(ring->StartPos), "the marker where the crowd gathers",
               std::function<bool(const AttackArea&)>([](const AttackArea& a) { return !a.StartPos; }));
    }
  }

  // ---- What stands on the road

  void CheckPeople(const SceneObject& root, const std::optional<RiderShape>& rider) {
    // Switched-off people are examined as well, unlike the managers and bosses, which count only
    // when on.
    std::vector<PeopleItem*> people;
    root.GetBehavioursInChildren(people, true);
    for (const PeopleItem* p : people) {
      const eng::Collider* c = p->object().GetBehaviour<eng::Collider>();
      if (!c) At(p->object(), "/components", "a collider on the person, which the rider meets (found none)");
      else if (rider && !rider->trigger && !TriggerOf(p->object()))
        At(*c, "", "isTrigger on the person's collider or the rider's (both are solid, so they never meet)");
    }
  }

  void CheckTrackFeatures(const SceneObject& piece) {
    // Boards, rails and rings are checked independently and whether or not they are switched on; a
    // piece with none of them is fine.
    std::vector<JumpBoard*> boards;
    piece.GetBehavioursInChildren(boards, true);
    for (const JumpBoard* b : boards) {
      CheckSet(*b, "jumpDownPos", bool(b->jumpDownPos), "the landing point",
               std::function<bool(const JumpBoard&)>([](const JumpBoard& j) { return !j.jumpDownPos; }));
      if (!b->object().CompareTag(TAG_JUMP))
        At(b->object(), "/tag", std::string("\"") + TAG_JUMP + "\", the tag the rider looks for (found " +
                                    Quoted(b->object().tag()) + ")");
      if (!b->object().GetBehaviour<eng::BoxCollider>())
        At(b->object(), "/components", "a BoxCollider beside JumpBoard (found none)");
    }
    std::vector<GuardBar*> rails;
    piece.GetBehavioursInChildren(rails, true);
    for (const GuardBar* g : rails)
      for (const char* end : {"pStart", "pEnd"})
        if (!g->object().Find(end))
          At(g->object(), "/children", std::string("a child named \"") + end + "\", an end of the rail (found none)");
    std::vector<Torus*> rings;
    piece.GetBehavioursInChildren(rings, true);
    for (const Torus* t : rings) {
      // The order matters to Torus, which reads element 0 for blue and element 1 for red; only the
      // presence of both can be tested here.
      const auto looks = [](const Torus& r) { return r.materials.size() >= 2 && r.materials[0] && r.materials[1]; };
      if (!looks(*t))
        Field(*t, "materials", "two looks, blue then red (found " + std::to_string(t->materials.size()) + ")",
              std::function<bool(const Torus&)>([looks](const Torus& r) { return !looks(r); }));
      if (!t->object().GetBehaviour<eng::MeshRenderer>())
        At(t->object(), "/components", "a MeshRenderer beside Torus, which shows the ring's colour (found none)");
    }
  }

  // Borrowed for the length of one CheckScene call; the findings are kept by the loader, not here.
  eng::ContentLoader& _loader;
};

}  // namespace

void CheckRoundPieces(eng::ContentLoader& loader) { RoundPieces(loader).CheckScene(); }
