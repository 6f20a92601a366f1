// Taking things out of a running level (an old road piece, a person's slot
// behaviour) allocates nothing once the scene's lists have grown.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "tests/alloc_counter.h"

namespace {

struct Piece : eng::BehaviourOf<Piece> {};

// Removes one piece object and one piece behaviour each frame.
struct Remover : eng::BehaviourOf<Remover> {
  std::vector<eng::ObjectRef> objects;
  std::vector<eng::Ref<Piece>> behaviours;
  size_t next = 0;
  void Update() override {
    if (next >= objects.size()) return;
    eng::CurrentScene().Destroy(objects[next].Get());
    eng::CurrentScene().Destroy(behaviours[next].Get());
    ++next;
  }
};

TEST(DestroyAllocations, RemovingDuringPlayAllocatesNothing) {
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
  // The first frame takes out a large batch, so every list has its room.
  std::vector<eng::SceneObject*> batch;
  for (int i = 0; i < 130; ++i) {
    eng::SceneObject* o = scene.CreateObject("old", scene.CreateObject("holder"));
    o->AddBehaviour<Piece>();
    batch.push_back(o->parent());
    o->parent()->AddBehaviour<Piece>();
  }
  auto* remover = scene.CreateObject("remover")->AddBehaviour<Remover>();
  for (int i = 0; i < 40; ++i) {
    eng::SceneObject* o = scene.CreateObject("piece", scene.CreateObject("road"));
    o->AddBehaviour<Piece>();
    remover->objects.emplace_back(o->parent());
    remover->behaviours.emplace_back(scene.CreateObject("person")->AddBehaviour<Piece>());
  }
  engine.Step(1.f / 60);
  for (eng::SceneObject* o : batch) {
    scene.Destroy(o);
    scene.Destroy(o->GetBehaviour<Piece>());
  }
  engine.Step(1.f / 60);
  EXPECT_EQ(CountFrameAllocations(engine, 30), 0);
  EXPECT_EQ(remover->next, 32u);
}

}  // namespace
