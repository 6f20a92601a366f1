// The engine modules that record a run's input and play a replay's: the
// recorder reads the input state each tick once everything that feeds it
// (the host's events, a script, the autoplayer) has had its turn; the player
// sets the state from the replay at the start of each tick instead.
#pragma once

#include <memory>
#include <vector>

#include "app/replay.h"
#include "platform/core/engine_module.h"

class InputRecorder : public eng::EngineModule {
 public:
  // Room for this many changes before the list grows: a round of steady
  // dragging changes the input some two thousand times.
  static constexpr size_t EXPECTED_CHANGES = 1 << 14;
  explicit InputRecorder(eng::Engine& engine);
  void BeginFrame() override;
  // Every change so far, ticks ascending (the input before the first is TickInput{}).
  const std::vector<InputChange>& changes() const { return _changes; }

 private:
  eng::Engine& _engine;
  std::vector<InputChange> _changes;
};

class ReplayInput : public eng::EngineModule {
 public:
  ReplayInput(eng::Engine& engine, std::shared_ptr<const Replay> replay);
  void BeginFrame() override;
  // Every tick of the replay has been fed.
  bool Finished() const { return _fed >= _replay->ticks; }

 private:
  eng::Engine& _engine;
  std::shared_ptr<const Replay> _replay;
  InputReader _reader;
  int64_t _fed = 0;
};
