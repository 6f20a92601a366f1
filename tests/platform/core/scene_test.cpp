// Scene objects: deferred destruction, handles, cloning and placement.
#include <gtest/gtest.h>

#include "tests/check_capture.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {

using eng::ObjectRef;
using eng::Quat;
using eng::Ref;
using eng::SceneObject;
using eng::Vec3;

// Runs whatever a test hands it in Update and LateUpdate.
class Hook : public eng::BehaviourOf<Hook> {
 public:
  // Both functions start empty and an empty one is skipped, so a test sets only the step it needs.
  // What it hands in mostly captures locals by reference, so those locals must live as long as the
  // hook can still be stepped.
  std::function<void()> update;
  std::function<void()> lateUpdate;
  void Update() override {
    if (update) update();
  }
  void LateUpdate() override {
    if (lateUpdate) lateUpdate();
  }
};

// Counts into an int outside the scene, because the behaviour itself is gone by the time a test
// looks at the result.
class DestroyCounter : public eng::BehaviourOf<DestroyCounter> {
 public:
  // OnDestroy writes through this without a check, so it must be set before the object can be
  // destroyed.
  int* destroyed = nullptr;
  void OnDestroy() override { ++*destroyed; }
};

// Authored fields of every kind that cloning re-points.
class Holder : public eng::BehaviourOf<Holder> {
 public:
  // A plain struct with a Describe of its own, so that a reference one level down inside a field
  // is covered too.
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
  // A visitor learns of the fields only through these calls, so a field added to the class needs
  // its own line here.
  void Describe(eng::FieldVisitor& v) override {
    v("hp", hp);
    v("part", part);
    v("outside", outside);
    v("self", self);
    v("parts", parts);
    v("slot", slot);
  }
};

// Sits on a child and points back up to a behaviour on the root, the opposite direction to
// Holder's own references.
class Part : public eng::BehaviourOf<Part> {
 public:
  Ref<Holder> owner;
  void Describe(eng::FieldVisitor& v) override { v("owner", owner); }
};

// The tolerance is absolute and applies to each component on its own; the label tells which check
// or case failed.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quat& a, const Quat& b, const char* what) {
  // For unit quaternions the dot product is the cosine of half the angle between them, and its
  // absolute value makes q and -q agree. A slack of 1e-5 lets through a difference of about half a
  // degree. Both arguments must be of unit length, or the number means nothing.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5f) << what;
}

// GoogleTest builds a new fixture for each test, so object counts and slots start afresh every
// time.
class SceneTest : public ::testing::Test {
 protected:
  // Must stay declared before the scene reference below, which is bound from it.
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
  // Destroying in Update leaves the LateUpdate of the same frame to look at the object while it is
  // marked but not yet gone.
  killer->update = [&] { scene.Destroy(child); };
  // Shows that the checks below really ran; without it the test would also pass if LateUpdate were
  // never called.
  bool checkedLate = false;
  killer->lateUpdate = [&] {
    checkedLate = true;
    // A failed ASSERT leaves only this lambda, not the test, so the checks after the frame still
    // run.
    ASSERT_EQ(childRef.Get(), child);
    EXPECT_TRUE(child->IsDestroying());
    EXPECT_EQ(parent->Find("child"), child) << "still a child until the frame ends";
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(counterRef.Get(), counter);
    child->SetPosition({1, 2, 3});
    EXPECT_EQ(child->position(), Vec3(1, 2, 3));
    EXPECT_EQ(destroyed, 0);
  };
  // Taken before the frame, so the loss of the one child shows as a difference, whatever else is
  // alive.
  const size_t before = scene.LiveObjectCount();
  engine.Step(1.f / 60);
  // The engine belongs to the fixture and outlives the test body, while these hooks refer to
  // locals of that body, so they are emptied first.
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

// Asks three times within one frame, twice for the object and once for a behaviour on it, and
// expects OnDestroy to run once. Reading the behaviour from an object already marked works because
// destruction waits for the frame's end.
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
  // Get() gives null for a handle whose object is gone, so this also requires Destroy to accept
  // null.
  scene.Destroy(ref.Get());  // null by now
  engine.Step(1.f / 60);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(SceneTest, DestroyingAParentTakesItsChildren) {
  SceneObject* parent = scene.CreateObject("parent");
  SceneObject* child = scene.CreateObject("child", parent);
  SceneObject* grandchild = scene.CreateObject("grandchild", child);
  int destroyed = 0;
  // All three count into the same int, so a hook run twice for the child would show as 4 instead
  // of 3.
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

// A handle holds a slot index and a generation. Objects and behaviours are both checked, as each
// kind has handles of its own.
TEST_F(SceneTest, HandlesNeverResolveToALaterObjectInTheSameSlot) {
  SceneObject* old = scene.CreateObject("old");
  ObjectRef oldRef = old;
  Ref<Hook> oldHook = old->AddBehaviour<Hook>();
  scene.Destroy(old);
  engine.Step(1.f / 60);

  SceneObject* fresh = scene.CreateObject("fresh");
  Ref<Hook> freshHook = fresh->AddBehaviour<Hook>();
  // An ASSERT, because without a reused slot the checks below would pass without testing the
  // generation at all.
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
  // Looks at the list itself, so a dead entry that lookups merely pass over would still be
  // noticed.
  EXPECT_EQ(o->behaviours().size(), 1u);
}

TEST_F(SceneTest, UnloadKeepsOnlyObjectsMarkedToSurvive) {
  SceneObject* music = scene.CreateObject("music");
  SceneObject* musicChild = scene.CreateObject("source", music);
  ObjectRef level = scene.CreateObject("level");
  ObjectRef tpl = scene.CreateTemplate("tpl");
  // The mark is put on the child, yet the root is expected to survive: marking works on the tree,
  // not on the single object.
  scene.KeepAcrossLoads(musicChild);  // keeps its whole tree
  scene.UnloadScene();
  // Unloading is checked only after a frame, since destruction takes effect when the frame ends.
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
  // The references cover each way a clone can meet one: to a child, out of the tree, to the
  // behaviour itself, in a vector, in a nested struct, and from a child's behaviour back to the
  // root's.
  holder->part = gun;
  holder->outside = outside;
  holder->self = holder;
  // Mixes two objects of the tree with one outside it, so each entry has to be decided by itself:
  // the first two are re-pointed and the third is left alone.
  holder->parts = {gun, barrel, outside};
  holder->slot.where = barrel;
  gun->AddBehaviour<Part>()->owner = holder;

  SceneObject* copy = scene.Clone(*tpl);
  SceneObject* copyGun = copy->Find("gun");
  SceneObject* copyBarrel = copy->Find("gun/barrel");
  // The lines below dereference both pointers, so the test has to stop here if either is null.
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
  // Changes the copy by field, name, placement and destruction, then checks that the template
  // shows none of it. The Step is needed for the destroyed barrel to be really gone before the
  // template's own is looked up.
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
  // The clone made below carries this function too and counts into the same int. Three frames
  // giving 3 rather than 6 is what shows that the template stays still.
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

// One combination of the two choices a caller of Clone has: a parent or none, and a given pose or
// the source's own placement.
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
  // A pose passed to Clone is in world space. Under the turned parent at (0, 0, 10) the copy must
  // still stand at exactly this position and rotation, so its local values have to differ from
  // these.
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
  // Two of the four cases clone under the parent, and the first of them is child 0, the copy that
  // kept its local placement. Its local (1, 0, 0) turned by 90 degrees is (0, 0, -1), and added to
  // (0, 0, 10) that gives (0, 0, 9).
  EXPECT_EQ(parent->childCount(), 2);
  ExpectNear(parent->GetChild(0)->position(), {0, 0, 9}, "the parent's turn carries +x to -z");
}

// Cloned without a parent, the copy loses the chain above it, so its local values must take over
// the source's world values. Here inner stands at (0, 0, 9); copying its local position as it is
// would put the copy at (1, 0, 0).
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
  // Scale comes first, then rotation, then position: (0, 0, 1) doubled is (0, 0, 2), turned by 90
  // degrees it is (2, 0, 0), and the parent's (2, 0, 0) added gives (4, 0, 0).
  ExpectNear(child->position(), {4, 0, 0}, "forward of a right-facing parent is +x, twice as far");
  ExpectNear(child->forward(), {1, 0, 0}, "child forward");
  ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1}, "round trip");

  SceneObject* other = scene.CreateObject("other");
  other->SetPosition({0, 5, 0});
  // By default SetParent keeps the world placement and rewrites the local one. Under a parent at
  // (0, 5, 0) the world position (4, 0, 0) becomes the local (4, -5, 0), which the check after the
  // next SetParent relies on.
  child->SetParent(other);
  ExpectNear(child->position(), {4, 0, 0}, "world position stays");
  ExpectNear(child->forward(), {1, 0, 0}, "world rotation stays");
  ExpectNear(child->lossyScale(), {2, 2, 2}, "world scale stays");
  EXPECT_EQ(parent->childCount(), 0);

  child->SetParent(parent, false);
  ExpectNear(child->localPosition(), {4, -5, 0}, "local values stay when asked");
  {
    // Lives in a block of its own, so the count covers just the two refused calls: an object under
    // itself, and a parent under its own child.
    CheckCapture misuse;
    child->SetParent(child);  // a cycle is refused as a misuse
    parent->SetParent(child);
    EXPECT_EQ(misuse.Count(), 2);
  }
  // A refused call must leave the tree as it was, not half changed.
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(parent->parent(), nullptr);
}

// ---- Behaviour types ----------------------------------------------------------

// A small family: a base that steps every frame, a class that adds nothing,
// one that overrides again, and an unrelated class.
class Walker : public eng::BehaviourOf<Walker> {
 public:
  // Update writes through this unchecked, so it must be set before the first frame is run.
  int* steps = nullptr;
  void Update() override { ++*steps; }
};
// Naming Walker as the second argument makes it the base, so the class inherits Update and still
// has a type of its own.
class QuietWalker : public eng::BehaviourOf<QuietWalker, Walker> {};
class Runner : public eng::BehaviourOf<Runner, Walker> {
 public:
  // Replaces the base's step without calling it, so a frame adds 10 and not 11.
  void Update() override { *steps += 10; }
};
class Idle : public eng::BehaviourOf<Idle> {};
// Skips BehaviourOf<itself>: it would be cloned and stepped as a Walker.
class Shortcut : public Walker {
 public:
  void Update() override {}
};

// The order of adding matters: idle, quiet, runner. A lookup returns the first match in that
// order, so asking for Walker passes over idle and gives quiet, and asking for the common base
// gives idle.
TEST(BehaviourTypes, LookupsByTypeFindTheClassAndItsDescendantsOnly) {
  eng::Engine engine;
  SceneObject* o = engine.scene().CreateObject("o");
  auto* idle = o->AddBehaviour<Idle>();
  auto* quiet = o->AddBehaviour<QuietWalker>();
  auto* runner = o->AddBehaviour<Runner>();
  EXPECT_EQ(o->GetBehaviour<Walker>(), quiet) << "the first behaviour that is a Walker";
  EXPECT_EQ(o->GetBehaviour<Runner>(), runner);
  EXPECT_EQ(o->GetBehaviour<Idle>(), idle);
  EXPECT_EQ(o->GetBehaviour<eng::Behaviour>(), idle);
  std::vector<Walker*> walkers;
  o->GetBehavioursInChildren<Walker>(walkers);
  EXPECT_EQ(walkers, (std::vector<Walker*>{quiet, runner}));
  EXPECT_TRUE(Ref<Walker>::Accepts(runner));
  EXPECT_FALSE(Ref<Runner>::Accepts(quiet));
  EXPECT_FALSE(Ref<Walker>::Accepts(idle));
  // Asks again after lookups of other types on the same object, so an answer kept from one of
  // those would show.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o->GetBehaviour<Runner>(), runner) << "a remembered answer stays right";
  // The type test must work from the object's class alone, with no scene or owner behind it.
  Idle loose;  // not in any scene yet
  EXPECT_TRUE(eng::IsA<Idle>(&loose));
  EXPECT_FALSE(eng::IsA<Walker>(&loose));
}

TEST(BehaviourTypes, EachFrameStepReachesTheClassesThatHaveItThroughAnyBase) {
  eng::Engine engine;
  int quietSteps = 0, runnerSteps = 0;
  SceneObject* o = engine.scene().CreateObject("o");
  o->AddBehaviour<QuietWalker>()->steps = &quietSteps;
  o->AddBehaviour<Runner>()->steps = &runnerSteps;
  o->AddBehaviour<Idle>();
  engine.RunFrames(3);
  EXPECT_EQ(quietSteps, 3) << "an inherited Update is still called";
  // Three frames of 10. Were the base's Update called as well, this would be 33.
  EXPECT_EQ(runnerSteps, 30);
}

// The capture has to exist before AddBehaviour is called, as that call is where the misuse is
// reported.
TEST(BehaviourTypes, AClassThatSkipsBehaviourOfItselfIsAMisuse) {
  eng::Engine engine;
  CheckCapture misuse;
  engine.scene().CreateObject("o")->AddBehaviour<Shortcut>();
  EXPECT_EQ(misuse.Count(), 1);
}

// ---- World placement kept per object ----------------------------------------------

// The world placement worked out from the local values up the chain, the
// long way, to hold the kept values against.
void Reference(const SceneObject* o, Vec3& position, Quat& rotation, Vec3& scale) {
  // A root's local values are its world values, which ends the recursion. Only local getters are
  // used, so a stale world value kept by an object cannot leak into the result it is compared
  // with.
  if (!o->parent()) {
    position = o->localPosition();
    rotation = o->localRotation();
    scale = o->localScale();
    return;
  }
  Vec3 pp, ps;
  Quat pr;
  Reference(o->parent(), pp, pr, ps);
  // The parent's scale applies to the local position before its rotation, and its position is
  // added last. Scales multiply axis by axis, so no shear from turned children is modelled.
  position = pp + pr * (ps * o->localPosition());
  rotation = pr * o->localRotation();
  scale = ps * o->localScale();
}

void ExpectPlacedAsItsChainSays(const SceneObject* o, const std::string& what) {
  Vec3 p, s;
  Quat r;
  Reference(o, p, r, s);
  // The joined string is a temporary that lives to the end of the full expression, long enough for
  // the call to use its characters.
  ExpectNear(o->position(), p, (what + ": position").c_str());
  ExpectNear(o->lossyScale(), s, (what + ": scale").c_str());
  EXPECT_NEAR(std::fabs(glm::dot(o->rotation(), r)), 1, 1e-5f) << what << ": rotation";
}

TEST(ScenePlacement, EveryWriterAboveOrAtAnObjectShowsInItsWorldPlacementAtAnyDepth) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  // Twelve objects in one line, 0 to 11. The middle is number 5, so the leaf lies six levels below
  // most of the writes and the root five levels above the middle.
  std::vector<SceneObject*> chain{scene.CreateObject("0")};
  for (int i = 1; i < 12; ++i) {
    chain.push_back(scene.CreateObject(std::to_string(i), chain.back()));
    chain.back()->SetLocalPosition({0.5f, 0.1f * i, 1});
    chain.back()->SetLocalEulerAngles({0, 10.f * i, 0});
  }
  SceneObject* leaf = chain.back();
  SceneObject* middle = chain[5];
  SceneObject* elsewhere = scene.CreateObject("elsewhere");
  elsewhere->SetPosition({0, 3, 0});
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in this order on the same chain and build on each other. The two after the
  // root's move need it already moved, and the reparenting with local values kept brings the
  // middle back under number 4 after it was taken elsewhere, which makes the chain whole again for
  // the last case.
  const Case cases[] = {
      {"local position", [&] { middle->SetLocalPosition({2, 0, 0}); }},
      {"local rotation", [&] { middle->SetLocalRotation(eng::EulerDeg(0, 45, 0)); }},
      {"local euler angles", [&] { middle->SetLocalEulerAngles({10, 0, 0}); }},
      {"local scale", [&] { middle->SetLocalScale({2, 2, 2}); }},
      {"world position", [&] { middle->SetPosition({-3, 1, 7}); }},
      {"world rotation", [&] { middle->SetRotation(eng::EulerDeg(0, -30, 0)); }},
      {"turn in place", [&] { middle->Rotate({0, 1, 0}, 20); }},
      {"look at", [&] { middle->LookAt({10, 0, 10}); }},
      {"the root moves", [&] { chain[0]->SetPosition({1, 1, 1}); }},
      {"world position under the moved root", [&] { chain[1]->SetPosition({2, -1, 4}); }},
      {"world rotation under the moved root", [&] { chain[1]->SetRotation(eng::EulerDeg(0, 25, 5)); }},
      {"a level facing under the moved root", [&] { chain[1]->SetForward({1, 0, -2}); }},
      {"reparented, world kept", [&] { middle->SetParent(elsewhere); }},
      {"reparented, local kept", [&] { middle->SetParent(chain[4], false); }},
      {"the leaf itself", [&] { leaf->SetLocalPosition({0, 0, 5}); }},
  };
  for (const Case& c : cases) {
    // Read first, so a kept value left stale would show.
    (void)leaf->position();
    (void)leaf->rotation();
    (void)leaf->lossyScale();
    c.change();
    // The leaf shows whether a change reaches far below the written object, the middle whether it
    // shows at the object itself or just below the writer.
    ExpectPlacedAsItsChainSays(leaf, c.what);
    ExpectPlacedAsItsChainSays(middle, c.what);
  }
}

// A parent that scales without turning (a level's root scaled up, a
// squashed group): every reading between the spaces follows the scale.
TEST(ScenePlacement, UnderAParentThatScalesButDoesNotTurnEveryReadingFollowsTheScale) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  SceneObject* parent = scene.CreateObject("parent");
  parent->SetPosition({1, 0, 0});
  // Three different factors, so a scale applied to the wrong axis or left out changes the result:
  // (1, 1, 1) becomes (2, 3, 4), and with the parent's (1, 0, 0) it is (3, 3, 4).
  parent->SetLocalScale({2, 3, 4});
  SceneObject* child = scene.CreateObject("child", parent);
  child->SetLocalPosition({1, 1, 1});
  ExpectNear(child->position(), {3, 3, 4}, "the child's world position");
  ExpectPlacedAsItsChainSays(child, "the child");
  ExpectNear(parent->TransformPoint({1, 1, 1}), {3, 3, 4}, "a point of the parent's space");
  ExpectNear(parent->InverseTransformPoint({3, 3, 4}), {1, 1, 1}, "a world point in the parent's space");
  child->SetPosition({5, 0, 0});
  // The way back subtracts before it divides: (5 - 1) / 2 is 2, and the other axes stay 0.
  ExpectNear(child->localPosition(), {2, 0, 0}, "a world position written to the child");
}

TEST(ScenePlacement, ARootWithChildrenPutUnderAParentCarriesThemAlong) {
  // With local values kept, the child jumps to (100, 0, 1); with the world kept, it stays at (0,
  // 0, 1). In both runs the later local move puts the root at (100, 5, 0) and the child at (100,
  // 5, 1), so the link to the holder must hold afterwards too.
  for (bool worldStays : {false, true}) {
    SCOPED_TRACE(worldStays ? "world placement kept" : "local values kept");
    eng::Engine engine;
    eng::Scene& scene = engine.scene();
    SceneObject* root = scene.CreateObject("root");
    SceneObject* child = scene.CreateObject("child", root);
    child->SetLocalPosition({0, 0, 1});
    (void)child->position();  // the child's world value is kept now
    SceneObject* holder = scene.CreateObject("holder");
    holder->SetPosition({100, 0, 0});
    root->SetParent(holder, worldStays);
    ExpectPlacedAsItsChainSays(child, "after the move");
    root->SetLocalPosition({0, 5, 0});
    ExpectPlacedAsItsChainSays(child, "after the next move");
  }
}

// The source stands at (7, 0, 0): its local (0, 0, 2) turned to (2, 0, 0), plus the parent's (5,
// 0, 0). Its child is one higher. The copy has no parent, so both must reach those places without
// the chain above.
TEST(ScenePlacement, ACloneTakesItsSourcesWorldPlacement) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  SceneObject* parent = scene.CreateObject("parent");
  parent->SetPosition({5, 0, 0});
  parent->SetRotation(eng::EulerDeg(0, 90, 0));
  SceneObject* source = scene.CreateObject("source", parent);
  SceneObject* child = scene.CreateObject("child", source);
  source->SetLocalPosition({0, 0, 2});
  child->SetLocalPosition({0, 1, 0});
  (void)child->position();
  SceneObject* copy = scene.Clone(*source);
  ExpectNear(copy->position(), source->position(), "the copy stands where its source does");
  ExpectPlacedAsItsChainSays(copy->GetChild(0), "the copy's child");
  ExpectNear(copy->GetChild(0)->position(), child->position(), "and so does its child");
  // A given pose replaces the source's place and turn, so the child's local (0, 1, 0) is simply
  // added to (0, 0, 9). A world value carried over from the source would leave it near (7, 1, 0).
  SceneObject* placed = scene.Clone(*source, {0, 0, 9}, eng::EulerDeg(0, 0, 0), nullptr);
  ExpectNear(placed->GetChild(0)->position(), {0, 1, 9}, "a placed copy's child follows it");
}

// Caches of what is worked out from a placement (the physics step's boxes,
// a follower standing on its place) hold while the placement number stays:
// so a write must change it whenever it changes the placement, and leave it
// when it writes the value already there.
TEST(ScenePlacement, OnlyAWriteThatChangesThePlacementChangesItsNumber) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  SceneObject* root = scene.CreateObject("root");
  // Whole numbers are exact in floats: the world position (1, 2, 3) under this root is the local
  // (-2, 2, 5) and comes back without rounding. Values that round on the way could turn a write of
  // the same position into a real change.
  root->SetPosition({3, 0, -2});
  SceneObject* o = scene.CreateObject("o", root);
  o->SetPosition({1, 2, 3});
  o->SetRotation(eng::EulerDeg(0, 30, 0));
  o->SetLocalScale({2, 2, 2});
  struct Case {
    const char* what;
    // The first writes the value already there, the second a different one. They run in that
    // order, so each is measured against the same number.
    std::function<void()> same, other;
  };
  const Case cases[] = {
      {"world position", [&] { o->SetPosition(o->position()); }, [&] { o->SetPosition({1, 2, 4}); }},
      {"local position", [&] { o->SetLocalPosition(o->localPosition()); }, [&] { o->SetLocalPosition({0, 0, 0}); }},
      // SetRotation normalises, which need not give the same bits back: a
      // rotation already of unit length goes in as it is.
      {"world rotation", [&] { o->SetUnitRotation(o->rotation()); }, [&] { o->SetRotation(eng::EulerDeg(0, 31, 0)); }},
      {"local rotation", [&] { o->SetLocalRotation(Quat{0, 0, 1, 0}); },
       [&] { o->SetLocalRotation(eng::EulerDeg(5, 0, 0)); }},
      {"local scale", [&] { o->SetLocalScale(o->localScale()); }, [&] { o->SetLocalScale({1, 2, 2}); }},
      {"the parent's position", [&] { root->SetPosition(root->position()); }, [&] { root->SetPosition({0, 0, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also undoes the turn an earlier case left behind. With a single component of 1 the length is
    // exactly 1.
    o->SetLocalRotation(Quat{0, 0, 1, 0});  // a turn that normalising leaves as it is
    (void)o->position();
    (void)o->rotation();
    // Read after the reset and the readings above, so nothing but the write under test can account
    // for a difference.
    const uint32_t before = o->placementSerial();
    c.same();
    EXPECT_EQ(o->placementSerial(), before);
    c.other();
    // Asks only that the number differs, not by how much, as one write may count more than one
    // change.
    EXPECT_NE(o->placementSerial(), before);
    ExpectPlacedAsItsChainSays(o, c.what);
  }
}

// Turning to a level direction takes a shortcut of its own: it must give
// the rotation the look rotation gives, the back turn and near misses of it
// included.
TEST(ScenePlacement, FacingALevelDirectionTurnsAsTheLookRotationDoes) {
  eng::Engine engine;
  SceneObject* root = engine.scene().CreateObject("root");
  root->SetPosition({0, 0, 40});
  SceneObject* o = engine.scene().CreateObject("o", root);
  // Besides the plain turns, these hold the exact back turn, near misses on either side of it,
  // lengths far from 1, and a last direction that climbs and so is not level at all. SetForward
  // must accept them without being given a unit vector.
  const Vec3 directions[] = {{0, 0, 1},  {1, 0, 0},    {0, 0, -1},  {1e-4f, 0, -1}, {-1e-7f, 0, -3},
                             {-2, 0, 1}, {3, 0, -0.5f}, {0, 0, 1e-3f}, {0.3f, 0.4f, 1}};
  for (const Vec3& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
    o->SetForward(d);
    const Quat look = eng::LookRotation(d);
    // This catches a roll about the direction, which the forward check below cannot see. The
    // forward check is the finer one for where the object points, as this one lets through about a
    // sixth of a degree.
    EXPECT_NEAR(std::fabs(glm::dot(o->rotation(), look)), 1, 1e-6f);
    EXPECT_NEAR(glm::length(o->rotation()), 1, 1e-6f);
    ExpectNear(o->forward(), glm::normalize(d), "forward");
  }
}

// forward() writes the product of the rotation with +z out by hand: the
// chain of follow points reads it every frame, so its bits must be the
// general product's.
TEST(ScenePlacement, TheForwardIsTheRotatedZAxisBitForBit) {
  eng::Engine engine;
  SceneObject* o = engine.scene().CreateObject("o");
  // A fixed seed, so that each run of this test tries the same rotations and a failure can be
  // repeated.
  eng::Random::Seed(3);
  for (int i = 0; i < 200; ++i) {
    o->SetRotation(eng::EulerDeg(eng::Random::Range(-180.f, 180.f), eng::Random::Range(-180.f, 180.f),
                                 eng::Random::Range(-180.f, 180.f)));
    // Compared with EXPECT_EQ rather than a tolerance, so even a change in the order of the
    // additions in forward() may fail here.
    const Vec3 general = o->rotation() * eng::FORWARD;
    const Vec3 written = o->forward();
    EXPECT_EQ(written.x, general.x);
    EXPECT_EQ(written.y, general.y);
    EXPECT_EQ(written.z, general.z);
  }
}

// Runs a hook of the test's choosing when it is switched off.
struct OnDisableHook : eng::BehaviourOf<OnDisableHook> {
  // Gets the behaviour itself, so a hook can reach its object without capturing anything.
  std::function<void(OnDisableHook&)> hook;
  int disabled = 0;
  void OnDisable() override {
    // Counted before the hook runs, so the count stands whatever the hook does to the hierarchy.
    ++disabled;
    if (hook) hook(*this);
  }
};


// The leaver is made first and so comes first among the children. It detaches while the parent is
// being switched off, which moves the sibling up from place 1 to place 0; a plain walk by index
// would go on to place 1 and miss it.
TEST(SceneHierarchy, AChildLeavingItsParentWhileSwitchedOffDoesNotSkipItsSibling) {
  eng::Engine engine;
  eng::SceneObject* parent = engine.scene().CreateObject("parent");
  eng::SceneObject* leaver = engine.scene().CreateObject("leaver", parent);
  eng::SceneObject* sibling = engine.scene().CreateObject("sibling", parent);
  leaver->AddBehaviour<OnDisableHook>()->hook = [](OnDisableHook& h) { h.object().SetParent(nullptr); };
  auto* stayer = sibling->AddBehaviour<OnDisableHook>();
  parent->SetActive(false);
  EXPECT_EQ(stayer->disabled, 1);
  EXPECT_FALSE(sibling->activeInHierarchy());
  // By now it is a root with nothing inactive above it, so it counts as active again.
  EXPECT_TRUE(leaver->activeInHierarchy());
}


// Destroying the piece dooms its children too, but only when the frame ends. Moving the person to
// a parent that lives on must take it out of that at once, before the frame is run.
TEST(SceneHierarchy, AChildTakenOutOfADestroyedParentBeforeTheFrameEndsLivesOnWhole) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  eng::SceneObject* piece = scene.CreateObject("piece");
  eng::SceneObject* person = scene.CreateObject("person", piece);
  eng::SceneObject* crowd = scene.CreateObject("crowd");
  scene.Destroy(piece);
  person->SetParent(crowd);
  EXPECT_FALSE(person->IsDestroying());
  engine.RunFrames(1);
  eng::ObjectRef kept(person);
  ASSERT_TRUE(kept);
  // A second Destroy of an object already marked does nothing, so a mark left over from the piece
  // would make this call pass without effect and keep the handle alive.
  scene.Destroy(person);  // and it can still go later
  engine.RunFrames(1);
  EXPECT_FALSE(kept);
}

}  // namespace
