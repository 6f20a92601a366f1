#include "platform/core/object_pool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TWOTONE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWOTONE_POOL_OFF 1
#endif
#endif

namespace eng::detail {

#ifdef TWOTONE_POOL_OFF

void* PoolTake(std::size_t bytes) { return ::operator new(bytes); }
void PoolGive(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

constexpr std::size_t CHUNK_BYTES = 64 * 1024;
constexpr std::size_t CLASSES = POOL_LARGEST_BLOCK / POOL_ALIGNMENT + 1;

struct FreeBlock {
  FreeBlock* next;
};

// Blocks of one size: the freed ones first, then the rest of the current chunk.
struct SizeClass {
  FreeBlock* freed = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};

// Objects are made on the game's one thread, but nothing stops another from
// making one: the lock costs little next to what making an object costs.
struct Pool {
  std::mutex lock;
  SizeClass classes[CLASSES];
  std::vector<void*> chunks;  // kept for the life of the process
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: objects may outlive static destructors
  return *pool;
}

}  // namespace

void* PoolTake(std::size_t bytes) {
  if (bytes > POOL_LARGEST_BLOCK) return ::operator new(bytes);
  const std::size_t index = (bytes + POOL_ALIGNMENT - 1) / POOL_ALIGNMENT;
  const std::size_t size = index * POOL_ALIGNMENT;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  SizeClass& c = pool.classes[index];
  if (FreeBlock* block = c.freed) {
    c.freed = block->next;
    return block;
  }
  if (static_cast<std::size_t>(c.end - c.next) < size) {
    pool.chunks.reserve(pool.chunks.size() + 1);  // so the chunk below is never lost to a throw
    char* chunk = static_cast<char*>(::operator new(CHUNK_BYTES));
    pool.chunks.push_back(chunk);
    c.next = chunk;
    c.end = chunk + CHUNK_BYTES - CHUNK_BYTES % size;
  }
  void* block = c.next;
  c.next += size;
  return block;
}

void PoolGive(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > POOL_LARGEST_BLOCK) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = (bytes + POOL_ALIGNMENT - 1) / POOL_ALIGNMENT;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  SizeClass& c = pool.classes[index];
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = c.freed;
  c.freed = freed;
}

#endif

}  // namespace eng::detail
