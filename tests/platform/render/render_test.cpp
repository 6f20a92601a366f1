// Materials shared by many characters must stay untouched when one of them
// flashes or recolours itself; cameras must map the world onto the screen the
// way the player sees it (right is right, up is up).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Checks the data behind the picture without drawing it: who owns a material, when a particle
// system plays, what the draw lists hold, and how cameras are chosen and map points. Each case
// gets a new engine, its scene and one material to share; CameraTest adds a portrait screen and a
// camera maker. The material cases turn on two calls: sharedMaterial() gives what the renderer
// draws now, while material() first gives the renderer a copy of its own if it has none. Cases
// that destroy something run a frame before they look at the lists.
class Render : public ::testing::Test {
 protected:
  eng::MeshRenderer* RendererWith(const eng::MaterialPtr& m, const char* name = "body") {
    auto* r = scene.CreateObject(name)->AddBehaviour<eng::MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
  }

  eng::Engine engine;
  // Bound to the engine declared just above. Members are initialised in declaration order, so the
  // engine has to stay first.
  eng::Scene& scene = engine.scene();
  // Never recoloured by a case, so a check for WHITE shows that a change made through a renderer
  // did not reach it.
  eng::MaterialPtr asset = std::make_shared<eng::Material>();
};

const Color RED{1, 0, 0, 1};
const Color WHITE{1, 1, 1, 1};

TEST_F(Render, OwnInstanceChangesNeitherTheAssetNorOtherRenderers) {
  auto* a = RendererWith(asset, "a");
  auto* b = RendererWith(asset, "b");

  // The first request makes the copy, and from then on sharedMaterial() returns that copy too.
  eng::MaterialPtr own = a->material();
  own->color = RED;
  own->EnableKeyword("_EMISSION");

  EXPECT_NE(own, asset);
  EXPECT_EQ(a->material(), own) << "later requests give the same instance";
  EXPECT_EQ(a->sharedMaterial(), own) << "the instance is what the renderer now draws";
  EXPECT_EQ(asset->color, WHITE);
  EXPECT_FALSE(asset->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(b->sharedMaterial(), asset);
  // Kept last for b: asking for material() gives b a copy of its own, after which its
  // sharedMaterial() would no longer be the asset.
  EXPECT_NE(b->material(), own);
}

TEST_F(Render, AnAssignedAssetIsCopiedBeforeItCanBeChanged) {
  auto* r = RendererWith(asset);
  r->material()->color = RED;

  auto other = std::make_shared<eng::Material>();
  // The renderer already owns a copy here. Assigning must drop it and forget the ownership, or the
  // next material() would hand out the shared asset itself for changing.
  r->SetMaterial(other);
  EXPECT_EQ(r->sharedMaterial(), other);
  r->material()->color = RED;
  EXPECT_EQ(other->color, WHITE) << "the assigned asset is shared by others";

  eng::MaterialPtr own = r->material();
  // The one assignment that must not lead to a new copy, since the renderer already owns this
  // material.
  r->SetMaterial(own);
  EXPECT_EQ(r->material(), own) << "handing back its own instance keeps it";
}

TEST_F(Render, AMaterialSlotCanBeSetPastTheEnd) {
  auto* r = RendererWith(asset);
  auto trail = std::make_shared<eng::Material>();
  // Setting slot 2 of a list of one grows it to three: slot 0 keeps its material and the skipped
  // slot 1 is left null.
  r->SetMaterialAt(2, trail);
  ASSERT_EQ(r->sharedMaterials.size(), 3u);
  EXPECT_EQ(r->sharedMaterials[0], asset);
  EXPECT_EQ(r->sharedMaterials[1], nullptr);
  EXPECT_EQ(r->sharedMaterials[2], trail);
}

TEST_F(Render, ACloneMakesItsOwnInstanceFromTheOriginalsLook) {
  auto* original = RendererWith(asset);
  eng::MaterialPtr originalOwn = original->material();
  originalOwn->color = RED;

  eng::SceneObject* copy = scene.Clone(original->object());
  auto* cloned = copy->GetBehaviour<eng::MeshRenderer>();
  // The original's copy must count as shared from the clone's side, so that the clone makes
  // another from it. If ownership were cloned too, recolouring one would recolour both.
  eng::MaterialPtr clonedOwn = cloned->material();

  EXPECT_NE(clonedOwn, originalOwn);
  EXPECT_EQ(clonedOwn->color, RED) << "the clone starts from what the original showed";
  clonedOwn->color = WHITE;
  EXPECT_EQ(originalOwn->color, RED);
  EXPECT_EQ(original->material(), originalOwn);
}

TEST_F(Render, KeywordsAndVectorsBelongToEachCopy) {
  asset->EnableKeyword("_EMISSION");
  asset->SetVector("_Dir", {0, 0, 1, 0});
  // Copied before the changes below, so the copy must keep the keyword and vector as they were at
  // this moment.
  eng::MaterialPtr copy = asset->Copy();

  asset->DisableKeyword("_EMISSION");
  asset->SetVector("_Dir", {1, 0, 0, 0});

  EXPECT_FALSE(asset->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(copy->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(copy->GetVector("_Dir"), eng::Vec4(0, 0, 1, 0));
  EXPECT_EQ(asset->GetVector("_Dir"), eng::Vec4(1, 0, 0, 0));
  EXPECT_EQ(asset->GetVector("_Center"), eng::Vec4(0, 0, 0, 0)) << "unset vectors read as zero";
}

// ---- Particle systems ------------------------------------------------------------------

TEST_F(Render, AParticleSystemPlaysOnEnableAndStopsAfterItsDuration) {
  eng::SceneObject* o = scene.CreateObject("fx");
  auto* ps = o->AddBehaviour<eng::ParticleSystem>();
  // Adding the behaviour has already started it, so a duration set afterwards must still count for
  // the run in progress.
  ps->duration = 0.5f;
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->playCount(), 1);

  // 0.45 seconds is just short of the 0.5 duration; the next 0.1 brings it to 0.55, just past the
  // end.
  engine.RunForGameSeconds(0.45);
  EXPECT_TRUE(ps->isPlaying());
  engine.RunForGameSeconds(0.1);
  EXPECT_FALSE(ps->isPlaying());

  ps->loop = true;
  ps->Play();
  engine.RunForGameSeconds(2);
  EXPECT_TRUE(ps->isPlaying()) << "a looping system runs until stopped";
  o->SetActive(false);
  EXPECT_FALSE(ps->isPlaying());
  o->SetActive(true);
  // The three plays are the first enable, the call to Play() and the second enable. Switching the
  // object off stops even a looping system.
  EXPECT_EQ(ps->playCount(), 3) << "each enable plays again";
}

TEST_F(Render, AParticleSystemWithoutPlayOnAwakeWaitsToBePlayed) {
  // A behaviour added to a live object plays at once, too early for the flag to be cleared.
  // Setting it on a template lets the clone wake with it already off.
  eng::SceneObject* t = scene.CreateTemplate("fx");
  t->AddBehaviour<eng::ParticleSystem>()->playOnAwake = false;
  auto* ps = scene.Clone(*t)->GetBehaviour<eng::ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->playCount(), 0);
}

// ---- Cameras -------------------------------------------------------------------------

// The render world's lists follow their members in and out, in any order.
TEST_F(Render, TheDrawListsLoseMembersLeavingInAnyOrderAndTheDestroyed) {
  // A reference to the live list, so each check below sees the latest joins and departures.
  const auto& listed = eng::RenderWorld::Of(scene).meshRenderers();
  auto* a = RendererWith(asset, "a");
  auto* b = RendererWith(asset, "b");
  auto* c = RendererWith(asset, "c");
  ASSERT_EQ(listed.size(), 3u);
  a->SetEnabled(false);  // the last member takes the first one's place
  // The list goes from a, b, c to c, b when a leaves. c must then be removed from its new place at
  // the front; its old place would be wrong by now.
  c->object().SetActive(false);
  EXPECT_EQ(listed, std::vector<eng::Renderer*>{b}) << "the second to leave was the one that moved";
  a->SetEnabled(true);
  scene.Destroy(&b->object());
  // Destroying takes effect as the engine runs, so a frame has to pass before the list is checked.
  engine.RunFrames(1);
  EXPECT_EQ(listed, std::vector<eng::Renderer*>{a}) << "a destroyed renderer is not drawn";
  scene.Destroy(a);
  engine.RunFrames(1);
  EXPECT_TRUE(listed.empty()) << "a renderer destroyed on its own is not drawn either";
}

// Cameras are chosen in the order they were switched on, and a member
// leaving keeps the others' order.
TEST_F(Render, CamerasKeepTheOrderTheyWereSwitchedOnIn) {
  std::vector<eng::Camera*> cameras;
  for (const char* name : {"first", "second", "third"}) {
    eng::SceneObject* o = scene.CreateObject(name);
    o->SetTag("MainCamera");
    cameras.push_back(o->AddBehaviour<eng::Camera>());
  }
  EXPECT_EQ(eng::Camera::main(), cameras[0]);
  cameras[0]->SetEnabled(false);
  // Order matters here, unlike for meshes: filling the gap with the last member would leave third,
  // second and make the third camera the main one.
  EXPECT_EQ(eng::Camera::main(), cameras[1]);
  cameras[1]->object().SetActive(false);
  EXPECT_EQ(eng::Camera::main(), cameras[2]);
}

class CameraTest : public Render {
 protected:
  // Half of this is 375 by 667, the centre the mapping cases measure from.
  static constexpr Vec2 SCREEN{750, 1334};
  eng::Camera* MakeCamera(const char* tag = "MainCamera") {
    eng::SceneObject* o = scene.CreateObject("camera");
    o->SetTag(tag);
    return o->AddBehaviour<eng::Camera>();
  }
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  // Made first but without the tag, to show that being the oldest camera is not enough.
  eng::Camera* other = MakeCamera("Untagged");
  EXPECT_EQ(eng::Camera::main(), nullptr);
  eng::Camera* first = MakeCamera();
  eng::Camera* second = MakeCamera();
  EXPECT_EQ(eng::Camera::main(), first);

  first->object().SetActive(false);
  EXPECT_EQ(eng::Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(eng::Camera::main(), nullptr);
  other->object().SetTag("MainCamera");
  EXPECT_EQ(eng::Camera::main(), other) << "the tag is read at the time of asking";
}

TEST_F(CameraTest, PointsAheadLandOnTheSideTheyLieOn) {
  struct Case {
    const char* what;
    Vec3 cameraEuler;
    Vec3 world;
    int side;  // -1 left/below, 0 centre, 1 right/above
    bool horizontal;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 10}, 0, true},
      {"to the right", {0, 0, 0}, {3, 0, 10}, 1, true},
      {"to the left", {0, 0, 0}, {-3, 0, 10}, -1, true},
      {"above", {0, 0, 0}, {0, 3, 10}, 1, false},
      {"below", {0, 0, 0}, {0, -3, 10}, -1, false},
      // Turned to look along +x, the camera's right is -z.
      {"turned, to its right", {0, 90, 0}, {10, 0, -3}, 1, true},
      {"turned, to its left", {0, 90, 0}, {10, 0, 3}, -1, true},
      // Tipped down by 30 degrees, the ground ahead comes up the screen.
      {"tipped down, ground far ahead", {30, 0, 0}, {0, -1, 20}, 1, false},
  };
  eng::Camera* cam = MakeCamera();
  for (const Case& c : cases) {
    cam->object().SetEulerAngles(c.cameraEuler);
    // In the tipped case the point lies about 3 degrees below the horizon while the camera looks
    // 30 degrees down. It is therefore about 27 degrees above the line of sight and lands above
    // the centre.
    Vec3 s = cam->WorldToScreenPoint(c.world, SCREEN);
    float centre = c.horizontal ? 375.f : 667.f;
    float along = c.horizontal ? s.x : s.y;
    if (c.side == 0) EXPECT_NEAR(along, centre, 1e-3f) << c.what;
    else if (c.side > 0) EXPECT_GT(along, centre + 1) << c.what;
    else EXPECT_LT(along, centre - 1) << c.what;
    // A point behind the camera could also land on the expected side, so its depth is checked as
    // well.
    EXPECT_GT(s.z, 0) << c.what << ": in front of the camera";
  }
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTripOnAnyScreen) {
  eng::Camera* cam = MakeCamera();
  cam->fieldOfView = 50;
  cam->object().SetPosition({2, 5, -8});
  cam->object().SetEulerAngles({20, -35, 0});
  const Vec3 points[] = {{2, 5, 4}, {-1, 0, 3}, {6, 2, 10}, {0, -3, 30}};
  // Two portrait screens and a landscape one, so a conversion that swaps width and height cannot
  // pass.
  for (auto [w, h] : {std::pair{750, 1334}, std::pair{1080, 1920}, std::pair{1920, 1080}}) {
    const Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    for (const Vec3& p : points) {
      Vec3 s = cam->WorldToScreenPoint(p, screen);
      // The z of s is the depth ahead of the camera. Without it a screen position would stand for
      // a whole ray, not for one point.
      Vec3 back = cam->ScreenToWorldPoint(s, screen);
      EXPECT_NEAR(back.x, p.x, 1e-3f);
      EXPECT_NEAR(back.y, p.y, 1e-3f);
      EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
  }
  // The screen's corners at depth 10 span the field of view vertically.
  Vec3 top = cam->ScreenToWorldPoint({375, 1334, 10}, SCREEN);
  Vec3 bottom = cam->ScreenToWorldPoint({375, 0, 10}, SCREEN);
  // x = 375 is the middle column, so both points lie in the camera's upright plane and the angle
  // between them is the full field of view, whatever the depth.
  EXPECT_NEAR(eng::Angle(top - cam->object().position(), bottom - cam->object().position()), 50.f, 1e-2f);
}

TEST_F(CameraTest, TheMatricesAgreeWithTheScreenMapping) {
  eng::Camera* cam = MakeCamera();
  cam->object().SetPosition({1, 2, 3});
  cam->object().SetEulerAngles({10, 40, 0});
  Vec3 p{4, 1, 12};
  // The aspect is width over height, and the matrices apply from right to left: world to camera,
  // then camera to clip space.
  glm::vec4 clip = cam->ProjectionMatrix(750.f / 1334.f) * cam->ViewMatrix() * glm::vec4(p, 1);
  Vec3 ndc = Vec3(clip) / clip.w;
  Vec3 s = cam->WorldToScreenPoint(p, SCREEN);
  // Dividing by w gives -1 to 1 across the screen, so 0 maps to (0 + 1) * 0.5 * 750 = 375, the
  // centre. y grows upward in both, so it needs no flip.
  EXPECT_NEAR((ndc.x + 1) * 0.5f * 750, s.x, 1e-2f);
  EXPECT_NEAR((ndc.y + 1) * 0.5f * 1334, s.y, 1e-2f);
  // Between -1 and 1 is OpenGL's depth range, so the point lies between the near and far planes.
  EXPECT_GT(ndc.z, -1);
  EXPECT_LT(ndc.z, 1);
}

}  // namespace
