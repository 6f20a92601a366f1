// What the interface pass draws, for tests that read the drawn frame: screen
// boxes of the quads, and which quads one element draws.
#pragma once

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_world.h"
#include "platform/render/ui_batches.h"

namespace drawn {

using eng::UiQuad;

struct Box {
  eng::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  void Add(eng::Vec2 lo, eng::Vec2 hi) {
    min = glm::min(min, lo);
    max = glm::max(max, hi);
  }
  bool Empty() const { return min.x > max.x; }
  bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

// A quad's reach whatever its turn.
inline Box QuadBox(const UiQuad& q) {
  const float r = std::hypot(q.half[0], q.half[1]);
  Box b;
  b.Add({q.center[0] - r, q.center[1] - r}, {q.center[0] + r, q.center[1] + r});
  return b;
}

// The quads `element` draws this frame: those that go when it is switched
// off (they are drawn in one run, so the lists differ in one block).
struct Drawing {
  Box ink;
  int first = -1;  // its first quad in the frame's list (-1: it draws nothing)
  int count = 0;
};

// This frame's interface on the input's screen, as a backend would draw it.
inline const std::vector<UiQuad>& DrawInterface(const eng::RenderWorld& world, eng::UiBatches& into) {
  into.Clear();
  world.DrawInterface(eng::Camera::main(), eng::Screen::size(), into);
  return into.quads();
}

inline Drawing DrawnBy(eng::Behaviour& element, const eng::RenderWorld& world, const std::vector<UiQuad>& all,
                       eng::UiBatches& without) {
  element.SetEnabled(false);
  DrawInterface(world, without);
  element.SetEnabled(true);
  const std::vector<UiQuad>& rest = without.quads();
  Drawing d;
  size_t start = 0;
  while (start < rest.size() && std::memcmp(&rest[start], &all[start], sizeof(UiQuad)) == 0) ++start;
  const size_t count = all.size() - rest.size();
  for (size_t i = start; i < start + count && i < all.size(); ++i)
    d.ink.Add({all[i].center[0] - all[i].half[0], all[i].center[1] - all[i].half[1]},
              {all[i].center[0] + all[i].half[0], all[i].center[1] + all[i].half[1]});
  d.first = count > 0 ? static_cast<int>(start) : -1;
  d.count = static_cast<int>(count);
  return d;
}

}  // namespace drawn
