// Engines share nothing: each keeps its own scene, clock, animations, layer
// names, render world, save, random draws, gravity, sound, phone and log,
// and the one being stepped is the current one for the frame it runs.
// Misusing the engine goes through one check handler.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/tween.h"
#include "platform/host/android.h"
#include "platform/host/prefs.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "tests/check_capture.h"

namespace {

// Remembers which engine was current when its frame step ran.
struct WhoIsCurrent : eng::BehaviourOf<WhoIsCurrent> {
  std::vector<eng::Engine*>* seen = nullptr;
  void Update() override { seen->push_back(&eng::Engine::Current()); }
};

eng::Camera* MainCameraIn(eng::Engine& engine, const char* name) {
  eng::SceneObject* o = engine.scene().CreateObject(name);
  o->SetTag("MainCamera");
  return o->AddBehaviour<eng::Camera>();
}

TEST(Engine, TwoEnginesSideBySideEachKeepTheirOwnTweensCamerasAndScene) {
  eng::Engine first;
  eng::SceneObject* a = first.scene().CreateObject("A");
  eng::Camera* firstCamera = MainCameraIn(first, "FirstCamera");
  eng::Tweens::MoveX(a, 10, 1);

  eng::Engine second;  // made last: the current one between frames
  eng::SceneObject* b = second.scene().CreateObject("B");
  eng::Camera* secondCamera = MainCameraIn(second, "SecondCamera");
  eng::Tweens::MoveX(b, -10, 0.5f);

  EXPECT_EQ(first.tweens().ActiveCount(), 1u);
  EXPECT_EQ(second.tweens().ActiveCount(), 1u);
  for (int i = 0; i < 120; ++i) {
    first.Step(1.f / 60);
    second.Step(1.f / 60);
  }
  EXPECT_FLOAT_EQ(a->position().x, 10);  // a second engine no longer stops the first one's animations
  EXPECT_FLOAT_EQ(b->position().x, -10);
  EXPECT_EQ(eng::RenderWorld::Of(first.scene()).MainCamera(), firstCamera);
  EXPECT_EQ(eng::RenderWorld::Of(second.scene()).MainCamera(), secondCamera);
  EXPECT_EQ(first.scene().LiveObjectCount(), 2u);
  EXPECT_EQ(second.scene().LiveObjectCount(), 2u);
  EXPECT_EQ(first.clock().frameCount, 120);
}

// One game of two running in one process: its engine, and what the cases
// below keep beside it.
struct Side {
  eng::RecordingAndroidBridge phone;  // outlives the engine that uses it
  eng::Engine engine;
  std::string heard;                   // what the engine's own log sinks heard
  eng::Rigidbody* body = nullptr;
};

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// A service each engine keeps for itself: `give` sets it up in a way that
// tells engine 0 from engine 1, `read` says what that engine now sees. Both
// run with the side's engine current.
struct OwnService {
  const char* what;
  void (*give)(Side& side, int which);
  std::string (*read)(Side& side);
};

const OwnService OWN_SERVICES[] = {
    {"save",
     [](Side& side, int which) {
       side.engine.AddModule<eng::PrefsModule>();
       eng::Prefs::SetInt("COIN", 10 + which);
     },
     [](Side&) { return std::to_string(eng::Prefs::GetInt("COIN", -1)); }},
    {"random draws", [](Side&, int which) { eng::Random::Seed(100 + which); },
     [](Side&) { return std::to_string(eng::Random::Range(0, 1 << 30)); }},
    {"gravity",
     [](Side& side, int which) {
       eng::Physics::Get().gravity = {0, -5.f * static_cast<float>(which + 1), 0};
       side.body = side.engine.scene().CreateObject("Falling")->AddBehaviour<eng::Rigidbody>();
     },
     [](Side& side) {
       char speed[32];
       std::snprintf(speed, sizeof speed, "%.2f", side.body->velocity.y);
       return std::string(speed);
     }},
    {"sound",
     [](Side& side, int which) {
       auto clip = std::make_shared<eng::AudioClip>();
       clip->name = "hit" + std::to_string(which);
       side.engine.scene().CreateObject("Speaker")->AddBehaviour<eng::AudioSource>()->PlayOneShot(clip);
     },
     [](Side&) {
       std::vector<std::string> clips;
       for (const auto& p : eng::AudioBackend::Current().played) clips.push_back(p.clip);
       return Joined(clips);
     }},
    {"phone",
     [](Side& side, int which) {
       eng::AndroidBridge::SetCurrent(&side.phone);
       eng::AndroidBridge::Current()
           ->CurrentActivity()
           ->CallObject("getSystemService", {std::string("vibrator")})
           ->Call("vibrate", {int64_t{20 + which}});
     },
     [](Side& side) {
       auto* phone = eng::AndroidBridge::Current();
       return phone == &side.phone ? Joined(side.phone.calls) : std::string("another phone");
     }},
    {"log",
     [](Side& side, int which) {
       side.engine.log().Add([&side](eng::LogLevel, std::string_view line) { side.heard += std::string(line) + ";"; });
       eng::Log::Info("engine " + std::to_string(which));
     },
     [](Side& side) { return side.heard; }},
};

constexpr int FRAMES = 60;

// What engine `which` sees when it runs by itself.
std::string Alone(const OwnService& service, int which) {
  Side side;
  service.give(side, which);
  side.engine.RunFrames(FRAMES);
  side.engine.MakeCurrent();
  return service.read(side);
}

TEST(Engine, TwoEnginesSideBySideEachKeepTheirOwnSaveDrawsGravitySoundPhoneAndLog) {
  eng::Log::SetEcho(false);
  for (const OwnService& service : OWN_SERVICES) {
    SCOPED_TRACE(service.what);
    const std::string alone[] = {Alone(service, 0), Alone(service, 1)};
    ASSERT_NE(alone[0], alone[1]) << "the case tells the engines apart";

    Side sides[2];
    for (int which : {0, 1}) {
      sides[which].engine.MakeCurrent();
      service.give(sides[which], which);
    }
    for (int i = 0; i < FRAMES; ++i)
      for (Side& side : sides) side.engine.Step(1.f / 60);
    for (int which : {0, 1}) {
      sides[which].engine.MakeCurrent();
      EXPECT_EQ(service.read(sides[which]), alone[which]) << "engine " << which;
    }
  }
  eng::Log::SetEcho(true);
}

TEST(Engine, TheEngineBeingSteppedIsCurrentForItsFrameAndTheOuterOneAfter) {
  std::vector<eng::Engine*> seen;
  eng::Engine first;
  first.scene().CreateObject("Probe")->AddBehaviour<WhoIsCurrent>()->seen = &seen;
  eng::Engine second;
  second.scene().CreateObject("Probe")->AddBehaviour<WhoIsCurrent>()->seen = &seen;
  first.RunFrames(1);
  second.RunFrames(1);
  EXPECT_EQ(seen, (std::vector<eng::Engine*>{&first, &second}));
  EXPECT_EQ(&eng::Engine::Current(), &second);
  first.Step(1.f / 60);
  EXPECT_EQ(&eng::Engine::Current(), &second) << "stepping another engine hands the current one back";
}

TEST(Engine, EndingTheCurrentEngineLeavesAnotherLiveOneCurrent) {
  auto first = std::make_unique<eng::Engine>();
  auto second = std::make_unique<eng::Engine>();
  auto third = std::make_unique<eng::Engine>();
  first.reset();  // out of order: no dangling current engine
  third.reset();
  EXPECT_EQ(&eng::Engine::Current(), second.get());
  EXPECT_EQ(eng::Scene::Current(), &second->scene());
}

TEST(Engine, AHandleOfAnotherRunningSceneIsAMisuseAndOneOfAnEndedSceneIsEmpty) {
  eng::Engine first;
  eng::ObjectRef fromFirst(first.scene().CreateObject("A"));
  auto second = std::make_unique<eng::Engine>();
  {
    CheckCapture misuse;
    EXPECT_FALSE(fromFirst);  // resolved against the second, current scene
    EXPECT_EQ(misuse.Count(), 1);
  }
  eng::ObjectRef fromSecond(second->scene().CreateObject("B"));
  second.reset();
  first.MakeCurrent();
  CheckCapture misuse;
  EXPECT_FALSE(fromSecond);
  EXPECT_TRUE(fromFirst);
  EXPECT_EQ(misuse.Count(), 0) << "a stale handle is no misuse";
}

TEST(Engine, ANonFiniteOrNegativeFrameTimeIsAMisuseAndRunsAFrameOfNoTime) {
  for (float dt : {std::nanf(""), -1.f, INFINITY}) {
    eng::Engine engine;
    CheckCapture misuse;
    engine.Step(dt);
    EXPECT_EQ(misuse.Count(), 1) << dt;
    EXPECT_EQ(engine.clock().time, 0) << dt;
    EXPECT_EQ(engine.clock().frameCount, 1) << dt;
  }
}

}  // namespace
