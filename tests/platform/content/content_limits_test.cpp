// Content the loader must survive: nesting past what its walk can take,
// folders it cannot read, lists and instances that would ask for gigabytes.
// Each is one content problem with its place, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

namespace fs = std::filesystem;

// Writes JSON folders that strain the loader, runs it on them and compares the problem texts with
// the expected place and limit. The fixture holds one scratch folder, one engine and one loader; a
// test writes its files, calls Load and then reads the problems as text. Tests that sit exactly on
// a limit load first, then grow the content by one and load it again with a second loader.
// LimitHolder supplies a reference field, so that nesting can also happen inside a component.
struct LimitHolder : eng::BehaviourOf<LimitHolder> {
  eng::ObjectRef target;
  void Describe(eng::FieldVisitor& v) override { v("target", target); }
};

class ContentLimits : public ::testing::Test {
 protected:
  // The random number keeps test processes that run side by side out of each other's folders. The
  // body runs after the engine and loader members exist, so the type is registered before a test
  // can load.
  ContentLimits() : dir(fs::temp_directory_path() / ("twotone-limits-" + std::to_string(std::random_device{}()))) {
    engine.Module<eng::BehaviourRegistry>().Register<LimitHolder>("LimitHolder");
    Write("assets.json", "{}");
    Write("scene.json", R"({"objects": []})");
  }
  ~ContentLimits() override {
    std::error_code ec;
    // One test takes the permissions of this folder away, and a folder that cannot be listed
    // cannot be emptied. The error code also absorbs the case of no templates folder, where a
    // throw from a destructor would end the process.
    fs::permissions(dir / "templates", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) {
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    // Writing the same path again replaces the old text.
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  bool Load() { return loader.Load(dir.string()); }
  std::vector<std::string> Problems() const {
    std::vector<std::string> all;
    for (auto& p : loader.Problems()) all.push_back(p.Text());
    return all;
  }
  std::string All() const {
    std::string s;
    for (auto& p : Problems()) s += p + "\n";
    return s;
  }
  // The size test must come first: with a shorter s the subtraction would wrap round and compare
  // would throw.
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  fs::path dir;
  eng::Engine engine;
  // Declared after the engine because it is built from the engine's scene, and so destroyed before
  // it.
  eng::ContentLoader loader{engine.scene()};
};

// Nested(2, "[", "x", "]") gives "[[x]]". When the opening text starts an object and the inner
// text is "{}", the result is depth + 1 objects deep.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST_F(ContentLimits, ChildrenTenThousandDeepAreOneProblem) {
  // A level here opens an object and a list, so the text is about 20000 deep in JSON terms against
  // a limit of 64.
  Write("templates/Deep.json", Nested(10000, R"({"name": "n", "children": [)", "{}", "]}"));
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test. The long rest of the pointer is left open.
  EXPECT_EQ(problems[0].rfind("templates/Deep.json: /children/0/children/0/", 0), 0u) << problems[0];
  EXPECT_TRUE(EndsWith(problems[0], ": lists and objects nested at most 64 deep (this one is deeper)")) << problems[0];
}

TEST_F(ContentLimits, AReferenceTenThousandDeepIsOneProblem) {
  Write("templates/Deep.json", R"({"name": "Deep", "components": [{"type": "LimitHolder", "target": )" +
                                   Nested(10000, R"({"ref": )", R"("x")", "}") + "}]}");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0].rfind("templates/Deep.json: /components/0/target/ref/ref/", 0), 0u) << problems[0];
}

TEST_F(ContentLimits, InstancesOfInstancesStopAtTheTemplateLimit) {
  // T100 holds T101 and so on up to T139, which holds T140; the empty T140 closes the chain, so no
  // name is missing.
  for (int i = 0; i < 40; ++i)
    Write("templates/T" + std::to_string(100 + i) + ".json",
          R"({"children": [{"instance": "T)" + std::to_string(101 + i) + R"("}]})");
  Write("templates/T140.json", "{}");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_FALSE(problems.empty());
  // T100 to T115 are 16 templates, so the instance of T116 inside T115 is the first one too many.
  EXPECT_EQ(problems[0],
            "templates/T115.json: /children/0/instance: instances of templates nested at most 16 deep (T100 -> ... -> "
            "T115 -> T116)");
}

TEST_F(ContentLimits, AnInstanceThatWouldNestTooDeepIsRefused) {
  // Tall is 20 wrappers and the inner object, 21 deep. In User the instance sits below 20 objects,
  // so 20 + 21 = 41. Either file alone has about 41 JSON levels, under the 64 limit, so the object
  // limit is what stops it.
  Write("templates/Tall.json", Nested(20, R"({"children": [)", "{}", "]}"));
  Write("templates/User.json", Nested(20, R"({"children": [)", R"({"instance": "Tall"})", "]}"));
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_TRUE(EndsWith(problems[0],
                       "/instance: objects nested at most 32 deep (with the objects of \"Tall\" this instance reaches "
                       "41)"))
      << problems[0];
}

// The limits are the largest content that loads: at the limit it loads,
// one past it is refused.
TEST_F(ContentLimits, ContentExactlyAtTheNestingLimitLoads) {
  // In JSON terms this is 31 * 2 + 1 = 63 levels, still within the 64 that the nesting check
  // allows.
  Write("templates/Deep.json", Nested(31, R"({"children": [)", "{}", "]}"));  // 32 objects deep
  // An instance at the 17th level of a template 16 deep reaches the 32nd.
  Write("templates/Tall.json", Nested(15, R"({"children": [)", "{}", "]}"));
  Write("templates/User.json", Nested(16, R"({"children": [)", R"({"instance": "Tall"})", "]}"));
  EXPECT_TRUE(Load()) << All();
  // One more wrapper: 17 objects above the instance and the 16 of Tall make 33.
  Write("templates/User.json", Nested(17, R"({"children": [)", R"({"instance": "Tall"})", "]}"));
  // A new loader, so the problems counted below come from this second load alone.
  eng::ContentLoader again{engine.scene()};
  EXPECT_FALSE(again.Load(dir.string()));
  ASSERT_EQ(again.Problems().size(), 1u);
  EXPECT_TRUE(EndsWith(again.Problems()[0].Text(), "this instance reaches 33)")) << again.Problems()[0].Text();
}

TEST_F(ContentLimits, ExactlyTheObjectLimitLoadsAndOneMoreDoesNot) {
  auto wide = [](size_t children) {
    std::string s = R"({"children": [)";
    for (size_t i = 0; i < children; ++i) s += i ? ",{}" : "{}";
    return s + "]}";
  };
  // The eng:: is needed, since the plain name ContentLimits means the test fixture here. The scene
  // is empty, so these objects are the whole count.
  Write("templates/Wide.json", wide(eng::ContentLimits::MAX_OBJECTS - 1));  // with its root: the limit
  EXPECT_TRUE(Load()) << All();
  Write("templates/Wide.json", wide(eng::ContentLimits::MAX_OBJECTS));
  eng::ContentLoader again{engine.scene()};
  EXPECT_FALSE(again.Load(dir.string()));
  ASSERT_EQ(again.Problems().size(), 1u);
  EXPECT_TRUE(EndsWith(again.Problems()[0].Text(), "(here they run out)")) << again.Problems()[0].Text();
}

// Ten instances of ten instances of ... six deep: a million objects from a
// few hundred bytes.
TEST_F(ContentLimits, InstancesThatMultiplyPastTheObjectLimitStop) {
  // Counting upwards from M6, the templates hold 1, 11, 111, 1111, 11111 and 111111 objects, so M1
  // alone is already past 100000 before M0 multiplies it by ten again.
  for (int level = 0; level < 6; ++level) {
    std::string children;
    for (int i = 0; i < 10; ++i) children += std::string(i ? "," : "") + R"({"instance": "M)" + std::to_string(level + 1) + "\"}";
    Write("templates/M" + std::to_string(level) + ".json", R"({"children": [)" + children + "]}");
  }
  Write("templates/M6.json", R"({"components": [{"type": "BoxCollider"}]})");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_TRUE(EndsWith(problems[0], ": at most 100000 objects and 200000 components in the whole folder (here they run out)"))
      << problems[0];
  // The refused load must also have stopped building in time: at most one object past the limit
  // may be alive.
  EXPECT_LE(engine.scene().LiveObjectCount() + 0, eng::ContentLimits::MAX_OBJECTS + 1);
}

TEST_F(ContentLimits, AFileLargerThanTheLimitIsNotRead) {
  // 5 MiB of one letter in otherwise valid JSON, so size is the sole ground for refusal.
  Write("templates/Big.json", R"({"name": ")" + std::string(5u << 20, 'x') + "\"}");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0].rfind("templates/Big.json: expected a file of at most 4 MiB (this one has ", 0), 0u)
      << problems[0];
}

TEST_F(ContentLimits, AClipOfNotesThatWouldLastForeverIsRefusedBeforeItIsMade) {
  std::string notes;
  // 10000 notes of 5 s make the 50000 s named in the message.
  for (int i = 0; i < 10000; ++i) notes += std::string(i ? "," : "") + "60";
  Write("assets.json", R"({"clips": {"long": {"notes": [)" + notes + R"(], "noteLength": 5}}})");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0], "assets.json: /clips/long: notes: at most 60 s of sound in one clip (this one lasts 50000 s)");
}

TEST_F(ContentLimits, ClipsTogetherStopAtTheTotalLimit) {
  std::string notes;
  // 240 notes of 0.25 s are 60 s, exactly what one clip may last, so the limit for a single clip
  // stays quiet. Clips a to e fill the 300 s total and f is the first past it.
  for (int i = 0; i < 240; ++i) notes += std::string(i ? "," : "") + "60";
  std::string clips;
  // Looping over a std::string leaves out the closing zero byte, which a bare literal would add as
  // a seventh name.
  for (char name : std::string("abcdef"))
    clips += std::string(clips.empty() ? "" : ",") + "\"" + name + R"(": {"notes": [)" + notes + R"(], "noteLength": 0.25})";
  Write("assets.json", R"({"clips": {)" + clips + "}}");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0], "assets.json: /clips/f: at most 300 s of sound in all clips together (this one goes past it)");
  // Reaching 300 s exactly is allowed, and the failed load still keeps the clips made before the
  // limit.
  EXPECT_NE(loader.Assets().Find("e"), nullptr);
}

TEST_F(ContentLimits, AFolderThatCannotBeReadIsNamed) {
  Write("templates/A.json", "{}");
  fs::permissions(dir / "templates", fs::perms::none);
  // A user such as root can read the folder despite its permissions, and then there would be no
  // problem to find. The fixture's destructor restores the permissions after a skip too.
  if (access((dir / "templates").c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads every folder";
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0], "templates: expected a readable folder (Permission denied)");
}

TEST_F(ContentLimits, OneTemplateNameForTwoFilesIsNamed) {
  // Both folders feed one set of template names, taken from the file names, so the same name in
  // each is a clash.
  Write("templates/Stage.json", "{}");
  Write("levels/Stage.json", "{}");
  EXPECT_FALSE(Load());
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u) << All();
  EXPECT_EQ(problems[0], "levels/Stage.json: expected a template name used by one file (templates/Stage.json has it too)");
}

TEST_F(ContentLimits, ThousandsOfPatchesOnOneInstanceAllLand) {
  Write("templates/Holder.json", R"({"components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})");
  std::string patches;
  for (int i = 0; i < 10000; ++i) patches += std::string(i ? "," : "") + R"({"type": "BoxCollider", "size": [2, 2, 2]})";
  Write("templates/User.json", R"({"children": [{"instance": "Holder", "components": [)" + patches + "]}]}");
  ASSERT_TRUE(Load()) << All();
  const eng::SceneObject* holder = loader.FindTemplate("User")->GetChild(0);
  ASSERT_EQ(holder->behaviours().size(), 10000u);  // the first patch is the template's own collider
  // The cast is unchecked and holds because the files name no other component type. A size of 2 on
  // the first one shows that the template's 1 was patched.
  for (auto& b : holder->behaviours()) ASSERT_EQ(static_cast<const eng::BoxCollider&>(*b).size.x, 2.f);
}

}  // namespace
