/*
 * Stores the input as a sparse list of changes, one entry per tick that differs from the tick
 * before, and plays a replay by overwriting the live input state.
 */
#include "app/replay_recording.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"

InputRecorder::InputRecorder(eng::Engine& engine) : _engine(engine) { _changes.reserve(EXPECTED_CHANGES); }

void InputRecorder::BeginFrame() {
  const eng::InputModule* input = _engine.GetModule<eng::InputModule>();
  if (!input) return;
  const TickInput now = TickInput::Of(input->state());
  const TickInput& before = _changes.empty() ? TickInput{} : _changes.back().input;
  if (now != before) _changes.push_back({_engine.clock().frameCount, now});
}

// _replay is declared before _reader, so it already holds the replay when _reader is built from
// it.
ReplayInput::ReplayInput(eng::Engine& engine, std::shared_ptr<const Replay> replay)
    : _engine(engine), _replay(std::move(replay)), _reader(*_replay) {}

void ReplayInput::BeginFrame() {
  eng::InputModule* input = _engine.GetModule<eng::InputModule>();
  TickInput t;
  if (!input || !_reader.Next(t)) return;
  t.ApplyTo(input->state());
  ++_fed;
}
