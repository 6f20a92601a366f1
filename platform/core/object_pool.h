// Inside the scene: the memory scene objects and behaviours live in. Blocks
// of one size come out of large chunks one after another, so the objects a
// frame step walks in turn (a crowd's behaviours, their scene objects) lie
// one after another in memory rather than wherever the general heap puts
// them between everything else made at the same time. A freed block serves
// the next object of its size. Under the address sanitizer every block is
// its own heap allocation, so misuse of a freed object is still caught.
#pragma once

#include <cstddef>

namespace eng::detail {

// Largest block the pool keeps; larger ones go to the heap as they are.
inline constexpr std::size_t POOL_LARGEST_BLOCK = 2048;
// Every block starts on this boundary (the classes that use the pool align to no more).
inline constexpr std::size_t POOL_ALIGNMENT = 16;

void* PoolTake(std::size_t bytes);
void PoolGive(void* block, std::size_t bytes) noexcept;

}  // namespace eng::detail
