// Unusual input and re-entrant calls that the engine layer must survive:
// numbers past every integer type, callbacks that tear down what is running,
// content that patches the same component twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/content/asset_files.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/host/prefs.h"
#include "platform/core/tween.h"

namespace {

namespace fs = std::filesystem;

// With only 0 and 1 valid, a number such as 2^32 + 1 would pass for Dark if it were cut to 32 bits
// first.
enum class EdgeShade : int32_t { Light, Dark };

// The component that the content tests fill from JSON. Its starting values are legal, so a refused
// number leaves nothing odd behind from the test's side.
struct EdgeHolder : eng::BehaviourOf<EdgeHolder> {
  int32_t count = 7;
  float speed = 1;
  EdgeShade shade = EdgeShade::Light;
  std::vector<eng::ObjectRef> targets;
  void Describe(eng::FieldVisitor& v) override {
    v("count", count);
    v("speed", speed);
    v("shade", shade);
    v("targets", targets);
  }
};

// Runs a hook of the test's choosing when it is switched off.
struct OnDisableHook : eng::BehaviourOf<OnDisableHook> {
  // Gets the behaviour it runs on as its argument, so a lambda can reach the object without
  // capturing it.
  std::function<void(OnDisableHook&)> hook;
  int disabled = 0;
  void OnDisable() override {
    // Counted before the hook runs, so the call is recorded whatever the hook does to the object.
    ++disabled;
    // An empty hook is allowed, for behaviours that only count. Calling an empty std::function
    // would throw.
    if (hook) hook(*this);
  }
};

void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A scratch content folder per test, with an empty asset list and scene.
class EdgeContent : public ::testing::Test {
 protected:
  // The type has to be registered before a Load that meets its name. The folder is emptied first,
  // in case an earlier process with the same number left files there.
  void SetUp() override {
    engine.Module<eng::BehaviourRegistry>().Register<EdgeHolder>("EdgeHolder");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("twotone-edge-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    WriteAll(dir / "assets.json", "{}");
    WriteAll(dir / "scene.json", R"({"objects": []})");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Template(const std::string& name, const std::string& json) { WriteAll(dir / "templates" / (name + ".json"), json); }
  bool Load() { return loader.Load(dir.string()); }
  std::string Problems() const {
    std::string all;
    for (auto& p : loader.Problems()) all += p.Text() + "\n";
    return all;
  }

  fs::path dir;
  eng::Engine engine;
  // Built from the scene of engine, so it has to be declared after it.
  eng::ContentLoader loader{engine.scene()};
};

TEST_F(EdgeContent, WholeNumbersPastTheFieldsRangeAreReportedNotWrapped) {
  struct Case {
    const char* field;
    const char* value;
  };
  // The low 32 bits of these are -1, -7, 1 and 1, each a believable value for its field. Only a
  // check on the number as written can refuse them.
  for (Case c : {Case{"count", "18446744073709551615"}, Case{"count", "18446744073709551609"},
                 Case{"shade", "4294967297"}, Case{"shade", "-9223372036854775807"}}) {
    eng::ContentLoader fresh(engine.scene());
    // Each round writes over the same Holder.json, so the folder holds one faulty field at a time
    // and exactly one problem is due.
    Template("Holder", std::string(R"({"name": "Holder", "components": [{"type": "EdgeHolder", ")") + c.field +
                           "\": " + c.value + "}]}");
    EXPECT_FALSE(fresh.Load(dir.string())) << c.field << " = " << c.value;
    ASSERT_EQ(fresh.Problems().size(), 1u) << c.field << " = " << c.value;
    EXPECT_EQ(fresh.Problems()[0].pointer, std::string("/components/0/") + c.field);
  }
}

TEST_F(EdgeContent, NumbersPastTheFloatRangeAreReportedNotMadeInfinite) {
  struct Case {
    const char* json;
    const char* pointer;
  };
  // A component field, one number of a vector and a single number for the scale: three ways for a
  // number to reach a float. All are finite as double and too large for a float, whose limit is
  // near 3.4e38.
  for (Case c : {Case{R"({"name": "H", "components": [{"type": "EdgeHolder", "speed": 1e300}]})", "/components/0/speed"},
                 Case{R"({"name": "H", "position": [0, -1e39, 0]})", "/position"},
                 Case{R"({"name": "H", "scale": 1e300})", "/scale"}}) {
    eng::ContentLoader fresh(engine.scene());
    Template("H", c.json);
    EXPECT_FALSE(fresh.Load(dir.string())) << c.json;
    ASSERT_EQ(fresh.Problems().size(), 1u) << c.json;
    EXPECT_EQ(fresh.Problems()[0].pointer, c.pointer);
  }
}

TEST_F(EdgeContent, AnInstancePatchedTwiceKeepsItsReferencesSound) {
  Template("Holder", R"({"name": "Holder", "components": [{"type": "EdgeHolder"}]})");
  // The second patch of the same component grows the list the first one pointed into.
  Template("User", R"({"name": "User", "children": [
      {"name": "A"}, {"name": "B"},
      {"instance": "Holder", "components": [
        {"type": "EdgeHolder", "targets": [{"ref": "A"}]},
        {"type": "EdgeHolder", "targets": [{"ref": "A"}, {"ref": "B"}, {"ref": "A"}, {"ref": "B"}, {"ref": "B"}]}]}]})");
  ASSERT_TRUE(Load()) << Problems();
  eng::SceneObject* user = loader.FindTemplate("User");
  std::vector<EdgeHolder*> holders;
  // Child 2 is the instance, after A and B. Its holders are expected in the order of the patches:
  // first the one that came with Holder, then the added one.
  user->GetChild(2)->GetBehavioursInChildren(holders, true);
  // The second entry of the type is a second component, not a rewrite of the first.
  ASSERT_EQ(holders.size(), 2u);
  ASSERT_EQ(holders[0]->targets.size(), 1u);
  EXPECT_EQ(holders[0]->targets[0].Get(), user->Find("A"));
  ASSERT_EQ(holders[1]->targets.size(), 5u);
  // Checks an early and the last entry of the longer list, so references have to be right along
  // its length and not just at the front.
  EXPECT_EQ(holders[1]->targets[1].Get(), user->Find("B"));
  EXPECT_EQ(holders[1]->targets[4].Get(), user->Find("B"));
}

TEST_F(EdgeContent, TemplatesMayReferToThemselvesButNotContainThemselves) {
  // References (to spawn from, to go to next) may run in a circle...
  Template("Alpha", R"({"name": "Alpha", "components": [{"type": "EdgeHolder", "targets": [{"template": "Beta"}, {"template": "Alpha"}]}]})");
  Template("Beta", R"({"name": "Beta", "components": [{"type": "EdgeHolder", "targets": [{"template": "Alpha"}]}]})");
  ASSERT_TRUE(Load()) << Problems();
  auto* alpha = loader.FindTemplate("Alpha")->GetBehaviour<EdgeHolder>();
  auto* beta = loader.FindTemplate("Beta")->GetBehaviour<EdgeHolder>();
  // Compares with the address of the template itself: a circle of references needs no copies,
  // which is why it can be allowed while a circle of instances cannot.
  EXPECT_EQ(alpha->targets[0].Get(), loader.FindTemplate("Beta"));
  EXPECT_EQ(alpha->targets[1].Get(), loader.FindTemplate("Alpha"));
  EXPECT_EQ(beta->targets[0].Get(), loader.FindTemplate("Alpha"));
}

TEST_F(EdgeContent, ATemplateInstancedInsideItselfThroughAnotherIsOneProblem) {
  Template("Alpha", R"({"name": "Alpha", "children": [{"instance": "Beta"}]})");
  Template("Beta", R"({"name": "Beta", "children": [{"instance": "Alpha"}]})");
  EXPECT_FALSE(Load());
  ASSERT_EQ(loader.Problems().size(), 1u) << Problems();
  // Alpha contains Beta and Beta contains Alpha; the circle is reported once, at the instance in
  // Beta that leads back.
  EXPECT_EQ(loader.Problems()[0].file, "templates/Beta.json");
}

TEST(EdgeScene, AChildLeavingItsParentWhileSwitchedOffDoesNotSkipItsSibling) {
  eng::Engine engine;
  eng::SceneObject* parent = engine.scene().CreateObject("parent");
  eng::SceneObject* leaver = engine.scene().CreateObject("leaver", parent);
  eng::SceneObject* sibling = engine.scene().CreateObject("sibling", parent);
  // Runs while the parent is still going through its children to switch them off, and takes the
  // leaver out of that same list. A plain walk by index would then find the sibling moved to
  // position 0, go on with position 1 and miss it.
  leaver->AddBehaviour<OnDisableHook>()->hook = [](OnDisableHook& h) { h.object().SetParent(nullptr); };
  auto* stayer = sibling->AddBehaviour<OnDisableHook>();
  parent->SetActive(false);
  // Exactly 1: 0 would mean the sibling was skipped, 2 that it was visited twice.
  EXPECT_EQ(stayer->disabled, 1);
  EXPECT_FALSE(sibling->activeInHierarchy());
  // The leaver became a root while the parent was being switched off. Its own switch was never
  // touched, so without that parent it counts as active again.
  EXPECT_TRUE(leaver->activeInHierarchy());
}

TEST(EdgeScript, CoordinatesPastTheFloatRangeAreALineError) {
  std::vector<eng::ScriptedInput::Event> events;
  std::string error;
  EXPECT_FALSE(eng::ScriptedInput::Parse("0 screen 100 100\n0.5 down 1e300 5\n", events, error));
  EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
}

TEST(EdgeScene, AChildTakenOutOfADestroyedParentBeforeTheFrameEndsLivesOnWhole) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* piece = scene.CreateObject("piece");
  eng::SceneObject* person = scene.CreateObject("person", piece);
  eng::SceneObject* crowd = scene.CreateObject("crowd");
  // Destroy marks the piece and what is below it, but the objects are still there until the frame
  // ends. That gap is what allows the move on the next line.
  scene.Destroy(piece);
  person->SetParent(crowd);
  // Moving to a parent that is not being destroyed takes the mark away. If it stayed, the person
  // would be removed at the end of the frame along with the piece.
  EXPECT_FALSE(person->IsDestroying());
  engine.RunFrames(1);
  eng::ObjectRef kept(person);
  // The handle is made after the frame that removed the piece, so it shows that the person is
  // still a live object of the scene.
  ASSERT_TRUE(kept);
  scene.Destroy(person);  // and it can still go later
  engine.RunFrames(1);
  EXPECT_FALSE(kept);
}

TEST(EdgeAssets, ANoteNumberPastEveryIntegerIsRefusedNotWrapped) {
  // The first and last are 60 once cut to 32 bits, a perfectly good note, so only a check before
  // the cut refuses them. The middle one would become -1.
  for (const char* notes : {"[4294967356]", "[18446744073709551615]", "[-4294967236]"}) {
    std::string error;
    EXPECT_EQ(eng::SynthesizeClip("c", nlohmann::json::parse(std::string(R"({"notes": )") + notes + "}"), error),
              nullptr)
        << notes;
    EXPECT_EQ(error, "notes: whole numbers from 0 to 127") << notes;
  }
}

TEST(EdgePrefs, AStoredNumberPastEveryIntegerIsSetAsideNotWrapped) {
  // Prefs and the log keep their state outside this test, so both are put back at the end: the
  // echo is off only while the bad file is being opened and read.
  eng::Log::SetEcho(false);
  fs::path dir = fs::temp_directory_path() / ("twotone-edge-prefs-" + std::to_string(getpid()));
  fs::remove_all(dir);
  WriteAll(dir / "prefs.json", R"({"Level": 18446744073709551615})");
  eng::Prefs::Open((dir / "prefs.json").string());
  // Cut to an int, the stored number would read as -1. The result has to be the fallback 3, as if
  // nothing had been stored.
  EXPECT_EQ(eng::Prefs::GetInt("Level", 3), 3);
  // Lets go of the file before its folder is removed, and leaves later tests with preferences that
  // do not touch the disk.
  eng::Prefs::OpenInMemory();
  eng::Log::SetEcho(true);
  fs::remove_all(dir);
}

TEST(EdgeTweens, ACompletionThatKillsEveryTweenEndsTheTickCleanly) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("o");
  int laterRan = 0;
  // The move is over after 0.01 s, less than a frame at 60 per second, so KillAll runs in the
  // middle of a tick. The four tweens started after it are still in the list that the tick is
  // going through.
  eng::Tweens::MoveX(o, 1, 0.01f).OnComplete([] { eng::Tweens::KillAll(); });
  for (int i = 0; i < 4; ++i) eng::Tweens::To(o, 1, [&](float) { ++laterRan; });
  engine.RunFrames(3);
  // Zero covers both sides: the killed tweens are gone, and the finished one that ran the callback
  // has not been put back.
  EXPECT_EQ(eng::Tweens::ActiveCount(), 0u);
}

TEST(EdgeTweens, AnAnimationStepThatStartsAnotherKeepsItsOwnState) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("o");
  std::vector<float> seen;
  // A small step, kept inside the list's own storage.
  eng::Tweens::To(o, 1, [o, &seen](float k) {
    // 2000 new entries force the list to move its storage while this step is still running. The
    // step's captures must survive that, since the next line uses both of them.
    for (int i = 0; i < 2000; ++i) eng::Tweens::To(o, 1, [](float) {});  // grows the list under this step
    seen.push_back(k + o->position().x);
  });
  engine.RunFrames(2);
  // One entry per frame, as the added tweens have empty steps and the outer one lasts 1 s, far
  // longer than two frames.
  ASSERT_EQ(seen.size(), 2u);
  // The object does not move, so the sum can only grow through k, the progress of the tween. A
  // lost or restarted state would break the order.
  EXPECT_GT(seen[1], seen[0]);
}

}  // namespace
