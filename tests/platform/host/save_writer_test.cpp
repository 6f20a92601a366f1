// Saving off the frame: the frame hands the values to the store's writer
// thread and goes on, however slow the disk; the newest values win; and the
// engine's end waits until they are on the disk.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/engine.h"
#include "platform/host/prefs.h"
#include "tests/platform/host/save_dir.h"

namespace {

using eng::Prefs;
using save_dir::ReadAll;

class Coins : public eng::BehaviourOf<Coins> {
 public:
  int coins = 0;
  void Update() override { Prefs::SetInt("COIN", ++coins); }
};

class SaveWriterTest : public save_dir::SaveDirTest {
 protected:
  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  Coins* coins = nullptr;

  void SetUp() override {
    SaveDirTest::SetUp();
    ASSERT_TRUE(Prefs::Open(path));
    engine->AddModule<eng::PrefsModule>();
    coins = engine->scene().CreateObject("coins")->AddBehaviour<Coins>();
  }
  void TearDown() override {
    Prefs::HoldWritesForTest(false);
    engine.reset();
    SaveDirTest::TearDown();
  }
  int Saved() const {
    auto j = nlohmann::json::parse(ReadAll(path), nullptr, false);
    return j.is_object() ? j.value("COIN", 0) : 0;
  }
};

TEST_F(SaveWriterTest, AStalledDiskHoldsUpNoFrameAndTheNewestValuesWin) {
  Prefs::HoldWritesForTest(true);
  const int64_t before = Prefs::WriteCount();
  // Five frames, on a thread of their own: should one wait for the disk, the
  // disk comes back after a while, so the test ends (and fails) all the same.
  std::atomic<bool> done{false};
  std::thread frames([&] {
    for (int frame = 0; frame < 5; ++frame) engine->Step(1.f / 60);
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool framesWaited = !done;
  if (framesWaited) Prefs::HoldWritesForTest(false);
  frames.join();
  ASSERT_FALSE(framesWaited) << "a frame waited for the disk";
  EXPECT_EQ(Prefs::WriteCount(), before) << "the disk is stalled";
  EXPECT_TRUE(Prefs::HasUnsavedChanges()) << "handed over, not yet written";
  EXPECT_FALSE(std::filesystem::exists(path));

  Prefs::HoldWritesForTest(false);
  Prefs::WaitForWrites();
  EXPECT_EQ(Saved(), 5) << "the values of the last frame";
  EXPECT_EQ(Prefs::WriteCount() - before, 1) << "the copies that waited gave way to the newest";
  EXPECT_FALSE(Prefs::HasUnsavedChanges());
}

TEST_F(SaveWriterTest, TheEnginesEndWaitsForTheLastWrite) {
  engine->Step(1.f / 60);
  Prefs::WaitForWrites();
  ASSERT_EQ(Saved(), 1);
  Prefs::HoldWritesForTest(true);
  std::thread disk([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Prefs::HoldWritesForTest(false);  // the disk comes back while the engine is going
  });
  engine->Step(1.f / 60);
  engine->Step(1.f / 60);
  engine.reset();
  EXPECT_EQ(Saved(), 3) << "written before the engine's end returned";
  disk.join();
}

}  // namespace
