// Scene objects: deferred destruction, handles, cloning and placement.
#include <gtest/gtest.h>

#include "tests/check_capture.h"

#include <functional>
#include <vector>

#include "platform/core/engine.h"

namespace {

using eng::ObjectRef;
using eng::Quat;
using eng::Ref;
using eng::SceneObject;
using eng::Vec3;

// Runs whatever a test hands it in Update and LateUpdate.
class Hook : public eng::BehaviourOf<Hook> {
 public:
  std::function<void()> update;
  std::function<void()> lateUpdate;
  void Update() override {
    if (update) update();
  }
  void LateUpdate() override {
    if (lateUpdate) lateUpdate();
  }
};

class DestroyCounter : public eng::BehaviourOf<DestroyCounter> {
 public:
  int* destroyed = nullptr;
  void OnDestroy() override { ++*destroyed; }
};

// Authored fields of every kind that cloning re-points.
class Holder : public eng::BehaviourOf<Holder> {
 public:
  struct Slot {
    ObjectRef where;
    void Describe(eng::FieldVisitor& v) { v("where", where); }
  };
  int32_t hp = 10;
  ObjectRef part;
  ObjectRef outside;
  Ref<Holder> self;
  std::vector<ObjectRef> parts;
  Slot slot;
  void Describe(eng::FieldVisitor& v) override {
    v("hp", hp);
    v("part", part);
    v("outside", outside);
    v("self", self);
    v("parts", parts);
    v("slot", slot);
  }
};

class Part : public eng::BehaviourOf<Part> {
 public:
  Ref<Holder> owner;
  void Describe(eng::FieldVisitor& v) override { v("owner", owner); }
};

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quat& a, const Quat& b, const char* what) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5f) << what;
}

class SceneTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

// ---- Destruction ------------------------------------------------------------------

TEST_F(SceneTest, DestroyedObjectStaysUsableUntilTheFrameEnds) {
  SceneObject* parent = scene.CreateObject("parent");
  SceneObject* child = scene.CreateObject("child", parent);
  int destroyed = 0;
  auto* counter = child->AddBehaviour<DestroyCounter>();
  counter->destroyed = &destroyed;
  ObjectRef childRef = child;
  Ref<DestroyCounter> counterRef = counter;

  auto* killer = scene.CreateObject("killer")->AddBehaviour<Hook>();
  killer->update = [&] { scene.Destroy(child); };
  bool checkedLate = false;
  killer->lateUpdate = [&] {
    checkedLate = true;
    ASSERT_EQ(childRef.Get(), child);
    EXPECT_TRUE(child->IsDestroying());
    EXPECT_EQ(parent->Find("child"), child) << "still a child until the frame ends";
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(counterRef.Get(), counter);
    child->SetPosition({1, 2, 3});
    EXPECT_EQ(child->position(), Vec3(1, 2, 3));
    EXPECT_EQ(destroyed, 0);
  };
  const size_t before = scene.LiveObjectCount();
  engine.Step(1.f / 60);
  killer->update = nullptr;
  killer->lateUpdate = nullptr;

  EXPECT_TRUE(checkedLate);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(childRef == nullptr) << "a handle to a destroyed object compares equal to null";
  EXPECT_FALSE(counterRef);
  EXPECT_TRUE(counterRef == nullptr);
  EXPECT_EQ(parent->childCount(), 0);
  EXPECT_EQ(parent->Find("child"), nullptr);
  EXPECT_EQ(scene.LiveObjectCount(), before - 1);
}

TEST_F(SceneTest, SecondDestroyDoesNothing) {
  SceneObject* o = scene.CreateObject("o");
  int destroyed = 0;
  o->AddBehaviour<DestroyCounter>()->destroyed = &destroyed;
  ObjectRef ref = o;
  scene.Destroy(o);
  scene.Destroy(o);
  scene.Destroy(o->GetBehaviour<DestroyCounter>());
  engine.Step(1.f / 60);
  EXPECT_EQ(destroyed, 1);
  scene.Destroy(ref.Get());  // null by now
  engine.Step(1.f / 60);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(SceneTest, DestroyingAParentTakesItsChildren) {
  SceneObject* parent = scene.CreateObject("parent");
  SceneObject* child = scene.CreateObject("child", parent);
  SceneObject* grandchild = scene.CreateObject("grandchild", child);
  int destroyed = 0;
  for (SceneObject* o : {parent, child, grandchild}) o->AddBehaviour<DestroyCounter>()->destroyed = &destroyed;
  ObjectRef childRef = child, grandchildRef = grandchild;
  // A child destroyed first, then its parent: both go, each hook runs once.
  scene.Destroy(child);
  scene.Destroy(parent);
  engine.Step(1.f / 60);
  EXPECT_EQ(destroyed, 3);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandchildRef);
  EXPECT_EQ(scene.LiveObjectCount(), 0u);
}

TEST_F(SceneTest, HandlesNeverResolveToALaterObjectInTheSameSlot) {
  SceneObject* old = scene.CreateObject("old");
  ObjectRef oldRef = old;
  Ref<Hook> oldHook = old->AddBehaviour<Hook>();
  scene.Destroy(old);
  engine.Step(1.f / 60);

  SceneObject* fresh = scene.CreateObject("fresh");
  Ref<Hook> freshHook = fresh->AddBehaviour<Hook>();
  ASSERT_EQ(fresh->id().index, oldRef.id.index) << "the slot is reused, so only the generation tells them apart";
  ASSERT_EQ(freshHook.id.index, oldHook.id.index);
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldHook);
  EXPECT_FALSE(oldRef == ObjectRef(fresh));
  EXPECT_EQ(ObjectRef(fresh).Get(), fresh);
  EXPECT_EQ(freshHook.Get(), fresh->GetBehaviour<Hook>());
}

TEST_F(SceneTest, DestroyingABehaviourLeavesItsObject) {
  SceneObject* o = scene.CreateObject("o");
  int destroyed = 0;
  auto* counter = o->AddBehaviour<DestroyCounter>();
  counter->destroyed = &destroyed;
  o->AddBehaviour<Hook>();
  scene.Destroy(counter);
  EXPECT_EQ(o->GetBehaviour<DestroyCounter>(), counter) << "still there until the frame ends";
  engine.Step(1.f / 60);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(o->GetBehaviour<DestroyCounter>(), nullptr);
  EXPECT_NE(o->GetBehaviour<Hook>(), nullptr);
  EXPECT_EQ(o->behaviours().size(), 1u);
}

TEST_F(SceneTest, UnloadKeepsOnlyObjectsMarkedToSurvive) {
  SceneObject* music = scene.CreateObject("music");
  SceneObject* musicChild = scene.CreateObject("source", music);
  ObjectRef level = scene.CreateObject("level");
  ObjectRef tpl = scene.CreateTemplate("tpl");
  scene.KeepAcrossLoads(musicChild);  // keeps its whole tree
  scene.UnloadScene();
  engine.Step(1.f / 60);
  EXPECT_FALSE(level);
  EXPECT_TRUE(ObjectRef(music));
  EXPECT_TRUE(tpl) << "authored content is not part of the loaded scene";
}

// ---- Cloning ------------------------------------------------------------------------

TEST_F(SceneTest, CloneCopiesTheTreeAndRepointsReferencesInsideIt) {
  SceneObject* outside = scene.CreateObject("player");
  SceneObject* tpl = scene.CreateTemplate("enemy");
  SceneObject* gun = scene.CreateTemplate("gun", tpl);
  SceneObject* barrel = scene.CreateTemplate("barrel", gun);
  barrel->SetLocalPosition({0, 0, 2});
  auto* holder = tpl->AddBehaviour<Holder>();
  holder->hp = 7;
  holder->part = gun;
  holder->outside = outside;
  holder->self = holder;
  holder->parts = {gun, barrel, outside};
  holder->slot.where = barrel;
  gun->AddBehaviour<Part>()->owner = holder;

  SceneObject* copy = scene.Clone(*tpl);
  SceneObject* copyGun = copy->Find("gun");
  SceneObject* copyBarrel = copy->Find("gun/barrel");
  ASSERT_NE(copyGun, nullptr);
  ASSERT_NE(copyBarrel, nullptr);
  EXPECT_NE(copyGun, gun);
  EXPECT_EQ(copyBarrel->localPosition(), Vec3(0, 0, 2));

  auto* h = copy->GetBehaviour<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, holder);
  EXPECT_EQ(h->hp, 7);
  EXPECT_EQ(h->part.Get(), copyGun);
  EXPECT_EQ(h->outside.Get(), outside) << "a reference out of the tree stays";
  EXPECT_EQ(h->self.Get(), h);
  ASSERT_EQ(h->parts.size(), 3u);
  EXPECT_EQ(h->parts[0].Get(), copyGun);
  EXPECT_EQ(h->parts[1].Get(), copyBarrel);
  EXPECT_EQ(h->parts[2].Get(), outside);
  EXPECT_EQ(h->slot.where.Get(), copyBarrel);
  EXPECT_EQ(copyGun->GetBehaviour<Part>()->owner.Get(), h);

  // The copy is on its own from here.
  h->hp = 1;
  copyGun->SetName("broken");
  copyBarrel->SetLocalPosition({9, 9, 9});
  scene.Destroy(copyBarrel);
  engine.Step(1.f / 60);
  EXPECT_EQ(holder->hp, 7);
  EXPECT_EQ(holder->part.Get(), gun);
  EXPECT_EQ(holder->self.Get(), holder);
  EXPECT_EQ(gun->name(), "gun");
  EXPECT_EQ(tpl->Find("gun/barrel"), barrel);
  EXPECT_EQ(barrel->localPosition(), Vec3(0, 0, 2));
}

TEST_F(SceneTest, TemplatesNeverTickAndAreNotFound) {
  SceneObject* tpl = scene.CreateTemplate("tpl");
  int updates = 0;
  tpl->AddBehaviour<Hook>()->update = [&] { ++updates; };
  engine.RunFrames(3);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(scene.FindObjectOfType<Hook>(), nullptr);
  EXPECT_TRUE(tpl->IsTemplate());

  SceneObject* copy = scene.Clone(*tpl);
  EXPECT_FALSE(copy->IsTemplate());
  EXPECT_EQ(scene.FindObjectOfType<Hook>(), copy->GetBehaviour<Hook>());
  engine.RunFrames(3);
  EXPECT_EQ(updates, 3) << "only the copy ticks";
}

struct PlacementCase {
  const char* name;
  bool withParent;
  bool atPose;
};

TEST_F(SceneTest, ClonePlacement) {
  SceneObject* tpl = scene.CreateTemplate("tpl");
  tpl->SetLocalPosition({1, 0, 0});
  tpl->SetLocalRotation(eng::EulerDeg(0, 30, 0));
  SceneObject* parent = scene.CreateObject("parent");
  parent->SetPosition({0, 0, 10});
  parent->SetRotation(eng::EulerDeg(0, 90, 0));
  const Vec3 pos{5, 1, 2};
  const Quat rot = eng::EulerDeg(0, 45, 0);

  const PlacementCase cases[] = {
      {"plain", false, false},
      {"under a parent", true, false},
      {"at a pose", false, true},
      {"at a pose under a parent", true, true},
  };
  for (const auto& c : cases) {
    SceneObject* p = c.withParent ? parent : nullptr;
    SceneObject* copy = c.atPose ? scene.Clone(*tpl, pos, rot, p) : scene.Clone(*tpl, p);
    EXPECT_EQ(copy->parent(), p) << c.name;
    if (c.atPose) {
      ExpectNear(copy->position(), pos, c.name);
      ExpectSameRotation(copy->rotation(), rot, c.name);
    } else {
      // Local placement is kept, so under the parent it follows the parent.
      ExpectNear(copy->localPosition(), {1, 0, 0}, c.name);
      ExpectSameRotation(copy->localRotation(), eng::EulerDeg(0, 30, 0), c.name);
    }
  }
  EXPECT_EQ(parent->childCount(), 2);
  ExpectNear(parent->GetChild(0)->position(), {0, 0, 9}, "the parent's turn carries +x to -z");
}

TEST_F(SceneTest, CloneOfANestedObjectKeepsItsWorldPlacement) {
  SceneObject* tpl = scene.CreateTemplate("tpl");
  tpl->SetPosition({0, 0, 10});
  tpl->SetRotation(eng::EulerDeg(0, 90, 0));
  SceneObject* inner = scene.CreateTemplate("inner", tpl);
  inner->SetLocalPosition({1, 0, 0});
  SceneObject* copy = scene.Clone(*inner);
  EXPECT_EQ(copy->parent(), nullptr);
  ExpectNear(copy->position(), inner->position(), "position");
  ExpectSameRotation(copy->rotation(), inner->rotation(), "rotation");
}

// ---- Transform hierarchy ------------------------------------------------------------

TEST_F(SceneTest, ChildrenFollowTheirParentAndReparentingKeepsWorldPlacement) {
  SceneObject* parent = scene.CreateObject("parent");
  SceneObject* child = scene.CreateObject("child", parent);
  child->SetLocalPosition({0, 0, 1});
  parent->SetPosition({2, 0, 0});
  parent->SetRotation(eng::EulerDeg(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  ExpectNear(child->position(), {4, 0, 0}, "forward of a right-facing parent is +x, twice as far");
  ExpectNear(child->forward(), {1, 0, 0}, "child forward");
  ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1}, "round trip");

  SceneObject* other = scene.CreateObject("other");
  other->SetPosition({0, 5, 0});
  child->SetParent(other);
  ExpectNear(child->position(), {4, 0, 0}, "world position stays");
  ExpectNear(child->forward(), {1, 0, 0}, "world rotation stays");
  ExpectNear(child->lossyScale(), {2, 2, 2}, "world scale stays");
  EXPECT_EQ(parent->childCount(), 0);

  child->SetParent(parent, false);
  ExpectNear(child->localPosition(), {4, -5, 0}, "local values stay when asked");
  {
    CheckCapture misuse;
    child->SetParent(child);  // a cycle is refused as a misuse
    parent->SetParent(child);
    EXPECT_EQ(misuse.Count(), 2);
  }
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(parent->parent(), nullptr);
}

}  // namespace
