/*
 * Checks a trigger relay that runs one list of calls when an object with its tag enters and
 * another when it leaves, each list once in the relay's lifetime. The first fixture adds counting
 * listeners in code and sends contacts through physics or straight to the handlers. The second
 * writes a small scene to a temporary folder and loads it, so that the lists hold calls named in
 * content. Loading has to be followed by adding the objects to the scene before the relay can be
 * looked up.
 */
#include "game/rider/collider_event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/content_types.h"
#include "game/rider/torus.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace {

struct Relay : ::testing::Test {
  Relay() {
    eng::SceneObject* o = scene.CreateObject("Relay");
    o->AddBehaviour<eng::BoxCollider>()->isTrigger = true;
    relay = o->AddBehaviour<ColliderEvent>();
    relay->enterDo.AddListener([this] { ++entries; });
    relay->exitDo.AddListener([this] { ++exits; });
  }

  // Parks the shape ten units from the relay at the origin, so it touches nothing until a test
  // moves it or hands it to a handler.
  eng::BoxCollider* Shape(const char* tag) {
    eng::SceneObject* o = scene.CreateObject(tag);
    o->SetTag(tag);
    o->SetPosition({0, 0, -10});
    return o->AddBehaviour<eng::BoxCollider>();
  }

  eng::Engine engine;
  // Bound to the engine declared just above it; the order matters because members are initialised
  // in the order of their declaration.
  eng::Scene& scene = engine.scene();
  ColliderEvent* relay;
  int entries = 0;
  int exits = 0;
};

TEST_F(Relay, ThePlayerPassingThroughRunsEachListOnceForTheRelaysLifetime) {
  eng::BoxCollider* rider = Shape("Player");
  // The relay has only a collider, so the rider brings the body that the trigger contact needs.
  rider->object().AddBehaviour<eng::Rigidbody>()->isKinematic = true;
  // The second pass repeats the same way in and out, and the counts must stay at 1 because both
  // lists are used up.
  for (int pass = 0; pass < 2; ++pass) {
    rider->object().SetPosition({0, 0, 0});
    engine.RunFrames(2);
    rider->object().SetPosition({0, 0, 10});
    engine.RunFrames(2);
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(Relay, OnlyObjectsWithItsTagCountAndAnyOfThemUsesTheListUp) {
  eng::BoxCollider* player = Shape("Player");
  eng::BoxCollider* otherPlayer = Shape("Player");
  eng::BoxCollider* person = Shape("People");
  // The two numbers are running totals expected after the step, not changes made by it.
  struct Step {
    eng::BoxCollider* who;
    bool enter;
    int entries;
    int exits;
  };
  const Step steps[] = {
      {person, true, 0, 0}, {person, false, 0, 0},     {player, true, 1, 0},
      {otherPlayer, true, 1, 0}, {otherPlayer, false, 1, 1}, {player, false, 1, 1},
  };
  // The lists belong to the relay, not to the visitor: the second player's entry adds nothing
  // after the first one's, and its exit uses up the exit list before the first player leaves.
  for (const Step& s : steps) {
    if (s.enter) relay->OnTriggerEnter(*s.who);
    else relay->OnTriggerExit(*s.who);
    EXPECT_EQ(entries, s.entries);
    EXPECT_EQ(exits, s.exits);
  }
}

TEST_F(Relay, SetCompTagChangesWhichObjectsCount) {
  // The new tag replaces the default, Player, so the player no longer counts once it is set.
  relay->SetCompTag("People");
  relay->OnTriggerEnter(*Shape("Player"));
  EXPECT_EQ(entries, 0);
  relay->OnTriggerEnter(*Shape("People"));
  EXPECT_EQ(entries, 1);
}

// ---- Calls written in content ------------------------------------------------------------

namespace fs = std::filesystem;

// A road piece written as content: a relay whose lists turn the ring on the
// same piece red as the rider comes in and blue as it leaves.
class AuthoredRelay : public ::testing::Test {
 protected:
  AuthoredRelay() {
    eng::Log::SetEcho(false);
    // The game's component types have to be registered before loading, since the scene text refers
    // to them by name.
    RegisterGameContent(engine);
    // The random suffix keeps test runs at the same time from writing into each other's folder.
    dir = fs::temp_directory_path() / ("twotone-relay-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    Write("assets.json", R"({"materials": {"ringblue": {"color": [0, 0, 1, 1]}, "ringred": {"color": [1, 0, 0, 1]}}})");
  }
  ~AuthoredRelay() override {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // The name of the entry call is spliced into the text so that a test can also write one that
  // does not exist. The argument is not a position in the materials list: 0 on entry shows
  // ringred, the second material, and 1 on exit shows ringblue, the first.
  void WritePiece(const std::string& enterCall) {
    Write("scene.json", R"({"objects": [{"name": "Piece", "children": [
      {"name": "Ring", "components": [{"type": "MeshRenderer"},
        {"type": "Torus", "materials": ["ringblue", "ringred"], "curColorState": "Blue"}]},
      {"name": "Relay", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "ColliderEvent",
         "enterDo": [{"target": {"ref": "Piece/Ring"}, "call": ")" + enterCall + R"(", "argument": 0}],
         "exitDo": [{"target": {"ref": "Piece/Ring"}, "call": "Torus.SetColor", "argument": 1}]}]}]}]})");
  }
  eng::BoxCollider* Player() {
    eng::SceneObject* o = engine.scene().CreateObject("Rider");
    o->SetTag("Player");
    return o->AddBehaviour<eng::BoxCollider>();
  }

  eng::Engine engine;
  fs::path dir;
};

TEST_F(AuthoredRelay, RunsTheCallsContentBindsToEachListOnce) {
  WritePiece("Torus.SetColor");
  eng::ContentLoader loader(engine.scene());
  // The message is evaluated only when the load fails, so indexing the first problem does no harm
  // after a successful load.
  ASSERT_TRUE(loader.Load(dir.string())) << loader.Problems()[0].Text();
  loader.AddSceneObjects();
  auto* relay = engine.scene().FindObjectOfType<ColliderEvent>();
  auto* ring = engine.scene().FindObjectOfType<eng::MeshRenderer>();
  ASSERT_TRUE(relay && ring);
  // Torus puts its colour in the second material slot. The name is read afresh on each call, and
  // at() throws if that slot does not exist.
  auto look = [&] { return ring->sharedMaterials.at(1)->name; };
  ASSERT_EQ(look(), "ringblue");

  int listened = 0;
  relay->enterDo.AddListener([&] { ++listened; });
  eng::BoxCollider* rider = Player();
  relay->OnTriggerEnter(*rider);
  EXPECT_EQ(look(), "ringred");
  EXPECT_EQ(listened, 1) << "run-time listeners still run beside the authored calls";
  relay->OnTriggerExit(*rider);
  EXPECT_EQ(look(), "ringblue");
  // The exit left the ring blue, so a second run of the entry list would show up here as red.
  relay->OnTriggerEnter(*rider);
  EXPECT_EQ(look(), "ringblue") << "the entry list has run for good";
}

TEST_F(AuthoredRelay, ACallWhoseTargetHasGoneIsSkipped) {
  WritePiece("Torus.SetColor");
  eng::ContentLoader loader(engine.scene());
  ASSERT_TRUE(loader.Load(dir.string()));
  loader.AddSceneObjects();
  auto* relay = engine.scene().FindObjectOfType<ColliderEvent>();
  // Removes the whole ring object that both authored calls point at, then runs a frame so that it
  // is gone before the relay fires.
  engine.scene().Destroy(&engine.scene().FindObjectOfType<Torus>()->object());
  engine.RunFrames(1);
  int listened = 0;
  relay->enterDo.AddListener([&] { ++listened; });
  relay->OnTriggerEnter(*Player());
  // The listener shows that the list was carried on past the missing target rather than abandoned.
  EXPECT_EQ(listened, 1);
}

TEST_F(AuthoredRelay, ACallOfNoKnownOperationIsAContentProblem) {
  WritePiece("Torus.Paint");
  eng::ContentLoader loader(engine.scene());
  EXPECT_FALSE(loader.Load(dir.string()));
  // Exactly one problem is expected: the valid call in the exit list must not be reported along
  // with the bad one.
  ASSERT_EQ(loader.Problems().size(), 1u);
  std::string text = loader.Problems()[0].Text();
  // The text has to name the list at fault and offer the known operations. Only the beginning of
  // that offer is compared, so operations listed later may change without breaking the test.
  EXPECT_NE(text.find("/enterDo: calls among RotateSkids.Jump"), std::string::npos) << text;
}

}  // namespace
