// What a drawing backend gathers from a render world before any GL call:
// the instanced batches. Runs without a GL context.
#include <gtest/gtest.h>

#ifdef TWOTONE_HAS_GLES

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/content_types.h"
#include "platform/anim/animator.h"
#include "platform/content/animation_content.h"
#include "platform/core/engine.h"
#include "platform/core/engine_ticks.h"
#include "platform/render/view_culler.h"
#include "platform/render/world_batches.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using eng::Batch;

eng::MaterialPtr MaterialOf(Color c, const char* shader = "lit") {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  m->shader = shader;
  return m;
}

// ---- The 3D batches -----------------------------------------------------------------

class GlesWorldBatches : public testing::Test {
 protected:
  void SetUp() override {
    camera = scene.CreateObject("Camera")->AddBehaviour<eng::Camera>();
    camera->object().SetTag("MainCamera");
    // A shape of the test's own with two parts, as a game would add one.
    world.meshes().Add("ring", {[](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); },
                                [](eng::MeshBuilder& b) { b.Sphere(glm::mat4(1), 1); }});
  }
  eng::MeshRenderer* Mesh(const char* mesh, Vec3 at, std::vector<eng::MaterialPtr> materials) {
    auto* o = scene.CreateObject(mesh);
    o->SetPosition(at);
    auto* r = o->AddBehaviour<eng::MeshRenderer>();
    r->SetMesh(mesh);
    r->sharedMaterials = std::move(materials);
    return r;
  }
  // A frame of a 750 x 1334 screen.
  static constexpr float ASPECT = 750.f / 1334.f;
  void Collect() { batches.Collect(world, *camera, engine.clock().time, ASPECT); }
  // Every batch that holds something, in drawing order.
  std::vector<const Batch*> Drawn() const {
    std::vector<const Batch*> out;
    for (const Batch& b : batches.batches())
      if (!b.instances.empty()) out.push_back(&b);
    return out;
  }
  int PartOf(const char* mesh, int i = 0) const {
    return world.meshes().FirstPart(world.meshes().Find(mesh, eng::NO_MESH)) + i;
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  eng::Camera* camera = nullptr;
  eng::WorldBatches batches;
};

TEST_F(GlesWorldBatches, OneBatchPerShapeAndLightingWithEachInstanceInItsOwnColour) {
  Mesh("capsule", {0, 0, 12}, {MaterialOf({1, 0, 0, 1})});
  Mesh("capsule", {1, 0, 12}, {MaterialOf({0, 0, 1, 1})});
  Mesh("teapot", {2, 0, 12}, {MaterialOf({0, 1, 0, 1})});
  Mesh("cube", {3, 0, 12}, {MaterialOf({1, 1, 1, 1}, "unlit")});
  Mesh("none", {4, 0, 12}, {MaterialOf({1, 1, 1, 1})});
  Collect();

  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  const Batch* people = nullptr;
  for (const Batch* b : drawn)
    if (b->part == PartOf("capsule")) people = b;
  ASSERT_NE(people, nullptr);
  ASSERT_EQ(people->instances.size(), 2u);
  EXPECT_EQ(people->instances[0].color[0], 1);
  EXPECT_EQ(people->instances[1].color[2], 1);
  int litCubes = 0, unlitCubes = 0;
  for (const Batch* b : drawn)
    if (b->part == PartOf("cube")) (b->lit ? litCubes : unlitCubes) += static_cast<int>(b->instances.size());
  EXPECT_EQ(litCubes, 1);  // the unknown shape
  EXPECT_EQ(unlitCubes, 1);
  EXPECT_EQ(batches.InstanceCount(), 4);
}

TEST_F(GlesWorldBatches, BlendedLooksComeAfterTheOpaqueOnesAndInvisibleOnesAreLeftOut) {
  Mesh("sphere", {0, 0, 5}, {MaterialOf({1, 1, 1, 0.5f})});
  Mesh("sphere", {0, 0, 6}, {MaterialOf({1, 1, 1, 0})});
  Mesh("cube", {0, 0, 7}, {MaterialOf({1, 1, 1, 1})});
  Collect();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_FALSE(drawn[0]->transparent);
  EXPECT_TRUE(drawn[1]->transparent);
  EXPECT_EQ(drawn[1]->part, PartOf("sphere"));
}

// Something placed at `at` in front of a camera at the origin, and whether it draws.
struct InViewCase {
  const char* what;
  Vec3 at;
  bool drawn;
};

TEST_F(GlesWorldBatches, WhatTheCameraCannotSeeIsLeftOut) {
  world.settings.skybox = MaterialOf({0.5f, 0.7f, 0.9f, 1}, "sky");
  world.settings.fogColor = {0.5f, 0.7f, 0.9f, 1};
  world.settings.fogEnd = 100;
  const InViewCase cases[] = {
      {"straight ahead", {0, 0, 10}, true},
      {"behind the camera", {0, 0, -10}, false},
      {"just behind, but big enough to reach in front", {0, 0, -0.5f}, true},
      {"beside the narrow view", {8, 0, 10}, false},
      {"at the edge of the view", {2.6f, 0, 10}, true},
      {"past the fog's end", {0, 0, 120}, false},
      {"straddling the fog's end", {0, 0, 100.3f}, true},
  };
  for (const InViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* r = Mesh("cube", c.at, {MaterialOf({1, 1, 1, 1})});
    Collect();
    EXPECT_EQ(batches.InstanceCount(), c.drawn ? 1 : 0);
    r->object().SetActive(false);
  }
  // Fog of another colour than the sky leaves a silhouette: it is drawn.
  world.settings.fogColor = {1, 0, 0, 1};
  Mesh("cube", {0, 0, 120}, {MaterialOf({1, 1, 1, 1})});
  Collect();
  EXPECT_EQ(batches.InstanceCount(), 1);
}

// Characters are culled like plain meshes, by a sphere that holds their
// motions: a person the camera cannot see costs no instance, one at the
// edge of the view still draws, an arm's length beyond included.
TEST_F(GlesWorldBatches, CharactersTheCameraCannotSeeAreLeftOut) {
  RegisterGameContent(engine);
  std::vector<eng::ContentProblem> problems;
  eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].Text();
  const InViewCase cases[] = {
      {"straight ahead", {0, 0, 10}, true},
      {"behind the camera", {0, 0, -10}, false},
      {"beside the narrow view", {9, 0, 10}, false},
      {"standing an arm's length beyond the edge of the view", {4.2f, 0, 10}, true},
      {"far below the view", {0, -12, 10}, false},
  };
  for (const InViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* person = scene.CreateObject("Person");
    person->SetPosition(c.at);
    person->AddBehaviour<eng::Animator>()->SetController("Person");
    auto* body = scene.CreateObject("Body", person)->AddBehaviour<eng::SkinnedMeshRenderer>();
    body->SetMesh("person/Body");
    engine.RunFrames(1);
    Collect();
    EXPECT_EQ(batches.skinned().InstanceCount() > 0, c.drawn);
    EXPECT_EQ(batches.InstanceCount(), 0) << "a model's mesh never falls back to a plain one";
    person->SetActive(false);
  }
}

// A window draws between ticks: each thing part of the way from the tick
// before to the last one, and the camera too; a thing put somewhere else
// within one tick, or switched on since the last tick, stands where it is.
TEST_F(GlesWorldBatches, BetweenTicksThingsAreDrawnPartOfTheWayFromTheTickBefore) {
  engine.clock().blendsDrawing = true;
  auto* walker = Mesh("cube", {0, 0, 10}, {MaterialOf({1, 0, 0, 1})});
  auto* jumper = Mesh("cube", {2, 0, 10}, {MaterialOf({0, 1, 0, 1})});
  engine.Step(eng::TICK_SECONDS);
  walker->object().SetPosition({1, 0, 10});
  jumper->object().SetPosition({2, 0, 30});
  camera->object().SetPosition({0, 0, 1});
  engine.Step(eng::TICK_SECONDS);
  auto* late = Mesh("cube", {-2, 0, 10}, {MaterialOf({0, 0, 1, 1})});
  engine.clock().drawBlend = 0.25f;
  Collect();
  // Where each colour's cube is drawn (the rows' places: x, y, z).
  auto placeOf = [&](float red, float green) {
    for (const Batch* b : Drawn())
      for (const auto& inst : b->instances)
        if (inst.color[0] == red && inst.color[1] == green) return Vec3{inst.rows[3], inst.rows[7], inst.rows[11]};
    return Vec3{-99, -99, -99};
  };
  EXPECT_NEAR(placeOf(1, 0).x, 0.25f, 1e-6f);
  EXPECT_EQ(placeOf(0, 1), (Vec3{2, 0, 30})) << "a jump of twenty units in a tick is not slid";
  EXPECT_EQ(placeOf(0, 0), (Vec3{-2, 0, 10}));
  EXPECT_NEAR(camera->DrawnViewMatrix()[3][2], -0.25f, 1e-6f);
  EXPECT_NEAR(camera->ViewMatrix()[3][2], -1, 1e-6f);
  (void)late;

  engine.clock().blendsDrawing = false;  // a headless picture: the last tick as it stands
  Collect();
  EXPECT_NEAR(placeOf(1, 0).x, 1, 1e-6f);
  EXPECT_NEAR(camera->DrawnViewMatrix()[3][2], -1, 1e-6f);
}

// A clone has not been drawn yet: it stands where it is, not where its
// original stood a tick ago.
TEST_F(GlesWorldBatches, ACloneOfAMovingThingStartsWhereItIs) {
  engine.clock().blendsDrawing = true;
  auto* original = Mesh("cube", {0, 0, 10}, {MaterialOf({1, 0, 0, 1})});
  engine.Step(eng::TICK_SECONDS);
  original->object().SetPosition({1, 0, 10});
  engine.Step(eng::TICK_SECONDS);
  original->object().SetActive(false);
  eng::SceneObject* copy = scene.Clone(original->object(), Vec3{1, 0, 10}, eng::Quat{1, 0, 0, 0});
  copy->SetActive(true);
  engine.clock().drawBlend = 0.25f;
  Collect();
  ASSERT_EQ(batches.InstanceCount(), 1);
  EXPECT_EQ(Drawn()[0]->instances[0].rows[3], 1);
}

// The culler on its own, on spheres at the edges of the view: 60 degrees
// high on a 750 x 1334 screen, so at 10 units ahead the view reaches 5.77
// up and down and 3.25 to each side.
TEST_F(GlesWorldBatches, TheCullerKeepsSpheresReachingIntoTheViewAndScalesByTheLargestAxis) {
  eng::ViewCuller culler;
  culler.Prepare(world, *camera, ASPECT);
  auto placed = [](Vec3 at, Vec3 scale = {1, 1, 1}) {
    return glm::scale(glm::translate(glm::mat4(1), glm::vec3(at)), glm::vec3(scale));
  };
  struct Case {
    const char* what;
    glm::mat4 world;
    bool kept;
  };
  const Case cases[] = {
      {"centre just past the right edge, reaching in", placed({3.75f, 0, 10}), true},
      {"centre just past the left edge, reaching in", placed({-3.75f, 0, 10}), true},
      {"centre just above the top, reaching in", placed({0, 6.27f, 10}), true},
      {"centre just below the bottom, reaching in", placed({0, -6.27f, 10}), true},
      {"wholly beside the view", placed({6.5f, 0, 10}), false},
      {"wholly above the view", placed({0, 9, 10}), false},
      {"tall, standing on the top edge", placed({0, 12, 10}, {1, 10, 1}), true},
      {"long, reaching forward from behind the camera", placed({0, 0, -6}, {1, 1, 10}), true},
      {"shrunk, just above the top", placed({0, 6.3f, 10}, {0.1f, 0.1f, 0.1f}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(culler.MaybeVisible(c.world, Vec3(0), 1), c.kept) << c.what;
}

// A skinned mesh of another model than its character's has no joints in
// that character's palette: it stands in its bind pose where it is.
TEST_F(GlesWorldBatches, AModelsMeshUnderACharacterOfAnotherModelDrawsInItsBindPose) {
  RegisterGameContent(engine);
  std::vector<eng::ContentProblem> problems;
  eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].Text();
  auto* person = scene.CreateObject("Person");
  person->SetPosition({0, 0, 10});
  auto* animator = person->AddBehaviour<eng::Animator>();
  animator->SetController("Person");
  auto* body = scene.CreateObject("Body", person)->AddBehaviour<eng::SkinnedMeshRenderer>();
  body->SetMesh("person/Body");
  auto* other = scene.CreateObject("Other", person);
  other->SetLocalPosition({1, 0, 0});
  other->AddBehaviour<eng::SkinnedMeshRenderer>()->SetMesh("boss/Body");
  engine.RunFrames(1);
  Collect();
  const eng::SkinnedMeshLibrary& meshes = engine.Module<eng::AnimationWorld>().meshes();
  const auto& own = meshes.entry(body->SkinnedMeshIn(meshes));
  int posed = 0, bindPose = 0;
  for (const auto& b : batches.skinned().batches())
    for (const auto& inst : b.instances) {
      if (b.part >= own.firstPart && b.part < own.firstPart + own.partCount) {
        ++posed;
        EXPECT_EQ(inst.palette, static_cast<float>(animator->paletteOffset())) << "its own model's mesh is posed";
        EXPECT_EQ(inst.rows[3], 0.f) << "where its character stands";
      } else {
        ++bindPose;
        EXPECT_EQ(inst.palette, static_cast<float>(eng::BIND_POSE_PALETTE)) << "another model's mesh";
        EXPECT_EQ(inst.rows[3], 1.f) << "where its own object stands";
      }
    }
  EXPECT_GT(posed, 0);
  EXPECT_GT(bindPose, 0);
}

TEST_F(GlesWorldBatches, ASoftMaterialDrawsItsRendererAsASoftSpot) {
  Mesh("cube", {0, 0, 10}, {MaterialOf({0, 0, 0, 0.4f}, "soft")});
  Collect();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->sprite, static_cast<int>(eng::ParticleShape::Soft));
  EXPECT_TRUE(drawn[0]->transparent);
  EXPECT_FLOAT_EQ(drawn[0]->instances[0].color[3], 0.4f);
}

TEST_F(GlesWorldBatches, SwitchedOffRenderersAndObjectsDrawNothing) {
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->SetEnabled(false);
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->object().SetActive(false);
  auto* parent = scene.CreateObject("Parent");
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->object().SetParent(parent);
  parent->SetActive(false);
  Collect();
  EXPECT_EQ(batches.InstanceCount(), 0);
}

TEST_F(GlesWorldBatches, PartsTakeTheMaterialSlotsInOrderAndTheLastSlotBeyond) {
  Mesh("ring", {0, 0, 5}, {MaterialOf({1, 1, 1, 1}), MaterialOf({1, 0, 0, 1})});
  Mesh("ring", {0, 0, 9}, {MaterialOf({0, 1, 0, 1})});
  Collect();
  auto colourOf = [&](int part, size_t i) {
    for (const Batch* b : Drawn())
      if (b->part == part) return Color{b->instances[i].color[0], b->instances[i].color[1], b->instances[i].color[2], 1};
    return Color{-1, -1, -1, -1};
  };
  EXPECT_EQ(colourOf(PartOf("ring", 0), 0), (Color{1, 1, 1, 1}));
  EXPECT_EQ(colourOf(PartOf("ring", 1), 0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(colourOf(PartOf("ring", 1), 1), (Color{0, 1, 0, 1}));
}

TEST_F(GlesWorldBatches, ARenderersSizeAndCentreShapeItsMesh) {
  auto* road = Mesh("cube", {0, -0.55f, 37.5f}, {MaterialOf({0.4f, 0.4f, 0.4f, 1})});
  road->size = {12, 1, 75};
  road->center = {0, 0, 1};
  Collect();
  ASSERT_EQ(Drawn().size(), 1u);
  const float* rows = Drawn()[0]->instances[0].rows;
  EXPECT_FLOAT_EQ(rows[0], 12);    // x size
  EXPECT_FLOAT_EQ(rows[5], 1);     // y size
  EXPECT_FLOAT_EQ(rows[10], 75);   // z size
  EXPECT_FLOAT_EQ(rows[7], -0.55f);
  EXPECT_FLOAT_EQ(rows[11], 38.5f);  // position plus the box's centre
}

TEST_F(GlesWorldBatches, AMaterialWithItsEmissionOnBlendsTowardItsEmissionColour) {
  auto* r = Mesh("sphere", {0, 0, 5}, {MaterialOf({0.5f, 0, 0, 1})});
  Collect();
  EXPECT_FLOAT_EQ(Drawn()[0]->instances[0].color[1], 0);
  r->material()->EnableKeyword("_EMISSION");
  r->material()->emission = {0, 1, 0, 0.5f};
  Collect();
  const auto& lit = Drawn()[0]->instances[0].color;
  EXPECT_FLOAT_EQ(lit[0], 0.25f);
  EXPECT_FLOAT_EQ(lit[1], 0.5f);
}

TEST_F(GlesWorldBatches, ParticlesAreABurstOfQuadsInTheirStartColourWhilePlaying) {
  auto* ps = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
  ps->startColor = {0, 1, 0, 1};
  ps->burstCount = 24;
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddBehaviour<eng::Canvas>();
  scene.CreateObject("UiBurst", canvas)->AddBehaviour<eng::ParticleSystem>();
  Collect();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);  // the one under the canvas belongs to the interface
  EXPECT_EQ(drawn[0]->part, PartOf("quad"));
  EXPECT_TRUE(drawn[0]->transparent);
  EXPECT_EQ(drawn[0]->instances.size(), 24u);
  EXPECT_EQ(drawn[0]->instances[0].color[1], 1);

  ps->Stop();
  Collect();
  EXPECT_EQ(batches.InstanceCount(), 0);
}

TEST_F(GlesWorldBatches, AParticleLookPicksTheSpriteShapeAndHowTheBurstMoves) {
  auto* ps = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
  ps->object().SetPosition({0, 1, 10});
  ps->burstCount = 30;
  ps->duration = 1;
  const auto sprites = [&]() -> const Batch* {
    for (const Batch* b : Drawn())
      if (b->sprite >= 0) return b;
    return nullptr;
  };
  auto axis = [](const eng::Instance& in, int column) {
    return Vec3{in.rows[column], in.rows[4 + column], in.rows[8 + column]};
  };

  ps->look.shape = eng::ParticleShape::Star;
  ps->look.emitter = eng::ParticleEmitter::Still;
  ps->look.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  ps->Play();
  engine.RunFrames(10);
  Collect();
  const Batch* b = sprites();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->sprite, static_cast<int>(eng::ParticleShape::Star));
  ASSERT_EQ(b->instances.size(), 30u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b->instances[i].color[i], 1) << "colours taken in turn";
  for (const auto& in : b->instances) {  // a still burst stays on its origin
    EXPECT_FLOAT_EQ(in.rows[3], 0);
    EXPECT_FLOAT_EQ(in.rows[7], 1);
    EXPECT_FLOAT_EQ(in.rows[11], 10);
  }

  ps->look.onGround = true;
  Collect();
  Vec3 up = axis(sprites()->instances[0], 1);
  EXPECT_NEAR(std::fabs(up.y), 0, 1e-5f) << "a mark on the ground lies flat";

  // Rain lets its drops start over a while: at first only some fall.
  ps->look = eng::ParticleLook{};
  ps->look.emitter = eng::ParticleEmitter::Rain;
  ps->look.area = 4;
  ps->Play();
  Collect();
  size_t early = sprites() ? sprites()->instances.size() : 0;
  engine.RunFrames(30);
  Collect();
  EXPECT_LT(early, 15u);
  EXPECT_EQ(sprites()->instances.size(), 30u);
  for (const auto& in : sprites()->instances) EXPECT_LE(in.rows[7], 1.f) << "rain only falls";
}

TEST_F(GlesWorldBatches, ATrailLeavesSegmentsThatAgeAway) {
  auto* rider = scene.CreateObject("Rider");
  auto* trail = rider->AddBehaviour<eng::TrailRenderer>();
  trail->SetSharedMaterial(MaterialOf({0.3f, 0.6f, 1, 0.8f}, "unlit"));
  trail->time = 0.5f;
  for (int i = 0; i < 10; ++i) {
    rider->SetPosition({0, 0, static_cast<float>(i)});
    engine.RunFrames(1);
    Collect();
  }
  EXPECT_GT(batches.InstanceCount(), 3);
  engine.RunFrames(60);  // a second standing still
  Collect();
  EXPECT_EQ(batches.InstanceCount(), 0);
}

// The streak as the frame shows it, from its tail to the rider, whether or
// not earlier frames were drawn: a headless picture of one frame shows it too.
TEST_F(GlesWorldBatches, ATrailNarrowsAndFadesTowardItsTailFromTheFramesItWasNotDrawnIn) {
  auto* rider = scene.CreateObject("Rider");
  auto* trail = rider->AddBehaviour<eng::TrailRenderer>();
  trail->SetSharedMaterial(MaterialOf({0.3f, 0.6f, 1, 0.8f}, "unlit"));
  trail->time = 0.5f;
  trail->width = 0.4f;
  for (int i = 0; i < 30; ++i) {  // half a second at 10 units a second, never drawn
    rider->SetPosition({0, 0, i / 6.f});
    engine.RunFrames(1);
  }
  Collect();
  const Batch* ribbon = nullptr;
  for (const Batch* b : Drawn())
    if (b->part == PartOf("quad") && b->transparent) ribbon = b;
  ASSERT_NE(ribbon, nullptr);
  ASSERT_GT(ribbon->instances.size(), 10u);
  std::vector<eng::Instance> pieces = ribbon->instances;
  std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.rows[11] > b.rows[11]; });
  auto width = [](const eng::Instance& in) { return glm::length(Vec3(in.rows[0], in.rows[4], in.rows[8])); };
  for (size_t i = 1; i < pieces.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "piece " << i << " from the rider");
    EXPECT_LT(width(pieces[i]), width(pieces[i - 1])) << "narrower than the piece before it";
    EXPECT_LT(pieces[i].color[3], pieces[i - 1].color[3]) << "fainter than the piece before it";
  }
  EXPECT_GT(width(pieces.front()), 0.35f) << "about the trail's width at the rider";
  EXPECT_LT(width(pieces.back()), 0.1f) << "next to nothing at the tail";
  EXPECT_LT(pieces.back().color[3], 0.1f);
}

// However fast the object goes, a streak with a length reaches no farther
// back than it; without one, its time alone sets how far it reaches.
TEST_F(GlesWorldBatches, ATrailWithALengthReachesNoFartherBackThanIt) {
  struct Case {
    float length;
    float reachAtLeast, reachAtMost;
  };
  for (Case c : {Case{2, 1.5f, 2.1f}, Case{0, 6, 8.1f}}) {
    SCOPED_TRACE(testing::Message() << "length " << c.length);
    eng::Engine e;
    eng::RenderWorld& w = eng::RenderWorld::Of(e.scene());
    auto* cam = e.scene().CreateObject("Camera")->AddBehaviour<eng::Camera>();
    auto* rider = e.scene().CreateObject("Rider");
    auto* trail = rider->AddBehaviour<eng::TrailRenderer>();
    trail->SetSharedMaterial(MaterialOf({1, 1, 1, 1}, "unlit"));
    trail->time = 0.4f;
    trail->length = c.length;
    for (int i = 0; i < 30; ++i) {  // 20 units a second
      rider->SetPosition({0, 0, 10 + i / 3.f});
      e.RunFrames(1);
    }
    eng::WorldBatches b;
    b.Collect(w, *cam, e.clock().time, ASPECT);
    float tail = 1e9f;
    for (const Batch& batch : b.batches())
      for (const auto& in : batch.instances) tail = std::min(tail, in.rows[11] - std::fabs(in.rows[9]) / 2);  // its middle less half its length along z
    const float reach = rider->position().z - tail;
    EXPECT_GE(reach, c.reachAtLeast);
    EXPECT_LE(reach, c.reachAtMost);
  }
}

}  // namespace

#endif
