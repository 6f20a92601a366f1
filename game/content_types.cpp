/*
 * Fills an engine with what it must know before the game's content loads, then checks the loaded
 * content as a whole. RegisterGameContent hands one registry first to RegisterGameTypes, which
 * pairs classes and enum values with the names content uses, and then to RegisterChecks, which
 * attaches range rules to single component types. Layers, joint names, meshes and animation calls
 * go to their own parts of the engine before that. CheckGameContent belongs after the load, since
 * it first reads the problems the loader has gathered.
 */
#include "game/content_types.h"

#include <cmath>

#include "game/battle/attack_area.h"
#include "game/battle/attack_point.h"
#include "game/battle/boss.h"
#include "game/battle/boss_reactions.h"
#include "game/battle/fight_camera.h"
#include "game/battle/fight_view.h"
#include "game/battle/boss_hit_feedback.h"
#include "game/battle/hp_ui.h"
#include "game/battle/people_manager.h"
#include "game/crowd/crowd_count_label.h"
#include "game/crowd/follow_movement.h"
#include "game/crowd/follow_movement_mulit.h"
#include "game/crowd/people_item.h"
#include "game/crowd/player.h"
#include "game/devtools/jietu.h"
#include "game/devtools/test_components.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/color_rule_hint.h"
#include "game/presentation/drag_hint.h"
#include "game/presentation/effect_item.h"
#include "game/presentation/game_meshes.h"
#include "game/presentation/ground_shadow.h"
#include "game/presentation/material_source.h"
#include "game/presentation/sound_btn_ui.h"
#include "game/presentation/sound_players.h"
#include "game/presentation/text_effect.h"
#include "game/presentation/track_meshes.h"
#include "game/presentation/ui_manager.h"
#include "game/presentation/vibrator_btn_ui.h"
#include "game/presentation/vibrator_manager.h"
#include "game/presentation/win_summary.h"
#include "game/rider/authored_call.h"
#include "game/rider/body_color_follow.h"
#include "game/rider/camera_follow.h"
#include "game/rider/collider_event.h"
#include "game/rider/guard_bar.h"
#include "game/rider/jump_board.h"
#include "game/rider/modify_body_color.h"
#include "game/rider/player_multi.h"
#include "game/rider/rotate_skids.h"
#include "game/rider/skids.h"
#include "game/rider/state_animator.h"
#include "game/rider/torus.h"
#include "game/rider_start_check.h"
#include "game/round_content_check.h"
#include "game/track/game_bg_manager.h"
#include "game/track/people_set.h"
#include "game/track/people_troop.h"
#include "game/track/pool_manager.h"
#include "game/track/queue_pos.h"
#include "game/track/road.h"
#include "game/track/road_manager.h"
#include "platform/anim/animation_world.h"
#include "platform/core/engine.h"
#include "platform/core/excerpt.h"
#include "platform/core/float_text.h"
#include "platform/render/render_world.h"

namespace {

// The template argument picks the class and the string is the name content has to spell, so the
// two are independent: a class can be renamed without touching content, while a changed string no
// longer matches the files that use it. A behaviour that content should name needs its own entry.
void RegisterGameTypes(eng::BehaviourRegistry& r) {
  r.Register<GameManager>("GameManager");
  r.Register<LevelManager>("LevelManager");
  r.Register<SkyManager>("SkyManager");
  r.Register<UIManager>("UIManager");
  r.Register<MaterialSource>("MaterialSource");
  r.Register<PeopleManager>("PeopleManager");
  r.Register<RoadManager>("RoadManager");
  r.Register<GameBgManager>("GameBgManager");
  r.Register<PoolManager>("PoolManager");
  r.Register<AudioManager>("AudioManager");
  r.Register<BGMManager>("BGMManager");
  r.Register<SFXManager>("SFXManager");
  r.Register<SoundBtnUI>("SoundBtnUI");
  r.Register<VibratorManager>("VibratorManager");
  r.Register<TextEffect>("TextEffect");
  r.Register<EffectItem>("EffectItem");
  r.Register<RotateSkids>("RotateSkids");
  r.Register<StateAnimator>("StateAnimator");
  r.Register<ModifyBodyColor>("ModifyBodyColor");
  r.Register<CameraFollow>("CameraFollow");
  r.Register<GuardBar>("GuardBar");
  r.Register<JumpBoard>("JumpBoard");
  r.Register<Torus>("Torus");
  r.Register<ColliderEvent>("ColliderEvent");
  r.Register<Skids>("Skids");
  r.Register<PlayerMulti>("PlayerMulti");
  r.Register<Player>("Player");
  r.Register<PeopleItem>("PeopleItem");
  r.Register<FollowMovement>("FollowMovement");
  r.Register<FollowMoveItem>("FollowMoveItem");
  r.Register<FollowMovementMulit>("FollowMovementMulit");
  r.Register<Boss>("Boss");
  r.Register<FightView>("FightView");
  r.Register<FightCamera>("FightCamera");
  r.Register<BossReactions>("BossReactions");
  r.Register<HpUI>("HpUI");
  r.Register<AttackArea>("AttackArea");
  r.Register<AttackPoint>("AttackPoint");
  r.Register<Road>("Road");
  r.Register<PeopleTroop>("PeopleTroop");
  r.Register<PeopleSet>("PeopleSet");
  r.Register<FollowPoint>("FollowPoint");
  r.Register<QueuePos>("QueuePos");
  r.Register<VibratorBtnUI>("VibratorBtnUI");
  // The class sits in a namespace that the registered name leaves out: content says plain Jietu.
  r.Register<jietu::Jietu>("Jietu");
  r.Register<TestMove>("TestMove");
  r.Register<TestShader>("TestShader");
  r.Register<SkinnedTest>("SkinnedTest");
  // The game's looks around the behaviours above.
  r.Register<BodyColorFollow>("BodyColorFollow");
  r.Register<GroundShadow>("GroundShadow");
  r.Register<CrowdCountLabel>("CrowdCountLabel");
  r.Register<BossHitFeedback>("BossHitFeedback");
  r.Register<DragHint>("DragHint");
  r.Register<WinSummary>("WinSummary");
  r.Register<ColorRuleHint>("ColorRuleHint");

  // The numbers are written out by hand, so a change to an enum's values has to be repeated here.
  // The two colour enums do not agree: Red is 0 as a ColorState but 2 as a ColorType, while Blue
  // is 1 in both, so a value of one must not be cast to the other.
  r.RegisterEnum<ColorState>({{"Red", 0}, {"Blue", 1}});
  r.RegisterEnum<ColorType>({{"Blue", 1}, {"Red", 2}});
  r.RegisterEnum<Road::RoadType>({{"Normal", 1}, {"Boss", 2}});
  r.RegisterEnum<PeopleItem::PeopleStatus>({{"Idle", 0}, {"Follow", 1}, {"Attack", 2}});
}

// The digits are written into a buffer on the stack, so they are copied into a string before it
// goes out of scope.
std::string Num(float v) {
  char buffer[64];
  return std::string(eng::ShortestFloatText(v, buffer));
}

// Ends a message with the value that failed. The leading space lets it follow the rule directly,
// and the overloads keep whole numbers out of the float formatting: Found(2) gives " (found 2)".
std::string Found(float v) { return " (found " + Num(v) + ")"; }
std::string Found(int32_t v) { return " (found " + std::to_string(v) + ")"; }

// Values outside these ranges break the game outright (a road that cannot
// be built, a boss share divided by zero, a ring with no arcsine, a ring so
// wide its places leave the float range).
void RegisterChecks(eng::BehaviourRegistry& r) {
  // A check names the bad field through its out parameter and returns what was wanted there; the
  // comma operator does both in one return, assigning first. The first failure ends the check, so
  // a RoadManager with maxCount 2 and no templates reports only maxCount.
  r.AddCheck<RoadManager>([](const RoadManager& m, std::string& field) -> std::string {
    if (m.maxCount < 3)
      return field = "maxCount", "maxCount of at least 3 (the road starts with four pieces)" + Found(m.maxCount);
    if (m.roadPerfabs.empty()) return field = "roadPerfabs", "at least one road template (found none)";
    if (m.bossRoadPerfabs.empty()) return field = "bossRoadPerfabs", "at least one boss road template (found none)";
    // Negated rather than written as step <= 0, so that a NaN, for which both comparisons are
    // false, is refused too.
    if (!(m.step > 0)) return field = "step", "a piece length above 0" + Found(m.step);
    return "";
  });
  r.AddCheck<Boss>([](const Boss& b, std::string& field) -> std::string {
    if (b.hp < 1) return field = "hp", "hp of at least 1" + Found(b.hp);
    return "";
  });
  // The radius is tested first because the spacing's limit is worked out from it: with radis 2 the
  // spacing must stay below 2.8. The widening may be 0, unlike the other two. A NaN in one of the
  // three fields is refused, as the tests are written to pass only on a true comparison.
  r.AddCheck<AttackArea>([](const AttackArea& a, std::string& field) -> std::string {
    if (!(a.radis > 0 && a.radis <= AttackArea::MAX_RING_RADIUS))
      return field = "radis", "a ring radius above 0 and at most " + Num(AttackArea::MAX_RING_RADIUS) + Found(a.radis);
    // Above about 1.41 x the radius the ring's step exceeds half a turn and no place fits.
    if (!(a.dis > 0) || a.dis >= 1.4f * a.radis)
      return field = "dis", "a spacing above 0 and below 1.4 x radis" + Found(a.dis);
    if (!(a.extendRadisAdd >= 0 && a.extendRadisAdd <= AttackArea::MAX_RING_RADIUS))
      return field = "extendRadisAdd",
             "a ring widening from 0 to " + Num(AttackArea::MAX_RING_RADIUS) + Found(a.extendRadisAdd);
    return "";
  });
  r.AddCheck<LevelManager>([](const LevelManager& m, std::string& field) -> std::string {
    if (m.levels.empty()) return field = "levels", "at least one level template (found none)";
    return "";
  });
  r.AddCheck<SkyManager>([](const SkyManager& m, std::string& field) -> std::string {
    if (m.skyAndFogs.empty()) return field = "skyAndFogs", "at least one sky (found none)";
    return "";
  });
  r.AddCheck<GameBgManager>([](const GameBgManager& m, std::string& field) -> std::string {
    if (m.perfabs.empty()) return field = "perfabs", "at least one scenery template (found none)";
    return "";
  });
  r.AddCheck<ColliderEvent>([](const ColliderEvent& e, std::string& field) -> std::string {
    // Both lists go through one loop, as pointers so that neither is copied, each paired with the
    // field name to report. The enter calls come first and the first unknown call ends the check,
    // so a bad enterDo entry hides what is wrong in exitDo. Empty lists pass.
    for (const auto& [name, calls] : {std::pair{"enterDo", &e.enterCalls}, std::pair{"exitDo", &e.exitCalls}})
      for (const AuthoredCall& c : *calls)
        if (!AuthoredCall::IsKnown(c.call))
          return field = name, "calls among " + AuthoredCall::KnownCalls() + " (found \"" + eng::Excerpt(c.call) + "\")";
    return "";
  });
  r.AddCheck<FollowMovement>([](const FollowMovement& f, std::string& field) -> std::string {
    if (!f.childObject) return field = "childObject", "a template child for the follow points (none given)";
    return "";
  });
}

// The characters' joints by the names their controllers, their lean clips
// and the objects that follow them use; a model swapped in must keep them.
void RequireCharacterJoints(eng::AnimationWorld& world) {
  const std::vector<std::string> body{"Root",       "Hips",       "Spine",      "Chest",     "Head",       "UpperArm_L",
                                      "LowerArm_L", "Hand_L",     "UpperArm_R", "LowerArm_R", "Hand_R",    "UpperLeg_L",
                                      "LowerLeg_L", "Foot_L",     "UpperLeg_R", "LowerLeg_R", "Foot_R"};
  world.RequireJoints("person", body);
  world.RequireJoints("boss", body);
  // A copy, so that Deck is asked of the rider alone: 18 joints for it against 17 for the others.
  std::vector<std::string> rider = body;
  rider.push_back("Deck");  // the board
  world.RequireJoints("rider", rider);
}

}  // namespace

// The layers the game's content and code name: the road's surfaces, which
// the rider's ground probe looks for, and the characters.
void DefineGameLayers(eng::LayerTable& layers) {
  // Each layer's number is given outright, not taken from the order of these calls.
  layers.Define(8, "Ground");
  layers.Define(9, "Player");
  layers.Define(10, "Enemy");
  layers.Define(11, "People");
}

void RegisterGameContent(eng::Engine& engine) {
  DefineGameLayers(engine.layers());
  RequireCharacterJoints(engine.Module<eng::AnimationWorld>());
  // The meshes go into the render world of this engine's own scene, so a second engine needs its
  // own call.
  AddGameMeshes(eng::RenderWorld::Of(engine.scene()).meshes());
  AddTrackMeshes(eng::RenderWorld::Of(engine.scene()).meshes());
  AuthoredCall::RegisterAnimationCalls(engine.Module<eng::AnimationWorld>());
  auto& r = engine.Module<eng::BehaviourRegistry>();
  RegisterGameTypes(r);
  RegisterChecks(r);
  // The pass rates a level is meant to have, per kind of player, for the
  // rating of levels (the game plays on without them).
  r.AcceptLevelKey(LEVEL_DIFFICULTY_KEY);
}

void CheckGameContent(eng::ContentLoader& loader) {
  // On content that did not load cleanly the objects hold defaults where
  // values were refused and lack whatever failed to load: the whole-folder
  // rules would only restate those problems in other words.
  if (!loader.Problems().empty()) return;
  // Nothing is looked at between the two, so the second runs whatever the first finds.
  CheckRoundPieces(loader);
  CheckRiderStartIsClear(loader);
}
