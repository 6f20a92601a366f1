/*
 * Presses keys and mouse buttons through the input module and checks what the developer shortcuts
 * and two small test components do in response. The screenshot tests swap the real capture for one
 * that records paths, and point the application's data path into a temporary folder that is
 * removed again afterwards. The clock tests watch a delayed call to see whether game time is
 * running. The component tests build their own engine and read the results from a body's velocity
 * or a material's vectors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/devtools/jietu.h"
#include "game/devtools/test_components.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "platform/host/device.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render_world.h"

namespace fs = std::filesystem;

namespace {

// Writes nothing; remembers where it was asked to write.
class RecordingCapture : public eng::ScreenCapture {
 public:
  // Returning true makes the caller treat the shot as saved and log its name. No image is written,
  // so a folder found on disk afterwards was made by the caller.
  bool CaptureToFile(const eng::RenderWorld&, int, int, const std::string& path) override {
    paths.push_back(path);
    return true;
  }
  std::vector<std::string> paths;
};

class DeveloperKeysTest : public ::testing::Test {
 protected:
  DeveloperKeysTest() {
    eng::Log::SetEcho(false);
    engine.SetFixedFrameTime(1.f / 60.f);
    input = &eng::InputModule::Get();
    input->SetScreenSize(1080, 1920);
    // The test's name is part of the path, so that tests running side by side do not delete each
    // other's folder. Anything left by an earlier run is removed next, because one test expects
    // the folder not to exist.
    root = fs::temp_directory_path() / ("twotone_jietu_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    eng::Application::SetDataPath((root / "Assets").string());
    engine.scene().CreateObject("Keys")->AddBehaviour<jietu::Jietu>();
  }
  ~DeveloperKeysTest() override {
    eng::Application::Reset();
    std::error_code ec;
    // The overload with an error code reports a failure without throwing, which a destructor must
    // not do.
    fs::remove_all(root, ec);
  }
  // The button is held across one frame, because the shortcut is read while a frame runs: a press
  // and release with no frame between them could pass unseen. Tap does the same for keys.
  void MiddleClick() {
    input->PointerDown(2, 10, 10);
    engine.RunFrames(1);
    input->PointerUp(2, 10, 10);
  }
  void Tap(eng::Key k) {
    input->KeyDown(k);
    engine.RunFrames(1);
    input->KeyUp(k);
  }

  eng::Engine engine;
  eng::InputModule* input = nullptr;
  fs::path root;
  // Captures from before the constructor body runs, so the fixture's own setup must stay silent:
  // one test expects exactly one line in total.
  eng::LogCapture log;
};

TEST_F(DeveloperKeysTest, TheMiddleButtonSavesAScreenshotNamedAfterTheScreenInItsOwnFolder) {
  auto capture = std::make_shared<RecordingCapture>();
  eng::RenderWorld::Of(engine.scene()).SetScreenCapture(capture);
  MiddleClick();
  ASSERT_EQ(capture->paths.size(), 1u);
  fs::path shot(capture->paths[0]);
  fs::path folder = root / (eng::Application::productName() + "_Screenshot") / "1080x1920";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(shot.parent_path().lexically_normal(), folder.lexically_normal());
  std::string name = shot.filename().string();
  EXPECT_EQ(name.rfind("1080x1920_", 0), 0u) << name;
  EXPECT_EQ(shot.extension(), ".png");
  // The prefix has 10 characters, the identifier 36 (32 digits and 4 hyphens) and the extension 4,
  // which makes 50.
  EXPECT_EQ(name.size(), std::string("1080x1920_").size() + 36 + 4) << "a hyphenated identifier: " << name;
  EXPECT_TRUE(log.Contains("***Screenshot" + name + "***"));
}

TEST_F(DeveloperKeysTest, ScreenshotsTakenInTheSameSecondGetDifferentNames) {
  auto capture = std::make_shared<RecordingCapture>();
  eng::RenderWorld::Of(engine.scene()).SetScreenCapture(capture);
  jietu::Jietu* keys = engine.scene().FindObjectOfType<jietu::Jietu>();
  for (int i = 0; i < 5; ++i) keys->TakeScreenshot();
  std::set<std::string> names(capture->paths.begin(), capture->paths.end());
  EXPECT_EQ(names.size(), 5u);
}

// Names come from the system's randomness: two launches with the same seed
// must not overwrite each other's shots, and a shot must not change the game.
TEST_F(DeveloperKeysTest, AScreenshotLeavesTheGamesRandomNumbersAsTheyWere) {
  auto capture = std::make_shared<RecordingCapture>();
  eng::RenderWorld::Of(engine.scene()).SetScreenCapture(capture);
  jietu::Jietu* keys = engine.scene().FindObjectOfType<jietu::Jietu>();
  std::vector<std::string> names;
  std::vector<int> draws;
  // Both rounds start from the same seed. Equal draws after the shot, also equal to a draw with no
  // shot before it, show that the game's sequence was not advanced, while the two names must still
  // differ.
  for (int run = 0; run < 2; ++run) {
    eng::Random::Seed(7);
    keys->TakeScreenshot();
    names.push_back(capture->paths.back());
    draws.push_back(eng::Random::Range(0, 1 << 30));
  }
  eng::Random::Seed(7);
  EXPECT_EQ(draws[0], eng::Random::Range(0, 1 << 30)) << "the shot drew from the game's stream";
  EXPECT_EQ(draws[0], draws[1]);
  EXPECT_NE(names[0], names[1]) << "the same seed gave the same screenshot name";
}

TEST_F(DeveloperKeysTest, WithoutAScreenCaptureNothingIsWritten) {
  MiddleClick();
  EXPECT_FALSE(fs::exists(root));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("no screenshot taken"), std::string::npos);
}

TEST(Jietu, TheProductNameAndSizeStayOneFolderLevelEach) {
  struct Case {
    const char* product;
    const char* size;
    const char* folder;
  };
  // The folder goes beside the data path, so /data/Assets leads to /data. Both kinds of slash
  // become underscores, and a name that is just two dots gets an underscore in front; otherwise it
  // would climb a level and the grandparent check below would fail.
  const Case cases[] = {
      {"Twotone", "1080x1920", "/data/Twotone_Screenshot/1080x1920"},
      {"../../etc", "1080x1920", "/data/.._.._etc_Screenshot/1080x1920"},
      {"a/b\\c", "../x", "/data/a_b_c_Screenshot/.._x"},
      {"..", "..", "/data/_.._Screenshot/_.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    std::string folder = jietu::Jietu::ScreenshotFolder("/data/Assets", c.product, c.size);
    EXPECT_EQ(folder, c.folder);
    fs::path normal = fs::path(folder).lexically_normal();
    EXPECT_EQ(normal.parent_path().parent_path(), fs::path("/data"));
  }
}

TEST_F(DeveloperKeysTest, SpaceFreezesTheGameClockAndAResumesItAtFullSpeed) {
  bool fired = false;
  eng::Routines().Delay(0.1f, [&] { fired = true; });
  Tap(eng::Key::Space);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  // 60 frames are a full second, ten times the delay. The 10 frames after the resume are about
  // 0.17 s, enough for the 0.1 s call to fire.
  engine.RunFrames(60);
  EXPECT_FALSE(fired) << "game-time calls wait while frozen";
  Tap(eng::Key::A);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  engine.RunFrames(10);
  EXPECT_TRUE(fired);

  eng::Time::SetTimeScale(0.2f);  // as the camera's slow motion leaves it
  Tap(eng::Key::A);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

// ---- Test components ------------------------------------------------------------------

TEST(TestMove, KeyAPushesTheBodyOneUnitToTheLeft) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  eng::InputModule& input = eng::InputModule::Get();
  eng::SceneObject* o = engine.scene().CreateObject("Mover");
  auto* body = o->AddBehaviour<eng::Rigidbody>();
  body->useGravity = false;
  body->mass = 2;
  o->AddBehaviour<TestMove>();
  eng::LogCapture log;
  input.KeyDown(eng::Key::A);
  // The key stays down for both frames, yet one log line and one impulse are expected: the push
  // answers the press, not the holding.
  engine.RunFrames(2);
  EXPECT_EQ(log.Count("AAA"), 1);
  EXPECT_NEAR(body->velocity.x, -0.5f, 1e-5) << "an impulse of one unit on a mass of 2";
}

TEST(TestShader, TheMaterialGetsTheDirectionAndCentreAndTheKeysTurnTheSource) {
  eng::Engine engine;
  engine.SetFixedFrameTime(0.1f);
  eng::InputModule& input = eng::InputModule::Get();
  eng::SceneObject* source = engine.scene().CreateObject("Dir");
  source->SetLocalPosition({1, 2, 3});
  eng::SceneObject* o = engine.scene().CreateObject("Skin");
  auto* skin = o->AddBehaviour<eng::SkinnedMeshRenderer>();
  auto shared = std::make_shared<eng::Material>();
  skin->sharedMaterials = {shared};
  auto* shader = o->AddBehaviour<TestShader>();
  shader->dirTran = source;

  engine.RunFrames(1);
  EXPECT_EQ(skin->material()->GetVector("_Center"), eng::Vec4(1, 2, 3, 0));
  EXPECT_EQ(skin->material()->GetVector("_Dir"), eng::Vec4(0, 0, 1, 0));
  EXPECT_EQ(shared->GetVector("_Dir"), eng::Vec4(0, 0, 0, 0)) << "the object's own instance, not the asset";

  // The source turns 10 degrees per second: ten frames of 0.1 s give 10, and five frames the other
  // way bring it back to 5.
  input.KeyDown(eng::Key::A);
  engine.RunFrames(10);  // one second held
  input.KeyUp(eng::Key::A);
  EXPECT_NEAR(eng::SignedAngle(eng::FORWARD, source->forward(), eng::UP), 10, 1e-3);
  input.KeyDown(eng::Key::D);
  engine.RunFrames(5);
  EXPECT_NEAR(eng::SignedAngle(eng::FORWARD, source->forward(), eng::UP), 5, 1e-3);
  // A frame turns the source by one degree, which would shift x by about 0.017. Agreement within
  // 1e-6 therefore means the material is written after the turn in the same frame.
  eng::Vec4 dir = skin->material()->GetVector("_Dir");
  EXPECT_NEAR(dir.x, source->forward().x, 1e-6);
  EXPECT_FLOAT_EQ(dir.w, 0);
}

}  // namespace
