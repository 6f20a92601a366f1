/*
 * Checks how a GameBgManager tops up its list of scenery templates, lends one clone per entry in
 * turn, and hides clones again. A test authors templates and a manager, then calls GetGameScence
 * and Hide and looks at the objects that come back. Adding the manager to the scene is what runs
 * its creation, so its fields must be filled before that.
 */
#include "game/track/game_bg_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

class SceneryLending : public ::testing::Test {
 protected:
  // Template i stands at (0, -1, i), so a clone lent without a position can be traced to its entry
  // by its z.
  std::vector<eng::ObjectRef> Templates(int n) {
    std::vector<eng::ObjectRef> out;
    for (int i = 0; i < n; ++i) {
      eng::SceneObject* t = scene.CreateTemplate("Bg" + std::to_string(i));
      t->SetPosition({0, -1, static_cast<float>(i)});
      out.push_back(t);
    }
    return out;
  }

  GameBgManager* Make(std::vector<eng::ObjectRef> perfabs, int liveCount = 2) {
    eng::SceneObject* holder = scene.CreateTemplate("Scenery");
    auto* bg = holder->AddBehaviour<GameBgManager>();
    bg->perfabs = std::move(perfabs);
    bg->liveCount = liveCount;
    scene.AddToScene(holder);
    return bg;
  }

  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

TEST_F(SceneryLending, CreationTopsTheListUpWithRepeatsOfItsOwnEntries) {
  struct Case {
    int templates;
    int liveCount;
    size_t expected;
  };
  // The expected size is the larger of the template count and liveCount + 1: one template with
  // liveCount 4 grows to 5, while five with liveCount 2 stay at 5.
  const Case cases[] = {{1, 2, 3}, {2, 2, 3}, {3, 2, 3}, {5, 2, 5}, {1, 0, 1}, {1, 4, 5}};
  for (const Case& c : cases) {
    std::vector<eng::ObjectRef> originals = Templates(c.templates);
    GameBgManager* bg = Make(originals, c.liveCount);
    ASSERT_EQ(bg->perfabs.size(), c.expected) << c.templates << " templates, liveCount " << c.liveCount;
    for (size_t i = 0; i < bg->perfabs.size(); ++i) {
      if (i < originals.size()) EXPECT_EQ(bg->perfabs[i], originals[i]) << "entries are never removed or moved";
      else EXPECT_NE(std::find(originals.begin(), originals.end(), bg->perfabs[i]), originals.end());
    }
  }
}

TEST_F(SceneryLending, LendsEntriesRoundFromTheSecondAndReusesEachEntrysObject) {
  GameBgManager* bg = Make(Templates(3));
  // Lending starts at index 1 and wraps, so three entries give 1, 2, 0, and the second round must
  // return the same objects.
  const char* expected[] = {"Bg1", "Bg2", "Bg0", "Bg1", "Bg2", "Bg0"};
  std::vector<eng::SceneObject*> lent;
  for (int i = 0; i < 6; ++i) {
    eng::Vec3 at{0, 0, 130.f * static_cast<float>(i)};
    eng::SceneObject* o = bg->GetGameScence(at);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), expected[i]) << "lending " << i;
    EXPECT_EQ(o->position(), at);
    EXPECT_EQ(o->parent(), nullptr);
    lent.push_back(o);
  }
  EXPECT_EQ(lent[3], lent[0]) << "the fourth lending moves the first object";
  EXPECT_NE(lent[1], lent[0]);
  EXPECT_EQ(bg->perfabDict.size(), 3u);
}

TEST_F(SceneryLending, WithoutAPositionTheCloneKeepsItsTemplatesPlace) {
  GameBgManager* bg = Make(Templates(3));
  eng::SceneObject* o = bg->GetGameScence();
  EXPECT_EQ(o->position(), eng::Vec3(0, -1, 1));
}

TEST_F(SceneryLending, HideSwitchesItsOwnObjectsOffAndDestroysForeignOnes) {
  GameBgManager* bg = Make(Templates(3));
  // Held as references, since these test false once their object is destroyed, where a raw pointer
  // would dangle.
  eng::ObjectRef own = bg->GetGameScence();
  eng::ObjectRef foreign = scene.CreateObject("Stranger");
  bg->Hide(own.Get());
  bg->Hide(foreign.Get());
  engine.RunFrames(1);
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->activeSelf());
  EXPECT_FALSE(foreign);
  // These two lendings use up entries 2 and 0, which brings the turn back to entry 1, the hidden
  // object.
  bg->GetGameScence();
  bg->GetGameScence();
  EXPECT_EQ(bg->GetGameScence(), own.Get()) << "lent again as it is, still switched off";
  EXPECT_FALSE(own->activeSelf());
}

TEST_F(SceneryLending, HideByIndexSwitchesOffThatEntrysObjectOnly) {
  GameBgManager* bg = Make(Templates(3));
  eng::SceneObject* entry1 = bg->GetGameScence();
  eng::SceneObject* entry2 = bg->GetGameScence();
  // The index is the place in perfabs, not the order of lending: 1 is the entry that was lent
  // first.
  bg->Hide(1);
  bg->Hide(0);  // nothing made for it yet
  EXPECT_FALSE(entry1->activeSelf());
  EXPECT_TRUE(entry2->activeSelf());
}

TEST_F(SceneryLending, AnEmptyListLendsNothing) {
  eng::LogCapture log;
  GameBgManager* bg = Make({});
  EXPECT_EQ(bg->GetGameScence({0, 0, 0}), nullptr);
  EXPECT_TRUE(log.Contains("GameBgManager: perfabs is empty, no scenery to lend"));
}

}  // namespace
