// The content loader on unusual input: numbers past every integer type,
// instances patched twice, templates that name themselves; and sound clips
// whose notes are out of range.
#include "platform/content/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/content/asset_files.h"
#include "platform/core/engine.h"

namespace {

namespace fs = std::filesystem;

// Feeds the loader templates with awkward values and checks which problems it reports, or where
// the references end up. NumbersHolder offers an integer, a float, an enum and a list of
// references, which the loader reaches by name through Describe. A test writes templates into its
// own scratch folder, loads them and looks at the loader's problems or at the finished templates.
// Tests that go through several inputs rewrite the files and take a new loader for each input. The
// last test calls the clip maker directly, without folder or engine.
enum class Shade : int32_t { Light, Dark };

struct NumbersHolder : eng::BehaviourOf<NumbersHolder> {
  int32_t count = 7;
  // The default passes the "above 0" check used further down, so a component that leaves speed out
  // is not a fault.
  float speed = 1;
  Shade shade = Shade::Light;
  std::vector<eng::ObjectRef> targets;
  // These names are the keys used in the JSON and also the last part of the pointer in a problem,
  // such as /components/0/count.
  void Describe(eng::FieldVisitor& v) override {
    v("count", count);
    v("speed", speed);
    v("shade", shade);
    v("targets", targets);
  }
};

void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A scratch content folder per test, with an empty asset list and scene.
class ContentLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Module<eng::BehaviourRegistry>().Register<NumbersHolder>("NumbersHolder");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name together keep parallel runs and tests of one run apart.
    dir = fs::temp_directory_path() / ("twotone-loader-" + std::to_string(getpid()) + "-" + info->name());
    // Clears what an earlier run with the same process id may have left if it ended before
    // TearDown.
    fs::remove_all(dir);
    WriteAll(dir / "assets.json", "{}");
    WriteAll(dir / "scene.json", R"({"objects": []})");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The file name is what instances and FindTemplate go by; several templates below have no "name"
  // key and are still found.
  void Template(const std::string& name, const std::string& json) { WriteAll(dir / "templates" / (name + ".json"), json); }
  bool Load() { return loader.Load(dir.string()); }
  std::string Problems() const {
    std::string all;
    for (auto& p : loader.Problems()) all += p.Text() + "\n";
    return all;
  }

  fs::path dir;
  eng::Engine engine;
  // Must stay below the engine, whose scene it is built from.
  eng::ContentLoader loader{engine.scene()};
};

TEST_F(ContentLoaderTest, WholeNumbersPastTheFieldsRangeAreReportedNotWrapped) {
  struct Case {
    const char* field;
    const char* value;
  };
  // Cut to 32 bits, these values would look harmless: 2^64 - 1 becomes -1, 2^64 - 7 becomes -7,
  // and both shade values become 1, which is Dark. A wrapped number could therefore not be noticed
  // after the load.
  for (Case c : {Case{"count", "18446744073709551615"}, Case{"count", "18446744073709551609"},
                 Case{"shade", "4294967297"}, Case{"shade", "-9223372036854775807"}}) {
    eng::ContentLoader fresh(engine.scene());
    Template("Holder", std::string(R"({"name": "Holder", "components": [{"type": "NumbersHolder", ")") + c.field +
                           "\": " + c.value + "}]}");
    EXPECT_FALSE(fresh.Load(dir.string())) << c.field << " = " << c.value;
    // Stops the test when the count is wrong, since the next line reads element 0.
    ASSERT_EQ(fresh.Problems().size(), 1u) << c.field << " = " << c.value;
    EXPECT_EQ(fresh.Problems()[0].pointer, std::string("/components/0/") + c.field);
  }
}

TEST_F(ContentLoaderTest, NumbersPastTheFloatRangeAreReportedNotMadeInfinite) {
  struct Case {
    const char* json;
    const char* pointer;
  };
  // These numbers fit a double but not a float, which ends near 3.4e38, so narrowing them would
  // give infinity. For a position the pointer names the whole vector, not the element at fault.
  for (Case c : {Case{R"({"name": "H", "components": [{"type": "NumbersHolder", "speed": 1e300}]})", "/components/0/speed"},
                 Case{R"({"name": "H", "position": [0, -1e39, 0]})", "/position"},
                 Case{R"({"name": "H", "scale": 1e300})", "/scale"}}) {
    eng::ContentLoader fresh(engine.scene());
    Template("H", c.json);
    EXPECT_FALSE(fresh.Load(dir.string())) << c.json;
    ASSERT_EQ(fresh.Problems().size(), 1u) << c.json;
    EXPECT_EQ(fresh.Problems()[0].pointer, c.pointer);
  }
}

TEST_F(ContentLoaderTest, AnInstancePatchedTwiceKeepsItsReferencesSound) {
  Template("Holder", R"({"name": "Holder", "components": [{"type": "NumbersHolder"}]})");
  // The second patch of the same component grows the list the first one pointed into.
  Template("User", R"({"name": "User", "children": [
      {"name": "A"}, {"name": "B"},
      {"instance": "Holder", "components": [
        {"type": "NumbersHolder", "targets": [{"ref": "A"}]},
        {"type": "NumbersHolder", "targets": [{"ref": "A"}, {"ref": "B"}, {"ref": "A"}, {"ref": "B"}, {"ref": "B"}]}]}]})");
  ASSERT_TRUE(Load()) << Problems();
  // The patches are written in User, so their references name User's own children A and B.
  eng::SceneObject* user = loader.FindTemplate("User");
  std::vector<NumbersHolder*> holders;
  // Child 2 is the instance, after A and B.
  user->GetChild(2)->GetBehavioursInChildren(holders, true);
  // The second entry of the type is a second component, not a rewrite of the first.
  ASSERT_EQ(holders.size(), 2u);
  // The lists differ in length, one against five, so a mix-up of the two components would show
  // here.
  ASSERT_EQ(holders[0]->targets.size(), 1u);
  EXPECT_EQ(holders[0]->targets[0].Get(), user->Find("A"));
  ASSERT_EQ(holders[1]->targets.size(), 5u);
  EXPECT_EQ(holders[1]->targets[1].Get(), user->Find("B"));
  EXPECT_EQ(holders[1]->targets[4].Get(), user->Find("B"));
}

TEST_F(ContentLoaderTest, TemplatesMayReferToThemselvesButNotContainThemselves) {
  // References (to spawn from, to go to next) may run in a circle...
  Template("Alpha", R"({"name": "Alpha", "components": [{"type": "NumbersHolder", "targets": [{"template": "Beta"}, {"template": "Alpha"}]}]})");
  Template("Beta", R"({"name": "Beta", "components": [{"type": "NumbersHolder", "targets": [{"template": "Alpha"}]}]})");
  ASSERT_TRUE(Load()) << Problems();
  auto* alpha = loader.FindTemplate("Alpha")->GetBehaviour<NumbersHolder>();
  auto* beta = loader.FindTemplate("Beta")->GetBehaviour<NumbersHolder>();
  // Comparing addresses shows that a reference leads to the template itself, not to a copy, also
  // when two templates name each other.
  EXPECT_EQ(alpha->targets[0].Get(), loader.FindTemplate("Beta"));
  EXPECT_EQ(alpha->targets[1].Get(), loader.FindTemplate("Alpha"));
  EXPECT_EQ(beta->targets[0].Get(), loader.FindTemplate("Alpha"));
}

TEST_F(ContentLoaderTest, ATemplateInstancedInsideItselfThroughAnotherIsOneProblem) {
  // Going in through Alpha, the circle closes at Beta's instance of Alpha, so Beta.json is the
  // file named. Entering the same circle from Beta must not add a second problem.
  Template("Alpha", R"({"name": "Alpha", "children": [{"instance": "Beta"}]})");
  Template("Beta", R"({"name": "Beta", "children": [{"instance": "Alpha"}]})");
  EXPECT_FALSE(Load());
  ASSERT_EQ(loader.Problems().size(), 1u) << Problems();
  EXPECT_EQ(loader.Problems()[0].file, "templates/Beta.json");
}

// One fault, one message: what follows from a fault already named is not
// named again in other words.
TEST_F(ContentLoaderTest, AFaultIsNamedOnceNotAgainWhereItsConsequencesShow) {
  // An empty result means the component is fine; other text says what was expected. The field set
  // here becomes the end of the pointer, giving "/components/0/speed: a speed above 0".
  engine.Module<eng::BehaviourRegistry>().AddCheck<NumbersHolder>([](const NumbersHolder& h, std::string& field) {
    field = "speed";
    return h.speed > 0 ? std::string() : std::string("a speed above 0");
  });
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> templates;
    const char* problem;
  };
  // In the first case the patch sets just count, so User's copy still has the speed of -1 from
  // Holder and would fail the same check again. In the second, Wheel is dropped because its
  // template is missing, which leaves the reference to it with no target.
  const Case cases[] = {
      {"a patch of a component whose template is already faulty",
       {{"Holder", R"({"components": [{"type": "NumbersHolder", "speed": -1}]})"},
        {"User", R"({"children": [{"instance": "Holder", "components": [{"type": "NumbersHolder", "count": 3}]}]})"}},
       "templates/Holder.json: /components/0/speed: a speed above 0"},
      {"a reference into a child that was left out",
       {{"Cart", R"({"children": [{"name": "Wheel", "instance": "Missing"}],
                    "components": [{"type": "NumbersHolder", "targets": [{"ref": "Wheel"}]}]})"}},
       "templates/Cart.json: /children/0/instance: the name of a template in templates/ or levels/ (\"Missing\" is "
       "not one)"},
  };
  for (const Case& c : cases) {
    // Without this, Holder and User of the first case would be loaded along with Cart and add
    // their own problem.
    fs::remove_all(dir / "templates");
    for (auto& [name, json] : c.templates) Template(name, json);
    eng::ContentLoader fresh(engine.scene());
    EXPECT_FALSE(fresh.Load(dir.string())) << c.what;
    std::string all;
    for (auto& p : fresh.Problems()) all += p.Text() + "\n";
    ASSERT_EQ(fresh.Problems().size(), 1u) << c.what << ":\n" << all;
    EXPECT_EQ(fresh.Problems()[0].Text(), c.problem) << c.what;
  }
}

TEST(AssetFiles, ANoteNumberPastEveryIntegerIsRefusedNotWrapped) {
  // The first and last are 2^32 + 60 and -2^32 + 60, which cut to 32 bits give 60, a valid note.
  // The middle one would become -1.
  for (const char* notes : {"[4294967356]", "[18446744073709551615]", "[-4294967236]"}) {
    // Made anew for each input, so the text compared below cannot be left over from the one
    // before.
    std::string error;
    EXPECT_EQ(eng::SynthesizeClip("c", nlohmann::json::parse(std::string(R"({"notes": )") + notes + "}"), error),
              nullptr)
        << notes;
    EXPECT_EQ(error, "notes: whole numbers from 0 to 127") << notes;
  }
}

}  // namespace
