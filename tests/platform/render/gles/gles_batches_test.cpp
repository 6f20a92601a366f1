// What the GLES3 renderer gathers from a render world before any GL call:
// the instanced batches and the interface quads. Runs without a GL context.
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
#include "platform/render/gles/font.h"
#include "platform/render/gles/view_culler.h"
#include "platform/render/gles/ui_batches.h"
#include "platform/render/gles/world_batches.h"
#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/ui/ui.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using eng::gles::Batch;
using eng::gles::UiQuad;
using eng::gles::UiShape;

// A fresh material comes back from each call, so a test that changes one look leaves the others
// alone. Opaque, half clear and invisible looks differ here just by the colour's alpha.
eng::MaterialPtr MaterialOf(Color c, const char* shader = "lit") {
  auto m = std::make_shared<eng::Material>();
  m->color = c;
  m->shader = shader;
  return m;
}

// ---- The 3D batches -----------------------------------------------------------------

class GlesWorldBatches : public testing::Test {
 protected:
  // The camera is left where it was created, at the origin. The tests count on it looking along
  // +z, so z is the depth in front of it.
  void SetUp() override {
    camera = scene.CreateObject("Camera")->AddBehaviour<eng::Camera>();
    camera->object().SetTag("MainCamera");
    // A shape of the test's own with two parts, as a game would add one.
    world.meshes().Add("ring", {[](eng::MeshBuilder& b) { b.Box(glm::mat4(1), 1); },
                                [](eng::MeshBuilder& b) { b.Sphere(glm::mat4(1), 1); }});
  }
  // The mesh's name doubles as the object's name. The materials fill the renderer's slots in the
  // order given. The renderer is handed back so that a test can resize it, switch it off or reach
  // its object.
  eng::MeshRenderer* Mesh(const char* mesh, Vec3 at, std::vector<eng::MaterialPtr> materials) {
    auto* o = scene.CreateObject(mesh);
    o->SetPosition(at);
    auto* r = o->AddBehaviour<eng::MeshRenderer>();
    r->SetMesh(mesh);
    r->sharedMaterials = std::move(materials);
    return r;
  }
  // Gathers anew from the world as it stands, so a test may change something, call this again and
  // read the new counts. The clock's time is passed on because particles and trails depend on
  // their age.
  void Collect() { batches.Collect(world, *camera, engine.clock().time); }
  // Every batch that holds something, in drawing order.
  std::vector<const Batch*> Drawn() const {
    // These point into the batches' own storage, so use them before the next Collect and ask for
    // them again afterwards.
    std::vector<const Batch*> out;
    // A batch may be there without an instance in it. Leaving those out lets the tests count
    // batches by what would be drawn.
    for (const Batch& b : batches.batches())
      if (!b.instances.empty()) out.push_back(&b);
    return out;
  }
  // A mesh's parts are numbered in a row from its first part, so for "ring" i = 0 is the box and i
  // = 1 the sphere. The index i is not checked against the number of parts.
  int PartOf(const char* mesh, int i = 0) const {
    return world.meshes().FirstPart(world.meshes().Find(mesh, eng::NO_MESH)) + i;
  }

  // The engine has to be declared before the scene and the world: members are initialised in the
  // order of declaration, and both references are taken from it.
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  eng::Camera* camera = nullptr;
  eng::gles::WorldBatches batches;
};

// Five renderers go in. The two capsules share a batch, "teapot" is no known shape and becomes a
// lit cube, the unlit cube needs a batch of its own, and "none" draws nothing. That makes three
// batches holding four instances.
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
  // Instances keep the order in which their objects were made: the red capsule first, the blue one
  // second.
  EXPECT_EQ(people->instances[0].color[0], 1);
  EXPECT_EQ(people->instances[1].color[2], 1);
  int litCubes = 0, unlitCubes = 0;
  for (const Batch* b : drawn)
    if (b->part == PartOf("cube")) (b->lit ? litCubes : unlitCubes) += static_cast<int>(b->instances.size());
  EXPECT_EQ(litCubes, 1);  // the unknown shape
  EXPECT_EQ(unlitCubes, 1);
  EXPECT_EQ(batches.InstanceCount(), 4);
}

// The half clear sphere is made before the cube and still comes second, so the order follows from
// the blending and not from creation. The sphere with alpha 0 adds no instance, which leaves two
// batches.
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
  // Names the case in the message of a failed check.
  const char* what;
  Vec3 at;
  bool drawn;
};

// At depth 10 the view reaches 10 * tan 30 * 750 / 1334 = 3.25 to each side. A unit cube's corners
// lie 0.87 from its middle, so at x = 2.6 it is in view and at x = 8 it is far out. At z = -0.5 a
// sphere around it still reaches 0.37 in front of the camera.
TEST_F(GlesWorldBatches, WhatTheCameraCannotSeeIsLeftOut) {
  eng::InputModule::Get().SetScreenSize(750, 1334);
  // Sky and fog share a colour here, so what the fog covers completely cannot be told from the sky
  // and may be left out. The end of this test changes the fog's colour and expects the opposite.
  world.settings.skybox = MaterialOf({0.5f, 0.7f, 0.9f, 1}, "sky");
  world.settings.fogColor = {0.5f, 0.7f, 0.9f, 1};
  // The cube at 100.3 has its near face at 99.8, just short of the end, so it must still draw. The
  // one at 120 lies wholly beyond.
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
    // Switched off so that the next case counts its own cube alone.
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
  // Stops here if the content did not load, since without it the cases that expect nothing would
  // pass for the wrong reason. The message is built only on failure, so problems[0] is not read
  // from an empty list.
  ASSERT_TRUE(problems.empty()) << problems[0].Text();
  eng::InputModule::Get().SetScreenSize(750, 1334);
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
    // The animator gets a frame to run before its character is gathered.
    engine.RunFrames(1);
    Collect();
    // Skinned meshes are gathered apart from the plain ones and have a count of their own. A body
    // may be made of several parts, so the check asks for more than none and not for an exact
    // number.
    EXPECT_EQ(batches.skinned().InstanceCount() > 0, c.drawn);
    EXPECT_EQ(batches.InstanceCount(), 0) << "a model's mesh never falls back to a plain one";
    person->SetActive(false);
  }
}

// A window draws between ticks: each thing part of the way from the tick
// before to the last one, and the camera too; a thing put somewhere else
// within one tick, or switched on since the last tick, stands where it is.
TEST_F(GlesWorldBatches, BetweenTicksThingsAreDrawnPartOfTheWayFromTheTickBefore) {
  // Blending needs two ticks: the first Step settles where things were, the moves follow, and the
  // second Step makes the new places the last tick's. The walker then runs from x = 0 to x = 1 and
  // the camera from z = 0 to z = 1.
  engine.clock().blendsDrawing = true;
  auto* walker = Mesh("cube", {0, 0, 10}, {MaterialOf({1, 0, 0, 1})});
  auto* jumper = Mesh("cube", {2, 0, 10}, {MaterialOf({0, 1, 0, 1})});
  engine.Step(eng::TICK_SECONDS);
  walker->object().SetPosition({1, 0, 10});
  jumper->object().SetPosition({2, 0, 30});
  camera->object().SetPosition({0, 0, 1});
  engine.Step(eng::TICK_SECONDS);
  // Made after the second tick, so it has no place from the tick before to start from and must
  // stand at x = -2 at once.
  auto* late = Mesh("cube", {-2, 0, 10}, {MaterialOf({0, 0, 1, 1})});
  // A quarter of the way: the walker is drawn at 0 + 0.25 * 1 = 0.25. The jumper, if it were slid,
  // would show at z = 10 + 0.25 * 20 = 15 instead of 30.
  engine.clock().drawBlend = 0.25f;
  Collect();
  // Where each colour's cube is drawn (the rows' places: x, y, z).
  auto placeOf = [&](float red, float green) {
    // Red and green are enough to tell the three cubes apart, the late blue one being (0, 0). The
    // exact comparison holds because the colours are whole zeros and ones.
    for (const Batch* b : Drawn())
      for (const auto& inst : b->instances)
        if (inst.color[0] == red && inst.color[1] == green) return Vec3{inst.rows[3], inst.rows[7], inst.rows[11]};
    // A place where no cube stands, so that a colour which was not drawn fails the checks below.
    return Vec3{-99, -99, -99};
  };
  EXPECT_NEAR(placeOf(1, 0).x, 0.25f, 1e-6f);
  EXPECT_EQ(placeOf(0, 1), (Vec3{2, 0, 30})) << "a jump of twenty units in a tick is not slid";
  EXPECT_EQ(placeOf(0, 0), (Vec3{-2, 0, 10}));
  // The drawn view follows the blend while the plain view matrix stays with the last tick. Column
  // 3, row 2 is the shift along z, which is minus the camera's own z.
  EXPECT_NEAR(camera->DrawnViewMatrix()[3][2], -0.25f, 1e-6f);
  EXPECT_NEAR(camera->ViewMatrix()[3][2], -1, 1e-6f);
  (void)late;

  // The blend is still set to 0.25 here. With blending off it must have no effect, so the walker
  // is back at x = 1.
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
  // With the original off, the one instance counted below has to be the copy. It was off when it
  // was cloned, so the copy is switched on explicitly.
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
  eng::InputModule::Get().SetScreenSize(750, 1334);
  eng::gles::ViewCuller culler;
  culler.Prepare(world, *camera);
  auto placed = [](Vec3 at, Vec3 scale = {1, 1, 1}) {
    // The scale is applied first and the move second, so the scale changes the size of the sphere
    // and not its place.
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
  // The sphere asked about has radius 1 around the object's own origin, before the matrix. The
  // distance that counts is the one to the slanted plane: at y = 6.27 the centre is 0.5 * cos 30 =
  // 0.43 outside, less than 1. Shrunk to a tenth, at 6.3, it is 0.46 outside against a radius of
  // 0.1 and goes. The tall one at y = 12 is 5.4 outside but counts with radius 10, its largest
  // axis.
  for (const Case& c : cases) EXPECT_EQ(culler.MaybeVisible(c.world, Vec3(0), 1), c.kept) << c.what;
}

// A skinned mesh of another model than its character's has no joints in
// that character's palette: it stands in its bind pose where it is.
TEST_F(GlesWorldBatches, AModelsMeshUnderACharacterOfAnotherModelDrawsInItsBindPose) {
  RegisterGameContent(engine);
  std::vector<eng::ContentProblem> problems;
  eng::LoadAnimationContent(TWOTONE_CONTENT_DIR, engine, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].Text();
  eng::InputModule::Get().SetScreenSize(750, 1334);
  auto* person = scene.CreateObject("Person");
  person->SetPosition({0, 0, 10});
  auto* animator = person->AddBehaviour<eng::Animator>();
  animator->SetController("Person");
  auto* body = scene.CreateObject("Body", person)->AddBehaviour<eng::SkinnedMeshRenderer>();
  body->SetMesh("person/Body");
  auto* other = scene.CreateObject("Other", person);
  // One unit to the side of the character, so that the x in an instance's rows tells whose place
  // was used: 0 for the character, 1 for this object.
  other->SetLocalPosition({1, 0, 0});
  other->AddBehaviour<eng::SkinnedMeshRenderer>()->SetMesh("boss/Body");
  engine.RunFrames(1);
  Collect();
  const eng::SkinnedMeshLibrary& meshes = engine.Module<eng::AnimationWorld>().meshes();
  // The entry gives the run of part numbers that belongs to the person's body. Parts outside that
  // run are taken for the other model's.
  const auto& own = meshes.entry(body->SkinnedMeshIn(meshes));
  int posed = 0, bindPose = 0;
  for (const auto& b : batches.skinned().batches())
    for (const auto& inst : b.instances) {
      // The run includes its first part and stops before firstPart + partCount.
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
  // Without these two checks the test would pass with nothing gathered, as the loop would then
  // check nothing.
  EXPECT_GT(posed, 0);
  EXPECT_GT(bindPose, 0);
}

// The renderer is given a cube, but the soft shader decides: one blended sprite is drawn in its
// place, with the material's alpha of 0.4 passed on.
TEST_F(GlesWorldBatches, ASoftMaterialDrawsItsRendererAsASoftSpot) {
  Mesh("cube", {0, 0, 10}, {MaterialOf({0, 0, 0, 0.4f}, "soft")});
  Collect();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->sprite, static_cast<int>(eng::ParticleShape::Soft));
  EXPECT_TRUE(drawn[0]->transparent);
  EXPECT_FLOAT_EQ(drawn[0]->instances[0].color[3], 0.4f);
}

// Three ways to be off: the renderer itself, its own object, and a parent above an object that is
// itself still on. The cubes stand at depth 5 in plain view, so the culling is not what removes
// them.
TEST_F(GlesWorldBatches, SwitchedOffRenderersAndObjectsDrawNothing) {
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->SetEnabled(false);
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->object().SetActive(false);
  auto* parent = scene.CreateObject("Parent");
  Mesh("cube", {0, 0, 5}, {MaterialOf({1, 1, 1, 1})})->object().SetParent(parent);
  parent->SetActive(false);
  Collect();
  EXPECT_EQ(batches.InstanceCount(), 0);
}

// The first ring has a slot for each of its two parts: a white box and a red sphere. The second
// has a single slot, so its sphere takes that last one and both its parts are green.
TEST_F(GlesWorldBatches, PartsTakeTheMaterialSlotsInOrderAndTheLastSlotBeyond) {
  Mesh("ring", {0, 0, 5}, {MaterialOf({1, 1, 1, 1}), MaterialOf({1, 0, 0, 1})});
  Mesh("ring", {0, 0, 9}, {MaterialOf({0, 1, 0, 1})});
  Collect();
  // Looks at the first batch with this part, which is enough because the materials here are alike
  // in lighting and blending. The index i must be within the batch. Alpha is not compared and is
  // set to 1.
  auto colourOf = [&](int part, size_t i) {
    for (const Batch* b : Drawn())
      if (b->part == part) return Color{b->instances[i].color[0], b->instances[i].color[1], b->instances[i].color[2], 1};
    // No real colour is negative, so a part that was not drawn cannot match an expected one.
    return Color{-1, -1, -1, -1};
  };
  EXPECT_EQ(colourOf(PartOf("ring", 0), 0), (Color{1, 1, 1, 1}));
  EXPECT_EQ(colourOf(PartOf("ring", 1), 0), (Color{1, 0, 0, 1}));
  // Instance 1 of the sphere part comes from the second ring, which was made after the first.
  EXPECT_EQ(colourOf(PartOf("ring", 1), 1), (Color{0, 1, 0, 1}));
}

// The size scales the unit cube along its axes, and the centre is added in units that the size
// does not stretch: z is 37.5 + 1 = 38.5. Scaled by the size it would be 37.5 + 75.
TEST_F(GlesWorldBatches, ARenderersSizeAndCentreShapeItsMesh) {
  auto* road = Mesh("cube", {0, -0.55f, 37.5f}, {MaterialOf({0.4f, 0.4f, 0.4f, 1})});
  road->size = {12, 1, 75};
  road->center = {0, 0, 1};
  Collect();
  ASSERT_EQ(Drawn().size(), 1u);
  // Rows are laid out four numbers to a row, so the sizes lie on the diagonal at 0, 5 and 10 and
  // the place at 3, 7 and 11. The pointer leads into the batch and holds until the next Collect.
  const float* rows = Drawn()[0]->instances[0].rows;
  EXPECT_FLOAT_EQ(rows[0], 12);    // x size
  EXPECT_FLOAT_EQ(rows[5], 1);     // y size
  EXPECT_FLOAT_EQ(rows[10], 75);   // z size
  EXPECT_FLOAT_EQ(rows[7], -0.55f);
  EXPECT_FLOAT_EQ(rows[11], 38.5f);  // position plus the box's centre
}

// The emission colour's alpha is the share it takes. With 0.5, red goes from 0.5 to 0.5 * 0.5 =
// 0.25 and green from 0 to 1 * 0.5 = 0.5. The first Collect shows that there is no green before
// the keyword is on.
TEST_F(GlesWorldBatches, AMaterialWithItsEmissionOnBlendsTowardItsEmissionColour) {
  auto* r = Mesh("sphere", {0, 0, 5}, {MaterialOf({0.5f, 0, 0, 1})});
  Collect();
  EXPECT_FLOAT_EQ(Drawn()[0]->instances[0].color[1], 0);
  r->material()->EnableKeyword("_EMISSION");
  r->material()->emission = {0, 1, 0, 0.5f};
  Collect();
  // The list returned by Drawn is gone after this line, but the instance belongs to the batches,
  // so the reference still holds.
  const auto& lit = Drawn()[0]->instances[0].color;
  EXPECT_FLOAT_EQ(lit[0], 0.25f);
  EXPECT_FLOAT_EQ(lit[1], 0.5f);
}

// The burst draws without a call to Play, so a new particle system is already playing. After Stop
// its quads are gone at the next Collect, with no frame run in between.
TEST_F(GlesWorldBatches, ParticlesAreABurstOfQuadsInTheirStartColourWhilePlaying) {
  auto* ps = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
  ps->startColor = {0, 1, 0, 1};
  ps->burstCount = 24;
  auto* canvas = scene.CreateObject("Canvas");
  canvas->AddBehaviour<eng::Canvas>();
  // A second burst, under a canvas. If it were gathered with the world, there would be more than
  // the 24 quads expected.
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

// One system goes through three looks in turn: a still burst of stars, the same burst laid on the
// ground, and rain. Each Collect takes up the look as it is at that moment.
TEST_F(GlesWorldBatches, AParticleLookPicksTheSpriteShapeAndHowTheBurstMoves) {
  auto* ps = scene.CreateObject("Burst")->AddBehaviour<eng::ParticleSystem>();
  ps->object().SetPosition({0, 1, 10});
  ps->burstCount = 30;
  ps->duration = 1;
  // A sprite number of 0 or more marks a batch drawn as a sprite. The result is null when there is
  // none, which the rain may give at its start.
  const auto sprites = [&]() -> const Batch* {
    for (const Batch* b : Drawn())
      if (b->sprite >= 0) return b;
    return nullptr;
  };
  auto axis = [](const eng::gles::Instance& in, int column) {
    // Takes a column out of numbers stored row by row: column 1, the quad's up direction, lies at
    // 1, 5 and 9.
    return Vec3{in.rows[column], in.rows[4 + column], in.rows[8 + column]};
  };

  ps->look.shape = eng::ParticleShape::Star;
  ps->look.emitter = eng::ParticleEmitter::Still;
  ps->look.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  ps->Play();
  // Lets some time pass, so that a burst that spread would have left its origin by the check
  // below.
  engine.RunFrames(10);
  Collect();
  const Batch* b = sprites();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->sprite, static_cast<int>(eng::ParticleShape::Star));
  ASSERT_EQ(b->instances.size(), 30u);
  // The three colours are handed out by position in the burst: instance 0 is red, 1 green and 2
  // blue.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b->instances[i].color[i], 1) << "colours taken in turn";
  for (const auto& in : b->instances) {  // a still burst stays on its origin
    EXPECT_FLOAT_EQ(in.rows[3], 0);
    EXPECT_FLOAT_EQ(in.rows[7], 1);
    EXPECT_FLOAT_EQ(in.rows[11], 10);
  }

  // Changed while the burst is running and not played again: the same particles must lie flat at
  // the next Collect.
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
  // It is possible that no drop has started yet, and then there is no batch to ask, so the count
  // is taken as 0.
  size_t early = sprites() ? sprites()->instances.size() : 0;
  // Half a second, at 60 frames a second. By then the 30 drops have all started, while at the
  // start fewer than half had.
  engine.RunFrames(30);
  Collect();
  EXPECT_LT(early, 15u);
  EXPECT_EQ(sprites()->instances.size(), 30u);
  // The system stands at y = 1, so a drop above that would have risen.
  for (const auto& in : sprites()->instances) EXPECT_LE(in.rows[7], 1.f) << "rain only falls";
}

// The rider moves one unit a frame and is gathered each time. The trail keeps half a second, so
// after sixty frames of standing still even its newest segment is too old to draw.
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
  // A trail is made of blended quads, and nothing else here is, so this finds its batch.
  for (const Batch* b : Drawn())
    if (b->part == PartOf("quad") && b->transparent) ribbon = b;
  ASSERT_NE(ribbon, nullptr);
  ASSERT_GT(ribbon->instances.size(), 10u);
  // A copy, because it is about to be sorted and the batch itself is read-only here.
  std::vector<eng::gles::Instance> pieces = ribbon->instances;
  // The rider went along +z, so the greatest z is nearest to it and the pieces run from the rider
  // to the tail.
  std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.rows[11] > b.rows[11]; });
  // The first column of the matrix is the piece's sideways axis, and its length is the width.
  auto width = [](const eng::gles::Instance& in) { return glm::length(Vec3(in.rows[0], in.rows[4], in.rows[8])); };
  for (size_t i = 1; i < pieces.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "piece " << i << " from the rider");
    EXPECT_LT(width(pieces[i]), width(pieces[i - 1])) << "narrower than the piece before it";
    EXPECT_LT(pieces[i].color[3], pieces[i - 1].color[3]) << "fainter than the piece before it";
  }
  // The trail is set to 0.4 wide. The first piece may already be a little narrower, since the
  // streak thins all along its way.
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
    // Each case has its own engine, world and batches, so the streak of the first cannot be
    // measured in the second.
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
    eng::gles::WorldBatches b;
    b.Collect(w, *cam, e.clock().time);
    float tail = 1e9f;
    for (const Batch& batch : b.batches())
      for (const auto& in : batch.instances) tail = std::min(tail, in.rows[11] - std::fabs(in.rows[9]) / 2);  // its middle less half its length along z
    // Measured from where the rider is now, 10 + 29 / 3 = 19.67, back to the farthest end of a
    // piece.
    const float reach = rider->position().z - tail;
    EXPECT_GE(reach, c.reachAtLeast);
    EXPECT_LE(reach, c.reachAtMost);
  }
}

// ---- The interface quads ------------------------------------------------------------

class GlesUiBatches : public testing::Test {
 protected:
  // On a screen of 750 x 1334 a canvas unit is one pixel and the middle is at (375, 667). The
  // expected numbers in the tests below build on both.
  void SetUp() override {
    eng::InputModule::Get().SetScreenSize(750, 1334);
    canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddBehaviour<eng::Canvas>();
    camera = scene.CreateObject("Camera")->AddBehaviour<eng::Camera>();
  }
  // Each image gets a sprite of its own, so a test can change a sprite's colour or shape without
  // touching another image. The position is counted from the middle of the parent, the default
  // anchor.
  eng::Image* AddImage(eng::SceneObject* parent, Vec2 position, Vec2 size, Color c, const char* shape = "rect") {
    auto* o = scene.CreateObject("Image", parent);
    auto* r = o->AddBehaviour<eng::UIRect>();
    r->anchoredPosition = position;
    r->sizeDelta = size;
    auto* image = o->AddBehaviour<eng::Image>();
    image->sprite = std::make_shared<eng::Sprite>();
    image->sprite->shape = shape;
    image->color = c;
    return image;
  }
  // The list is the collector's own and is filled again by the next call, so a reference kept from
  // an earlier call shows the new quads.
  const std::vector<UiQuad>& Collect() {
    ui.Collect(world, camera);
    return ui.quads();
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::RenderWorld& world = eng::RenderWorld::Of(scene);
  eng::SceneObject* canvasObject = nullptr;
  eng::Camera* camera = nullptr;
  // Images and bursts need no font, so none is given. The text tests bring a second collector with
  // one.
  eng::gles::UiBatches ui{nullptr};
};

// The two colours are multiplied channel by channel: red 1 * 0.5, green 0.5 * 1, alpha 1 * 0.5.
// The image lies 100 to the right of the middle, so its centre is at 475, and the quad keeps half
// the size.
TEST_F(GlesUiBatches, AnImageIsItsScreenRectangleInSpriteTimesImageColour) {
  auto* image = AddImage(canvasObject, {100, 0}, {200, 100}, {1, 0.5f, 1, 1});
  image->sprite->color = {0.5f, 1, 1, 0.5f};
  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].center[0], 375 + 100);
  EXPECT_FLOAT_EQ(quads[0].center[1], 667);
  EXPECT_FLOAT_EQ(quads[0].half[0], 100);
  EXPECT_FLOAT_EQ(quads[0].half[1], 50);
  EXPECT_FLOAT_EQ(quads[0].color[0], 0.5f);
  EXPECT_FLOAT_EQ(quads[0].color[1], 0.5f);
  EXPECT_FLOAT_EQ(quads[0].color[3], 0.5f);
  // A full image is not cut, which shows as a clip position far beyond the screen.
  EXPECT_GT(quads[0].clipX, 1e6f);

  image->fillAmount = 0.25f;
  // The fill cuts from the right and leaves the quad's size alone. The left edge is at 475 - 100 =
  // 375, and a quarter of the width of 200 is 50, so the cut is at 425.
  EXPECT_FLOAT_EQ(Collect()[0].clipX, 375 + 100 - 100 + 50);
  image->fillAmount = 0;
  // An image filled to nothing gives no quad at all, rather than one that is cut away.
  EXPECT_TRUE(Collect().empty());
  image->fillAmount = 1;
  image->sprite->color.a = 0;  // a "clear" picture only catches taps
  EXPECT_TRUE(Collect().empty());
}

// An icon is put together from several quads, and in the "-off" ones the last quad is the slanted
// stroke. It does not simply add one: "sound" goes from four quads to three, "vibrate" from five
// to six. An unknown icon becomes a single round.
TEST_F(GlesUiBatches, ShapesAndIconsByTheSpritesShape) {
  struct Case {
    const char* shape;
    size_t quads;
    UiShape first;
    bool slashed;
  };
  const Case cases[] = {
      {"rect", 1, UiShape::Rect, false},          {"round", 1, UiShape::Round, false},
      {"icon:sound", 4, UiShape::Rect, false},    {"icon:sound-off", 3, UiShape::Rect, true},
      {"icon:vibrate", 5, UiShape::RoundOutline, false}, {"icon:vibrate-off", 6, UiShape::RoundOutline, true},
      {"icon:person", 6, UiShape::Round, false},         {"icon:unknown", 1, UiShape::Round, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto* image = AddImage(canvasObject, {0, 0}, {80, 80}, {1, 1, 1, 1}, c.shape);
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), c.quads);
    EXPECT_EQ(static_cast<UiShape>(quads[0].kind), c.first);
    EXPECT_EQ(quads.back().angle != 0, c.slashed);
    for (const UiQuad& q : quads) {  // every piece stays inside the picture
      // The picture is 80 wide and centred, so it reaches 40 each way. One pixel more is allowed.
      EXPECT_LE(std::fabs(q.center[0] - 375) + q.half[0], 41);
      EXPECT_LE(std::fabs(q.center[1] - 667) + q.half[1], 41);
    }
    // The frame after Destroy lets the object go, so that the next case finds its own image alone.
    scene.Destroy(&image->object());
    engine.RunFrames(1);
  }
}

// Sizes in a look are in steps of 100 canvas units here, so 2 becomes 200 units, or 200 pixels,
// and the half is 100. Paper is 0.6 as high as the others, hence 60.
TEST_F(GlesUiBatches, FlatBurstsDrawTheirShapesSizedInCanvasUnits) {
  struct Case {
    eng::ParticleShape shape;
    UiShape drawn;
  };
  const Case cases[] = {{eng::ParticleShape::Soft, UiShape::Soft},   {eng::ParticleShape::Disc, UiShape::Round},
                        {eng::ParticleShape::Star, UiShape::Star},   {eng::ParticleShape::Paper, UiShape::Rect},
                        {eng::ParticleShape::Rays, UiShape::Rays}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    auto* o = scene.CreateObject("Effect", canvasObject);
    auto* ps = o->AddBehaviour<eng::ParticleSystem>();
    ps->burstCount = 1;
    ps->look.shape = c.shape;
    ps->look.emitter = eng::ParticleEmitter::Still;
    // Start and end are the same and the jitter is off, so the size does not depend on the
    // particle's age or on chance.
    ps->look.startSize = ps->look.endSize = 2;  // 200 canvas units
    ps->look.sizeJitter = 0;
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(static_cast<UiShape>(quads[0].kind), c.drawn);
    EXPECT_NEAR(quads[0].half[1], c.shape == eng::ParticleShape::Paper ? 60 : 100, 1) << "a 750 x 1334 screen: 1 pixel a unit";
    EXPECT_NEAR(quads[0].center[1], 667, 0.5f);
    scene.Destroy(o);
    engine.RunFrames(1);
  }
}

// The green image is made first but its canvas has order 5, so it comes after the red one on order
// 0. The two blue images are off, one by its object and one by its component, and leave no quad.
TEST_F(GlesUiBatches, CanvasesDrawBySortingOrderAndSkipSwitchedOffElements) {
  auto* top = scene.CreateObject("Top");
  top->AddBehaviour<eng::Canvas>()->sortingOrder = 5;
  AddImage(top, {0, 0}, {10, 10}, {0, 1, 0, 1});
  AddImage(canvasObject, {0, 0}, {10, 10}, {1, 0, 0, 1});
  AddImage(canvasObject, {0, 0}, {10, 10}, {0, 0, 1, 1})->object().SetActive(false);
  AddImage(canvasObject, {0, 0}, {10, 10}, {0, 0, 1, 1})->SetEnabled(false);
  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].color[0], 1);  // order 0 first
  EXPECT_EQ(quads[1].color[1], 1);
}

TEST_F(GlesUiBatches, ACanvasOnASceneObjectStandsWhereTheCameraSeesIt) {
  auto* boss = scene.CreateObject("Boss");
  boss->SetPosition({0, 0, 10});
  auto* bar = scene.CreateObject("HpBar", boss);
  bar->AddBehaviour<eng::Canvas>()->referenceResolution = {200, 30};
  auto* rect = bar->AddBehaviour<eng::UIRect>();
  rect->sizeDelta = {200, 24};
  auto* fill = AddImage(bar, {0, 0}, {0, 0}, {1, 0, 0, 1});
  auto* fillRect = fill->object().GetBehaviour<eng::UIRect>();
  // Anchored to both corners with a size of zero, the fill takes the whole rectangle of the bar,
  // 200 x 24.
  fillRect->anchorMin = {0, 0};
  fillRect->anchorMax = {1, 1};
  fill->fillAmount = 0.5f;

  const auto& quads = Collect();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].center[0], 375, 0.5f);  // straight ahead
  EXPECT_NEAR(quads[0].center[1], 667, 0.5f);
  // 200 canvas units are 3 world units; at depth 10 with a 60 degree view
  // the screen's 1334 pixels span 2 tan 30 * 10 = 11.5 units.
  float expectedHalf = 1334 / (2 * std::tan(0.5236f) * 10) * 200 * eng::gles::UiBatches::WORLD_UNITS_PER_CANVAS_UNIT / 2;
  // That is 1334 / 11.55 = 115.5 pixels a unit, times 3 units, halved: about 173.
  EXPECT_NEAR(quads[0].half[0], expectedHalf, 0.5f);
  // Half filled, so the cut falls on the bar's middle, which is straight ahead.
  EXPECT_NEAR(quads[0].clipX, 375, 0.5f);

  boss->SetPosition({0, 0, -10});  // behind the camera
  EXPECT_TRUE(Collect().empty());
}

// A badge that the screen's edge would cut is pulled inside, whole, a margin
// from the edge; one whose object is well past the edge slides off with it;
// one well inside, or one that does not ask to keep on screen, stands where
// the camera sees it.
TEST_F(GlesUiBatches, ACanvasThatKeepsOnScreenStaysWholeInsideTheEdges) {
  auto* crowd = scene.CreateObject("Crowd");
  auto* badge = scene.CreateObject("Badge", crowd);
  auto* canvas = badge->AddBehaviour<eng::Canvas>();
  canvas->referenceResolution = {64, 40};
  badge->AddBehaviour<eng::UIRect>()->sizeDelta = {64, 40};
  auto* face = AddImage(badge, {0, 0}, {0, 0}, {1, 0, 0, 1});
  face->object().GetBehaviour<eng::UIRect>()->anchorMin = {0, 0};
  face->object().GetBehaviour<eng::UIRect>()->anchorMax = {1, 1};
  // At depth 10 the screen's 1334 pixels span 11.5 units: 115.5 pixels a
  // unit, so the 0.96 x 0.6 unit badge is 111 x 69 pixels, the margin 15.
  const float ppu = 1334 / (2 * 0.57735f * 10), half[2] = {111 / 2.f, 69 / 2.f}, margin = 0.02f * 750;
  struct Case {
    const char* where;
    Vec3 position;
    bool keep;
    float x, y;  // the badge's centre on the screen
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 10}, true, 375, 667},
      {"half off the left edge", {-3.25f, 0, 10}, true, margin + half[0], 667},
      {"just past the right edge", {3.4f, 0, 10}, true, 750 - margin - half[0], 667},
      {"below the bottom, half off the left", {-3.25f, -6, 10}, true, margin + half[0], margin + half[1]},
      {"a little over the top", {0, 6, 10}, true, 375, 1334 - margin - half[1]},
      {"far off the right edge: off with it", {10, 0, 10}, true, 375 + 10 * ppu - 2 * half[0] - margin, 667},
      {"half off the left edge, not kept", {-3.25f, 0, 10}, false, 375 - 3.25f * ppu, 667},
  };
  // The same badge is moved from case to case, so its place must follow from the current position
  // and setting, not from where it was drawn last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    crowd->SetPosition(c.position);
    canvas->keepOnScreen = c.keep;
    const auto& quads = Collect();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].center[0], c.x, 1);
    EXPECT_NEAR(quads[0].center[1], c.y, 1);
    EXPECT_NEAR(quads[0].half[0], half[0], 1) << "the badge keeps its size";
    Vec2 min, max;
    float depth = 0;
    // WorldCanvasRect gives the rectangle without gathering anything. It has to agree with the
    // drawn quad after the pull, so that both can be used for the same place on the screen.
    ASSERT_TRUE(eng::gles::UiBatches::WorldCanvasRect(*canvas, *camera, min, max, depth));
    EXPECT_NEAR((min.x + max.x) / 2, quads[0].center[0], 0.01f) << "the rectangle is where it is drawn";
    EXPECT_NEAR(depth, 10, 0.01f);
  }
  crowd->SetPosition({0, 0, -10});  // behind the camera: never pulled onto the screen
  canvas->keepOnScreen = true;
  EXPECT_TRUE(Collect().empty());
}

// With a band at the top of the screen kept clear (a HUD's top row), a bar
// whose top reaches into it is drawn just under it, whole; one below the
// band, or one wholly above the screen, stands where the camera sees it.
TEST_F(GlesUiBatches, WhatIsDrawnOverTheWorldKeepsUnderTheTopBand) {
  auto* boss = scene.CreateObject("Boss");
  auto* bar = scene.CreateObject("HpBar", boss);
  bar->AddBehaviour<eng::Canvas>()->referenceResolution = {200, 30};
  bar->AddBehaviour<eng::UIRect>()->sizeDelta = {200, 24};
  // At depth 10: 115.5 pixels a unit, so the 0.36 units high bar is 41.6 pixels.
  const float ppu = 1334 / (2 * 0.57735f * 10), height = 24 * 0.015f * ppu, band = 150;
  // Read from the world's settings when a place is asked for, so the change to 0 further down
  // works without a Collect.
  world.settings.overlayTopInset = band;
  struct Case {
    const char* where;
    float y;       // the bar's height in the world
    float bottom;  // its lower edge on the screen
  };
  const Case cases[] = {
      {"under the band", 3, 667 + 3 * ppu - height / 2},
      {"its top in the band", 4.9f, 1334 - band - height},
      {"its bottom in the band", 5.5f, 1334 - band - height},
      {"wholly over the screen", 6.5f, 667 + 6.5f * ppu - height / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    boss->SetPosition({0, c.y, 10});
    Vec2 min, max;
    float depth = 0;
    ASSERT_TRUE(eng::gles::UiBatches::WorldCanvasRect(*bar->GetBehaviour<eng::Canvas>(), *camera, min, max, depth));
    EXPECT_NEAR(min.y, c.bottom, 0.5f);
    EXPECT_NEAR(max.y - min.y, height, 0.5f) << "whole";
  }
  // A floating text, the same way: its middle moves down until its top clears the band.
  auto* label = scene.CreateObject("Label");
  label->SetPosition({0, 5.2f, 10});
  auto* t = label->AddBehaviour<eng::Text>();
  // A world text is a hundredth of a unit high for each step of its font size, so 40 gives 0.4
  // units, or 46 pixels at this depth. Its middle would be at 1268 and comes down to about 1161.
  t->fontSize = 40;
  Vec2 middle;
  float size = 0;
  ASSERT_TRUE(eng::gles::UiBatches::WorldTextPlace(*t, *camera, middle, size));
  EXPECT_NEAR(size, 0.4f * ppu, 0.5f);
  EXPECT_NEAR(middle.y + size / 2, 1334 - band, 0.5f);
  world.settings.overlayTopInset = 0;
  ASSERT_TRUE(eng::gles::UiBatches::WorldTextPlace(*t, *camera, middle, size));
  EXPECT_NEAR(middle.y, 667 + 5.2f * ppu, 0.5f) << "no band: where the camera sees it";
}

class GlesText : public GlesUiBatches {
 protected:
  void SetUp() override {
    GlesUiBatches::SetUp();
    std::string error;
    // Without a font that loads, the text tests are skipped, not failed.
    if (!font.Load(eng::gles::DefaultFontPath(), error)) GTEST_SKIP() << error;
  }
  // At one pixel a canvas unit, the letters are 40 pixels in size. The rectangle stays centred on
  // the screen.
  eng::Text* AddText(const char* s, Vec2 size) {
    auto* o = scene.CreateObject("Label", canvasObject);
    o->AddBehaviour<eng::UIRect>()->sizeDelta = size;
    auto* t = o->AddBehaviour<eng::Text>();
    t->text = s;
    t->fontSize = 40;
    return t;
  }
  // Distinct glyph centres' rows, lowest first (letters of one line share a baseline, not a centre).
  int Letters(const std::vector<UiQuad>& quads) const {
    // Letters are told from their shadows by alpha: a letter has the text's full 1, a shadow less.
    // The count therefore holds for texts of full alpha with no opaque image gathered beside them.
    return static_cast<int>(std::count_if(quads.begin(), quads.end(), [](const UiQuad& q) { return q.color[3] == 1; }));
  }
  eng::gles::Font font;
  // Keeps a pointer to the font above, which is loaded later, in SetUp. These tests gather with
  // this collector and not through the fixture's Collect, whose collector has no font.
  eng::gles::UiBatches text{&font};
};

// Seven characters, one of them a space, make six letters, and with a shadow for each there are
// twelve quads.
TEST_F(GlesText, EveryLetterGetsAShadowAndSpacesTakeRoomButNoQuad) {
  AddText("LEVLE 1", {400, 70});
  text.Collect(world, camera);
  const auto& quads = text.quads();
  EXPECT_EQ(Letters(quads), 6);
  EXPECT_EQ(quads.size(), 12u);
  float left = 1e9f, right = -1e9f;
  for (const UiQuad& q : quads)
    if (q.color[3] == 1) {
      // The letters alone are measured, from the left side of the first to the right side of the
      // last.
      left = std::min(left, q.center[0] - q.half[0]);
      right = std::max(right, q.center[0] + q.half[0]);
    }
  EXPECT_NEAR((left + right) / 2, 375, 4);  // centred across its rectangle
}

// The rectangle is 300 wide around 375, so it runs from 225 to 525. The 5 pixels allowed cover the
// blank room that a glyph has at its sides.
TEST_F(GlesText, TextSitsAtTheLeftTheMiddleOrTheRightOfItsRectangle) {
  auto* t = AddText("22", {300, 70});
  struct Case {
    eng::TextAlignment alignment;
    float edge;  // where the letters start (left) or end (right) or centre
  };
  const Case cases[] = {{eng::TextAlignment::Left, 375 - 150},
                        {eng::TextAlignment::Center, 375},
                        {eng::TextAlignment::Right, 375 + 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    t->alignment = c.alignment;
    text.Collect(world, camera);
    float left = 1e9f, right = -1e9f;
    for (const UiQuad& q : text.quads())
      if (q.color[3] == 1) {
        left = std::min(left, q.center[0] - q.half[0]);
        right = std::max(right, q.center[0] + q.half[0]);
      }
    // Measures the side that the alignment fixes. The other side depends on how wide the font
    // draws the digits.
    float at = c.alignment == eng::TextAlignment::Left ? left
               : c.alignment == eng::TextAlignment::Right ? right
                                                           : (left + right) / 2;
    EXPECT_NEAR(at, c.edge, 5);
  }
}

// The text is far wider than 250 at this size, so it has to break. The letters must stay between
// 250 and 500, with one pixel allowed on each side.
TEST_F(GlesText, LongTextWrapsAtSpacesInsideItsRectangle) {
  AddText("DRAG TO STEER - TAP TO START", {250, 200});
  text.Collect(world, camera);
  float lowest = 1e9f, highest = -1e9f, left = 1e9f, right = -1e9f;
  for (const UiQuad& q : text.quads())
    if (q.color[3] == 1) {
      lowest = std::min(lowest, q.center[1]);
      highest = std::max(highest, q.center[1]);
      left = std::min(left, q.center[0] - q.half[0]);
      right = std::max(right, q.center[0] + q.half[0]);
    }
  // Within a line the centres of 40 pixel letters differ by less than this, so such a distance
  // needs another line.
  EXPECT_GT(highest - lowest, 60);  // more than one line
  EXPECT_GE(left, 375 - 125 - 1);
  EXPECT_LE(right, 375 + 125 + 1);
}

// With no canvas above it the text is placed by its object's position in the world, here straight
// ahead, so it is centred near 375.
TEST_F(GlesText, TextWithNoCanvasFloatsWhereItsObjectIs) {
  auto* popup = scene.CreateObject("Popup");
  popup->SetPosition({0, 0, 8});
  auto* t = popup->AddBehaviour<eng::Text>();
  t->text = "+1";
  t->fontSize = 64;
  text.Collect(world, camera);
  ASSERT_EQ(Letters(text.quads()), 2);
  float x = 0;
  for (const UiQuad& q : text.quads())
    if (q.color[3] == 1) x += q.center[0] / 2;
  // Half of each centre was added, which for two letters is their average. The room of 15 is for
  // the two glyphs being of different widths.
  EXPECT_NEAR(x, 375, 15);

  // The shadow fades with its letter: at alpha 0 neither leaves a quad.
  t->color.a = 0;  // faded out
  text.Collect(world, camera);
  EXPECT_TRUE(text.quads().empty());
}

}  // namespace

#endif
