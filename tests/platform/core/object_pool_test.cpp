// The pool scene objects and behaviours live in: blocks must never overlap
// or lose what is written in them, whatever sizes come and go, and objects
// made one after another should lie one after another.
#include "platform/core/object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {

using eng::detail::POOL_ALIGNMENT;
using eng::detail::POOL_LARGEST_BLOCK;
using eng::detail::PoolGive;
using eng::detail::PoolTake;

struct Block {
  unsigned char* at;
  std::size_t bytes;
  unsigned char mark;
  bool Intact() const {
    for (std::size_t i = 0; i < bytes; ++i)
      if (at[i] != mark) return false;
    return true;
  }
};

TEST(ObjectPool, BlocksOfEverySizeKeepTheirContentsWhileOthersComeAndGo) {
  eng::Random::Seed(11);
  std::vector<Block> live;
  auto take = [&](std::size_t bytes) {
    Block b{static_cast<unsigned char*>(PoolTake(bytes)), bytes, static_cast<unsigned char>(live.size() * 7 + 1)};
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % POOL_ALIGNMENT, 0u) << bytes;
    std::memset(b.at, b.mark, bytes);
    live.push_back(b);
  };
  // Sizes the pool keeps (short of the next test's), and a few it hands on to the heap.
  for (std::size_t bytes = 1; bytes <= 1600; bytes += 3) take(bytes);
  for (std::size_t bytes = POOL_LARGEST_BLOCK - 8; bytes <= POOL_LARGEST_BLOCK + 64; bytes += 8) take(bytes);
  for (int round = 0; round < 4000; ++round) {
    if (live.size() > 300 && eng::Random::Range(0, 2) == 0) {
      const size_t i = static_cast<size_t>(eng::Random::Range(0, static_cast<int>(live.size())));
      ASSERT_TRUE(live[i].Intact()) << "a block of " << live[i].bytes << " bytes was written over";
      PoolGive(live[i].at, live[i].bytes);
      live[i] = live.back();
      live.pop_back();
    } else {
      take(static_cast<std::size_t>(eng::Random::Range(1, 1600)));
    }
  }
  for (const Block& b : live) {
    EXPECT_TRUE(b.Intact()) << "a block of " << b.bytes << " bytes was written over";
    PoolGive(b.at, b.bytes);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Of a size no other object of these tests has, so its blocks are its own.
class Marker : public eng::BehaviourOf<Marker> {
 public:
  unsigned char load[1700] = {};
};

// What the frame steps gain from the pool: a crowd made in one go walks
// through memory in one direction.
TEST(ObjectPool, ObjectsMadeOneAfterAnotherLieOneAfterAnother) {
  eng::Engine engine;
  eng::SceneObject* o = engine.scene().CreateObject("o");
  Marker* first = o->AddBehaviour<Marker>();
  Marker* second = o->AddBehaviour<Marker>();
  const std::size_t step = (sizeof(Marker) + POOL_ALIGNMENT - 1) / POOL_ALIGNMENT * POOL_ALIGNMENT;
  // Fresh blocks come in rising order, blocks given back in falling order: next to each other either way.
  const auto a = reinterpret_cast<std::uintptr_t>(first), b = reinterpret_cast<std::uintptr_t>(second);
  EXPECT_EQ(a < b ? b - a : a - b, step);
  engine.scene().Destroy(second);
  engine.scene().FlushDestroyed();
  EXPECT_EQ(o->AddBehaviour<Marker>(), second) << "a freed block serves the next object of its size";
}
#endif

}  // namespace
