/*
 * Turns snapshots into JSON text, has save_file::Replace store it and counts the successes.
 * Outside the browser, Hand fills one waiting slot under the mutex and wakes Run, which swaps it
 * out, writes it unlocked and publishes the outcome for Latest. In the browser Hand writes before
 * returning, so Wait has nothing to wait for.
 */
#include "platform/host/save_writer.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/host/save_file.h"

namespace eng {

namespace {

std::atomic<int64_t> g_written{0};

std::string Serialize(const SaveWriter::Values& values) {
  // Starts as an object so that an empty map gives {} and not null.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) j[k] = v;
  return j.dump(2) + "\n";
}

}  // namespace

int64_t SaveWriter::Written() { return g_written.load(); }

SaveWriter::Outcome SaveWriter::Write(const Snapshot& s) {
  Outcome o;
  o.number = s.number;
  o.ok = save_file::Replace(s.file, Serialize(s.values), s.stopBeforeRename, o.why);
  if (o.ok) ++g_written;
  return o;
}

#ifdef __EMSCRIPTEN__

SaveWriter::SaveWriter() = default;
SaveWriter::~SaveWriter() = default;

uint64_t SaveWriter::Hand(const std::string& file, const Values& values, bool stopBeforeRename) {
  _waiting.file = file;
  _waiting.values = values;
  _waiting.stopBeforeRename = stopBeforeRename;
  _waiting.number = ++_handed;
  _latest = Write(_waiting);
  return _waiting.number;
}

void SaveWriter::Wait() {}

void SaveWriter::Hold(bool) {}

#else

// _thread is declared last, so the mutex, conditions and flags Run uses exist before it starts.
SaveWriter::SaveWriter() : _thread([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _work.notify_one();
  _thread.join();
}

uint64_t SaveWriter::Hand(const std::string& file, const Values& values, bool stopBeforeRename) {
  uint64_t number;
  {
    // Held for a copy of a handful of entries: the writer never holds it while it writes.
    std::lock_guard<std::mutex> lock(_mutex);
    // If 2 and 3 arrive while 1 is being written, 3 overwrites 2 and Latest goes from 1 to 3.
    number = ++_handed;
    _waiting.file = file;
    _waiting.values = values;
    _waiting.stopBeforeRename = stopBeforeRename;
    _waiting.number = number;
    _hasWaiting = true;
  }
  _work.notify_one();
  return number;
}

void SaveWriter::Wait() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return !_hasWaiting && !_writing; });
}

void SaveWriter::Hold(bool held) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _held = held;
  }
  _work.notify_one();
}

void SaveWriter::Run() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    // _stop overrides a hold: a held snapshot is still written before the thread ends.
    _work.wait(lock, [this] { return (_hasWaiting && !_held) || _stop; });
    if (!_hasWaiting) return;  // stopping, with everything written
    std::swap(_inHand, _waiting);
    _hasWaiting = false;
    // Set under the same lock that clears _hasWaiting, or Wait could return with this snapshot
    // unwritten.
    _writing = true;
    lock.unlock();
    Outcome o = Write(_inHand);
    lock.lock();
    _latest = std::move(o);
    _writing = false;
    if (!_hasWaiting) _idle.notify_all();
  }
}

#endif

SaveWriter::Outcome SaveWriter::Latest() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _latest;
}

}  // namespace eng
