// What a module needs to take part in an engine's frame loop (engine.h
// lists the order). Headers of modules include this one, not engine.h, so
// that the engine's full definition reaches only the code that uses it.
#pragma once

#include <cstddef>

namespace eng {

class Engine;

// A piece of the engine that takes part in the frame loop.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float dt) { (void)dt; }
  virtual void AfterUpdate() {}
  virtual void EndFrame() {}
};

namespace detail {
size_t NextModuleSlot();
// One small number per module type, so finding a module is an array read.
template <class M>
inline const size_t MODULE_SLOT = NextModuleSlot();
}  // namespace detail

}  // namespace eng
